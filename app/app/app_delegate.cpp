#include "app/app/app_delegate.hpp"

#include <QPointer>

#include "app/app/dock_presence.hpp"
#include "app/app/login_item.hpp"
#include "app/app/setup_view.hpp"
#include "app/diagnostics/test_host.hpp"

namespace quorvane::app {

AppDelegate::AppDelegate(QStringList arguments, AppState::Environment environment, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)), state_(std::make_unique<AppState>(std::move(environment))) {
    DockPresence::setPreferences(state_->preferences());
}

AppDelegate::~AppDelegate() { DockPresence::setPreferences(nullptr); }

bool AppDelegate::launchedAtLogin(const QStringList& arguments) {
    return arguments.mid(1).contains(QString::fromUtf8(LoginItem::launchArgument.data(),
                                                       static_cast<qsizetype>(LoginItem::launchArgument.size())));
}

void AppDelegate::applicationDidFinishLaunching() {
    if (diagnostics::isTestHost()) return;
    DockPresence::apply();
    // An entry ticked in another copy of the program (its build folder) starts this one from now on.
    LoginItem::refresh();
    if (!launchedAtLogin(arguments_)) {
        if (SetupView::isComplete(*state_->preferences())) state_->setWindowRequest("main");
    }
    QPointer<AppDelegate> self(this);
    state_->problems().launch([self] {
        if (!self || self->state_->phase().kind() == AppState::Phase::Kind::recording) return;
        self->state_->setWindowRequest("feedback");
    });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) state_->setWindowRequest("main");
    return true;
}

void AppDelegate::applicationWillTerminate() {
    if (diagnostics::isTestHost() || terminated_) return;
    terminated_ = true;
    state_->micMute().unmuteOurs();
    state_->problems().cleanExit();
}

}  // namespace quorvane::app
