#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/app/update_item.hpp"
#include "app/app/update_transfer.hpp"
#include "app/app/updater_delegate.hpp"
#include "app/diagnostics/clock.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::app {

// The update machinery: reads the feed, downloads the newest release into a
// private folder, checks its Ed25519 signature against the key built into the
// program, and hands a verified package to `install` when the delegate lets
// the relaunch happen. Nothing downloaded is ever run by this code. Main
// thread only (with a Qt event loop); network work runs on a worker thread.
class UpdateController {
public:
    struct Configuration {
        std::string feedURL;  // empty: none
        std::string publicKey;
        std::string currentBuild;
        std::filesystem::path downloadFolder;
        UpdateTransfer transfer;
        std::shared_ptr<platform::Preferences> defaults;
        diagnostics::Clock* clock = nullptr;  // scheduled checks; none without a clock
        // Hands the verified package over and relaunches the program.
        std::function<void(const std::filesystem::path& package, const UpdateItem& item)> install;
        // Whether the program is in front now.
        std::function<bool()> immediateFocus = [] { return false; };
    };

    static constexpr std::string_view automaticallyChecksKey = "QVNUpdatesAutomaticallyCheck";
    static constexpr std::string_view automaticallyDownloadsKey = "QVNUpdatesAutomaticallyDownload";
    static constexpr auto checkInterval = std::chrono::hours(24);

    // Starts at once: schedules the first automatic check when those are on.
    UpdateController(Configuration configuration, UpdaterDelegate& delegate);
    // Waits for a transfer that is still running; its result is dropped.
    ~UpdateController();
    UpdateController(const UpdateController&) = delete;
    UpdateController& operator=(const UpdateController&) = delete;

    // Whether a check may start now (false while one runs).
    bool canCheckForUpdates() const { return canCheck_; }
    // Called after every change of canCheckForUpdates().
    void onCanCheckForUpdatesChanged(std::function<void()> observer) { canCheckObserver_ = std::move(observer); }

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool value);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool value);
    std::optional<std::string> feedURL() const;

    // A check the user asked for: a release found goes on to download,
    // verification and installation. An announced reminder counts as the
    // user's attention to it.
    void checkForUpdates();
    // A scheduled check: the delegate decides who announces what it finds.
    void checkInBackground();

private:
    enum class Kind { user, scheduled };
    struct Alive {};

    void startSession(Kind kind);
    void found(Kind kind, std::optional<UpdateItem> item);
    void downloadAndInstall(const UpdateItem& item);
    void readyToInstall(const UpdateItem& item, const std::filesystem::path& package);
    void fail(const UpdateError& error);
    void finishSession();
    void setCanCheck(bool value);
    void schedule();
    // Runs `work` on the worker thread and `then` on the main thread with its result.
    void inBackground(std::function<std::function<void()>()> work);

    Configuration configuration_;
    UpdaterDelegate& delegate_;
    bool canCheck_ = true;
    std::function<void()> canCheckObserver_;
    std::optional<UpdateItem> reminder_;  // left to the owner to announce
    std::unique_ptr<diagnostics::Clock::Scheduled> nextCheck_;
    std::thread worker_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace quorvane::app
