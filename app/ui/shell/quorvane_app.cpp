#include "app/ui/shell/quorvane_app.hpp"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app/core_log.hpp"
#include "app/app/dock_presence.hpp"
#include "app/app/setup_view.hpp"
#include "app/diagnostics/test_host.hpp"
#include "app/mute/termination_signals.hpp"
#include "app/storage/recording_store.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/feedback/feedback_view.hpp"
#include "app/ui/main_window/main_window.hpp"
#include "app/ui/menu_bar/menu_bar_label.hpp"
#include "app/ui/menu_bar/menu_bar_view.hpp"
#include "app/ui/settings/settings_view.hpp"
#include "app/ui/setup/setup_view.hpp"
#include "app/ui/shell/single_instance.hpp"
#include "app/ui/shell/taskbar_entry.hpp"

// The icon lives in this static library's resources, which a program must register.
static void registerShellResources() { Q_INIT_RESOURCE(shell); }

namespace quorvane::ui {
bool QuorvaneApp::showSetupAtLaunch(const platform::Preferences& defaults) {
    if (diagnostics::isTestHost()) return false;
    return !app::SetupView::isComplete(defaults);
}

QuorvaneApp::QuorvaneApp(Options options) {
    registerShellResources();
    instance_ = std::make_unique<SingleInstance>();
    const auto socket = options.socket ? options.socket : SingleInstance::socketPath();
    // Claimed before anything else is made: two starts at once never both build.
    if (socket && !instance_->claim(*socket)) {
        if (!SingleInstance::reopenRunning(*socket)) {
            app::appLog().notice({"single instance: another Quorvane runs but didn't answer at ",
                                  diagnostics::publicValue(socket->string())});
        }
        return;
    }

    QApplication::setQuitOnLastWindowClosed(app::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    delegate_ = std::make_unique<app::AppDelegate>(options.arguments, std::move(options.environment));
    if (socket) {
        instance_->setOnReopen([this] {
            const bool visible = scenes_.hasVisibleWindows();
            delegate_->applicationShouldHandleReopen(visible);
            // Nothing else raises a running program's windows here: a second start would show nothing.
            if (visible) scenes_.bringVisibleForward();
        });
    }

    // The taskbar entry of every window follows the policy.
    app::DockPresence::setPolicySink([this](app::DockPresence::Policy policy) {
        for (QWidget* window : scenes_.windows()) {
            TaskbarEntry::setSkipped(*window, policy == app::DockPresence::Policy::accessory);
        }
    });
    scenes_.setWindowDecorator([this](const std::string& id, QWidget& window) {
        TaskbarEntry::setSkipped(window, app::DockPresence::policy() == app::DockPresence::Policy::accessory);
        if (id != "main") {
            addMenuKeys(window);
            return;
        }
        menuBar_ = new QMenuBar(&window);
        static_cast<QVBoxLayout*>(window.layout())->setMenuBar(menuBar_);
        rebuildMenus();
    });

    auto& state = delegate_->state();
    scenes_.registerView("feedback", [&state] { return new FeedbackView(state.problems()); });
    scenes_.registerView("setup", [this, &state] {
        SetupView::Services services;
        services.openWindow = [this](const std::string& id) { scenes_.open(id); };
        return new SetupView(state, state.preferences(), std::move(services));
    });
    scenes_.registerView("settings",
                         [&state] { return new SettingsView(state, state.preferences(), SettingsView::Services{}); });
    scenes_.registerView("main", [&state] { return new MainWindow(state, MainWindow::Options{}); });
    connect(&state, &app::AppState::phaseChanged, this, &QuorvaneApp::rebuildMenus);
    connect(&state, &app::AppState::startupRepairsChanged, this, &QuorvaneApp::showStartupRepairs);
    // A preferences file another program replaced may name another recordings folder.
    PreferenceSignals::follow(state.preferences(), std::string(storage::RecordingStore::recordingsFolderKey), this,
                              [&state] { state.adoptStoredRecordingsFolder(); });
    connect(&state.updater(), &app::Updater::canCheckForUpdatesChanged, this, &QuorvaneApp::rebuildMenus);

    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    trayMenu_ = std::make_unique<QMenu>();
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(trayMenu_.get());
    label_ = std::make_unique<MenuBarLabel>(
        state, [this](const std::string& id) { scenes_.open(id); }, state.preferences(), tray_.get());
    panel_ = std::make_unique<MenuBarView>(state, state.preferences(),
                                           MenuBarView::Actions{[this](const std::string& id) { scenes_.open(id); },
                                                                [] { QCoreApplication::quit(); }});
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) panel_->popUp(tray_->geometry());
    });
    rebuildMenus();
    tray_->show();
    if (!trayAvailable) app::appLog().notice({"tray: no system tray, the main window opens at launch"});

    if (showSetupAtLaunch(*state.preferences())) scenes_.open("setup");

    // What quits (the menu, the desktop's session end, a signal) ends here, once.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delegate_->applicationWillTerminate(); });
    signals_ = std::make_unique<mute::TerminationSignals>();

    // Launching finishes once the event loop runs.
    QTimer::singleShot(0, this, [this, trayAvailable] { finishLaunching(trayAvailable); });
}

QuorvaneApp::~QuorvaneApp() {
    app::DockPresence::setPolicySink(nullptr);
}

void QuorvaneApp::finishLaunching(bool trayAvailable) {
    delegate_->applicationDidFinishLaunching();
    // Without a tray the program would have no visible way in.
    if (!trayAvailable) delegate_->state().setWindowRequest("main");
    showStartupRepairs();
}

void QuorvaneApp::showStartupRepairs() {
    const auto repairs = delegate_->state().takeStartupRepairs();
    if (repairs.empty()) return;
    QString text;
    for (const auto& repair : repairs) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += QString::fromStdString(repair);
    }
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromUtf8(repairsTitle), text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);  // file names are shown as they are
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void QuorvaneApp::rebuildMenus() {
    if (!delegate_) return;
    const auto menus = AppCommands::menus(
        delegate_->state(), [this](const std::string& id) { scenes_.open(id); }, [] { QCoreApplication::quit(); });
    if (trayMenu_) fillMenu(*trayMenu_, menus, true);
    if (menuBar_) {
        menuBar_->clear();
        for (const auto& menu : menus) {
            QMenu* submenu = menuBar_->addMenu(menu.title);
            fillMenu(*submenu, {menu}, false);
        }
    }
}

// The keys of the menu bar's commands (Quit, Settings) work in the program's other
// windows too, which have no menu bar of their own; none of them changes with the phase.
void QuorvaneApp::addMenuKeys(QWidget& window) {
    const auto menus = AppCommands::menus(
        delegate_->state(), [this](const std::string& id) { scenes_.open(id); }, [] { QCoreApplication::quit(); });
    for (const auto& menu : menus) {
        for (const auto& item : menu.items) {
            if (item.shortcut.isEmpty()) continue;
            auto* key = new QAction(&window);
            key->setShortcut(item.shortcut);
            connect(key, &QAction::triggered, this, [action = item.action] { action(); });
            window.addAction(key);
        }
    }
}

// The tray shows the recording commands first and ends with Quit.
void QuorvaneApp::fillMenu(QMenu& target, const std::vector<AppCommands::Menu>& menus, bool flat) {
    target.clear();
    std::vector<const AppCommands::Menu*> order;
    for (const auto& menu : menus) order.push_back(&menu);
    if (flat && order.size() == 3) order = {order[1], order[2], order[0]};
    for (const auto* menu : order) {
        if (!target.isEmpty()) target.addSeparator();
        for (const auto& item : menu->items) {
            QAction* action = target.addAction(item.title);
            action->setEnabled(item.enabled);
            // Keys belong to the window's menu bar; the tray's menu has no window to take them.
            if (!flat) action->setShortcut(item.shortcut);
            connect(action, &QAction::triggered, this, [action = item.action] { action(); });
        }
    }
}

}  // namespace quorvane::ui
