#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/app/update_item.hpp"

namespace quorvane::app {

// The user's answer to an update that was found.
enum class UpdateFoundChoice { install, remindLater, skipThisVersion };
// The user's answer once a verified update is ready.
enum class ReadyToInstallChoice { installAndRelaunch, later };

// The update windows: what the update controller shows the user and how the
// user answers. Called on the main thread; each show* replaces what the window
// showed before. A reply is a click: the controller takes the first one of the
// step on screen and ignores the rest, so a driver may call a reply late or
// more than once without harm. Closing the window is the cancel / remind me
// later / later / acknowledged answer of the step on screen.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;

    // A check the user started is running.
    virtual void showCheckingForUpdates(std::function<void()> cancel) = 0;
    // `currentVersion` is the running program's version text, e.g. "1.4 (212)".
    virtual void showUpdateFound(const UpdateItem& item, const std::string& currentVersion, bool userInitiated,
                                 std::function<void(UpdateFoundChoice)> reply) = 0;
    // Only for checks the user started.
    virtual void showUpToDate(const std::string& currentVersion, std::function<void()> acknowledged) = 0;
    virtual void showDownloadStarted(const UpdateItem& item, std::function<void()> cancel) = 0;
    // Bytes received so far; `expectedLength` is 0 when unknown.
    virtual void showDownloadProgress(std::uint64_t received, std::uint64_t expectedLength) = 0;
    // The package is downloaded and its signature verified.
    virtual void showReadyToInstall(const UpdateItem& item, std::function<void(ReadyToInstallChoice)> reply) = 0;
    virtual void showError(const UpdateError& error, std::function<void()> acknowledged) = 0;
    // The session is over: the window goes away.
    virtual void dismiss() = 0;
};

}  // namespace quorvane::app
