#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app/observation.hpp"
#include "app/app/update_controller.hpp"
#include "app/app/updater_delegate.hpp"
#include "app/diagnostics/bundle_info.hpp"

namespace quorvane::app {

// Puts the update machinery under the application's two rules: an update a
// scheduled check finds while the user is busy or elsewhere becomes a quiet
// reminder (availableVersion), and the relaunch that installs an update waits
// until the owner's busy test turns false, woken by observed state changes
// only, never by a timer. Main thread only.
class Updater : public UpdaterDelegate {
public:
    // The name of the build setting that carries the update public key.
    static constexpr std::string_view publicKeyEntry = "QVNUpdatePublicKey";

    // What this build brings: its key and feed (from the build settings), and
    // the machinery's configuration.
    struct Environment {
        using UserDriverFactory = std::function<std::shared_ptr<UpdateUserDriver>()>;

        std::optional<std::string> publicKey;
        UpdateController::Configuration controller;

        // The build's key and feed, the user's preferences and cache folder,
        // installation through the desktop's package installer, and the
        // update windows of the registered factory (none without one).
        static Environment standard();
        // The program with windows registers its update windows here before
        // the updater is made; a headless program registers none.
        static void setUserDriverFactory(UserDriverFactory factory);
    };

    // `start` false (a test host): no machinery at all. `isBusy` must read
    // only observable state, or a waiting relaunch never wakes.
    Updater(bool start, std::function<bool()> isBusy, Environment environment = Environment::standard());
    ~Updater() override;

    const std::optional<std::string>& availableVersion() const { return availableVersion_.get(); }
    bool installsWhenIdle() const { return installsWhenIdle_.get(); }
    bool canCheckForUpdates() const { return canCheckForUpdates_.get(); }
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool value);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool value);
    // A check the user asked for; nothing without the machinery.
    void checkForUpdates();

    // "1.4 (212)"; "?" for each fact the build lacks.
    static std::string currentVersion(const diagnostics::BundleInfo& bundle = diagnostics::BundleInfo::main());
    // Whether the build carries a key of at least one character.
    static bool hasPublicKey(const std::optional<std::string>& key = builtInPublicKey());
    // The key from the build setting, if one was given.
    static std::optional<std::string> builtInPublicKey();

    // The machinery's questions and news.
    bool shouldPostponeRelaunch(const UpdateItem& item, std::function<void()> installAndRelaunch) override;
    void didAbortWithError(const UpdateError& error) override;
    bool supportsGentleScheduledUpdateReminders() override { return true; }
    bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) override;
    void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item) override;
    void didReceiveAttention(const UpdateItem& item) override;
    void willFinishUpdateSession() override;

    const UpdateController* controller() const { return controller_.get(); }

private:
    struct Waiter;
    void relaunchWhenIdle(std::function<void()> relaunch);
    static void step(std::weak_ptr<Updater*> self, std::shared_ptr<Waiter> waiter);

    Observed<std::optional<std::string>> availableVersion_;
    Observed<bool> installsWhenIdle_{false};
    Observed<bool> canCheckForUpdates_{false};
    std::function<bool()> isBusy_;
    std::unique_ptr<UpdateController> controller_;
    ObservationRegistrar flags_;
    std::shared_ptr<Waiter> relaunchWaiter_;
    std::shared_ptr<Updater*> self_ = std::make_shared<Updater*>(this);  // held weakly by the waiter
};

}  // namespace quorvane::app
