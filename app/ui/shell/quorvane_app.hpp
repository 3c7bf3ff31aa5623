#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "app/app/app_delegate.hpp"
#include "app/ui/shell/app_commands.hpp"
#include "app/ui/shell/scene_registry.hpp"

class QMenu;
class QMenuBar;
class QSystemTrayIcon;

namespace quorvane::mute {
class TerminationSignals;
}

namespace quorvane::ui {

class MenuBarLabel;
class MenuBarView;
class SingleInstance;

// The program: the delegate with the application state, the windows by id,
// the tray icon with the commands as its menu (and as the main window's menu
// bar), one instance per user, and the orderly end on quit, SIGTERM, SIGHUP
// and SIGINT. Needs a QApplication; main thread only.
//
//     QApplication application(argc, argv);
//     QuorvaneApp quorvane(application.arguments());
//     if (quorvane.isSecondInstance()) return 0;
//     return application.exec();
class QuorvaneApp : public QObject {
    Q_OBJECT

public:
    struct Options {
        QStringList arguments;
        app::AppState::Environment environment = app::AppState::Environment::standard();
        // Tests give their own; none: SingleInstance::socketPath().
        std::optional<std::filesystem::path> socket;
    };

    explicit QuorvaneApp(Options options);
    ~QuorvaneApp() override;

    // Another instance runs: it was asked to reopen and nothing else was made.
    bool isSecondInstance() const { return !delegate_; }

    app::AppDelegate& delegate() { return *delegate_; }
    app::AppState& state() { return delegate_->state(); }
    SceneRegistry& scenes() { return scenes_; }
    QSystemTrayIcon* tray() const { return tray_.get(); }
    QMenu* trayMenu() const { return trayMenu_.get(); }
    MenuBarView* panel() const { return panel_.get(); }

    // The set-up window opens at launch unless set-up, the consent and the
    // current terms are all done; never under a test host.
    static bool showSetupAtLaunch(const platform::Preferences& defaults);

    static constexpr const char* repairsTitle = "Quorvane Repaired Damaged Files";

private:
    void finishLaunching(bool trayAvailable);
    // Tells the user once what start-up found damaged and repaired.
    void showStartupRepairs();
    void rebuildMenus();
    void fillMenu(QMenu& menu, const std::vector<AppCommands::Menu>& menus, bool flat);
    void addMenuKeys(QWidget& window);

    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<app::AppDelegate> delegate_;
    SceneRegistry scenes_;
    std::unique_ptr<QMenu> trayMenu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    // Shows the tray's icon and carries out window requests, for the whole run.
    std::unique_ptr<MenuBarLabel> label_;
    // Opens under the tray icon on a left click; the right click keeps the menu.
    std::unique_ptr<MenuBarView> panel_;
    QMenuBar* menuBar_ = nullptr;  // owned by the main window
    std::unique_ptr<mute::TerminationSignals> signals_;
};

}  // namespace quorvane::ui
