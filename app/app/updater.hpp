#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app/update_controller.hpp"
#include "app/app/updater_delegate.hpp"
#include "app/diagnostics/bundle_info.hpp"

namespace quorvane::app {

// Puts the update machinery under the application's two rules: an update a
// scheduled check finds while the user is busy or elsewhere becomes a quiet
// reminder (availableVersion), and the relaunch that installs an update waits
// until the owner's busy test turns false, woken only when the owner says its
// busy state may have changed (busyMayHaveChanged), never by a timer.
// Main thread only; each signal fires on a real change of its value.
class Updater : public QObject, public UpdaterDelegate {
    Q_OBJECT

public:
    // The name of the build setting that carries the update public key.
    static constexpr std::string_view publicKeyEntry = "QVNUpdatePublicKey";

    // What this build brings: its key and feed (from the build settings), and
    // the machinery's configuration.
    struct Environment {
        using UserDriverFactory = std::function<std::shared_ptr<UpdateUserDriver>()>;

        std::optional<std::string> publicKey;
        UpdateController::Configuration controller;

        // The build's key and feed, the user's preferences (`defaults`) and
        // cache folder, installation through the desktop's package installer,
        // and the update windows of the registered factory (none without one).
        static Environment standard(std::shared_ptr<platform::Preferences> defaults);
        // The program with windows registers its update windows here before
        // the updater is made; a headless program registers none.
        static void setUserDriverFactory(UserDriverFactory factory);
    };

    // `start` false (a test host): no machinery at all. Every change that can
    // turn `isBusy` false must reach busyMayHaveChanged(), or a waiting
    // relaunch never wakes.
    Updater(bool start, std::function<bool()> isBusy, Environment environment, QObject* parent = nullptr);
    // A relaunch still waiting then runs in a later turn: nothing is left to wait for.
    ~Updater() override;

    const std::optional<std::string>& availableVersion() const { return availableVersion_; }
    bool installsWhenIdle() const { return installsWhenIdle_; }
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool value);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool value);
    // A check the user asked for; nothing without the machinery.
    void checkForUpdates();

    // "1.4 (212, commit 3f2a9c1d0b7e)": the version, then what the build is and
    // was made from; a fact the build lacks is left out ("1.4", or "" for none).
    static std::string currentVersion(const diagnostics::BundleInfo& bundle = diagnostics::BundleInfo::main());
    // Whether this updater was given a key of at least one character (started or not).
    bool hasPublicKey() const { return hasPublicKey_; }
    // Whether the key is one: present and at least one character long.
    static bool hasPublicKey(const std::optional<std::string>& key);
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

public slots:
    // The owner's busy state may have changed: a waiting relaunch tests it
    // again in a later turn (so work that ends while other work begins in the
    // same turn still counts as busy).
    void busyMayHaveChanged();

signals:
    void availableVersionChanged();
    void installsWhenIdleChanged();
    void canCheckForUpdatesChanged();
    void automaticallyChecksChanged();
    void automaticallyDownloadsChanged();

private:
    struct Waiter;
    void relaunchWhenIdle(std::function<void()> relaunch);
    static void step(std::weak_ptr<Updater*> self, std::shared_ptr<Waiter> waiter);
    void setAvailableVersion(std::optional<std::string> version);
    void setInstallsWhenIdle(bool value);
    void setCanCheckForUpdates(bool value);

    std::optional<std::string> availableVersion_;
    bool installsWhenIdle_ = false;
    bool canCheckForUpdates_ = false;
    bool hasPublicKey_ = false;
    std::function<bool()> isBusy_;
    std::unique_ptr<UpdateController> controller_;
    std::shared_ptr<Waiter> relaunchWaiter_;
    std::shared_ptr<Updater*> self_ = std::make_shared<Updater*>(this);  // held weakly by the waiter
};

}  // namespace quorvane::app
