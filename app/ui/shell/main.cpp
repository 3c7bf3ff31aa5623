#include <QApplication>

#include "app/app/app_state.hpp"
#include "app/app/updater.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "app/ui/updates/update_window.hpp"

int main(int argc, char** argv) {
    quorvane::app::AppState::installCrashReports();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));

    // The update windows, before anything makes the updater.
    quorvane::app::Updater::Environment::setUserDriverFactory(
        [] { return std::make_shared<quorvane::ui::UpdateWindow>(); });

    quorvane::ui::QuorvaneApp::Options options;
    options.arguments = application.arguments();
    quorvane::ui::QuorvaneApp quorvane(std::move(options));
    if (quorvane.isSecondInstance()) return 0;
    return application.exec();
}
