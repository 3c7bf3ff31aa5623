#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "app/app/update_item.hpp"
#include "app/app/update_transfer.hpp"
#include "app/app/update_user_driver.hpp"
#include "app/app/updater_delegate.hpp"
#include "app/diagnostics/clock.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::app {

// The update machinery: reads the feed, shows the update windows through the
// user driver, downloads the newest release into a private folder, checks its
// Ed25519 signature against the key built into the program, and hands a
// verified package to `install` only after the user chose "install and
// relaunch" and the delegate lets the relaunch happen. Nothing downloaded is
// ever run by this code. Main thread only (with a Qt event loop); network work
// runs on a worker thread.
class UpdateController {
public:
    struct Configuration {
        std::string feedURL;  // empty: none
        std::string publicKey;
        std::string currentBuild;
        std::string currentVersion;  // shown in the windows, e.g. "1.4 (212)"
        std::filesystem::path downloadFolder;
        UpdateTransfer transfer;
        std::shared_ptr<platform::Preferences> defaults;
        diagnostics::Clock* clock = nullptr;  // scheduled checks; none without a clock
        // Hands the verified package over and relaunches the program.
        std::function<void(const std::filesystem::path& package, const UpdateItem& item)> install;
        // Whether the program is in front now.
        std::function<bool()> immediateFocus = [] { return false; };
        // The update windows; none where the program has no windows. Without
        // them nothing is ever installed: a check the user started ends with
        // the verified package kept and a log line.
        std::shared_ptr<UpdateUserDriver> userDriver;
    };

    static constexpr std::string_view automaticallyChecksKey = "QVNUpdatesAutomaticallyCheck";
    static constexpr std::string_view automaticallyDownloadsKey = "QVNUpdatesAutomaticallyDownload";
    // The version the user chose to skip; scheduled checks pass over it.
    static constexpr std::string_view skippedVersionKey = "QVNUpdatesSkippedVersion";
    static constexpr auto checkInterval = std::chrono::hours(24);

    // Starts at once: schedules the first automatic check when those are on.
    UpdateController(Configuration configuration, UpdaterDelegate& delegate);
    // Stops a transfer that is still running and waits for it; its result is dropped.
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

    // A check the user asked for: checking, then the update found (or up to
    // date), download, verification and the confirmation before installing.
    // An announced reminder counts as the user's attention to it and shows
    // the update found.
    void checkForUpdates();
    // A scheduled check: the delegate decides who announces what it finds.
    void checkInBackground();

private:
    enum class Kind { user, scheduled };
    struct Alive {};
    struct Progress;

    void startSession(Kind kind);
    void found(std::optional<UpdateItem> item);
    void offer(const UpdateItem& item);
    void obtain(const UpdateItem& item);
    void downloadStarted(const UpdateItem& item);
    void verified(const UpdateItem& item, const std::filesystem::path& package);
    void install(const UpdateItem& item, const std::filesystem::path& package);
    void cancel();
    void fail(const UpdateError& error);
    void finishSession();
    void setCanCheck(bool value);
    void schedule();
    std::filesystem::path packageFile(const UpdateItem& item) const;
    // A reply for the step about to be shown: only its first call counts, and
    // none once another step is on screen.
    template <typename... Choice, typename Handle>
    std::function<void(Choice...)> once(Handle handle);
    // Runs `work` on the main thread unless the controller is gone by then.
    static void onMainThread(std::weak_ptr<Alive> alive, std::function<void()> work);
    // Runs `work` on the worker thread and `then` on the main thread with its result.
    void inBackground(std::function<std::function<void()>()> work);

    Configuration configuration_;
    UpdaterDelegate& delegate_;
    UpdateUserDriver* driver_ = nullptr;  // configuration_.userDriver, or none
    bool canCheck_ = true;
    std::function<void()> canCheckObserver_;
    std::optional<UpdateItem> reminder_;  // left to the owner to announce
    Kind kind_ = Kind::user;
    bool engaged_ = false;        // the user asked for this session: progress and errors are shown
    bool windowShown_ = false;    // the driver shows something of this session
    std::uint64_t step_ = 0;      // the step on screen, for once()
    std::stop_source stop_;       // the session's transfers; requested on cancel
    std::unique_ptr<diagnostics::Clock::Scheduled> nextCheck_;
    std::thread worker_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace quorvane::app
