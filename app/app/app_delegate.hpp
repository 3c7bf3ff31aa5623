#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

#include "app/app/app_state.hpp"

namespace quorvane::app {

// Creates and owns the application state for the whole run and handles the
// program's events: launch finished, reopen (a second start), the last window
// closing and termination. Under a test host launch and termination handling
// do nothing. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // `arguments`: the command line; LoginItem::launchArgument marks a start at login.
    explicit AppDelegate(QStringList arguments, AppState::Environment environment = AppState::Environment::standard(),
                         QObject* parent = nullptr);
    ~AppDelegate() override;

    AppState& state() { return *state_; }

    // The taskbar policy, the login item's command, the first window and the crash-report offer.
    void applicationDidFinishLaunching();
    // Always true; asks for the main window when none is visible.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Gives back the microphones we muted, then marks the clean exit; once.
    void applicationWillTerminate();

    // Whether the command line is that of the login item's autostart entry.
    static bool launchedAtLogin(const QStringList& arguments);

private:
    QStringList arguments_;
    std::unique_ptr<AppState> state_;
    bool terminated_ = false;
};

}  // namespace quorvane::app
