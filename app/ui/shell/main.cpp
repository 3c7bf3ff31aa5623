#include <QApplication>
#include <QIcon>

#include "app/app/app_state.hpp"
#include "app/app/application_id.hpp"
#include "app/app/updater.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "app/ui/updates/update_window.hpp"

int main(int argc, char** argv) {
    quorvane::app::AppState::installCrashReports();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    // The name of the installed desktop entry: the desktop takes the program's
    // name and icon from it.
    const auto id = quorvane::app::applicationId();
    QApplication::setDesktopFileName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));

    // The update windows, before anything makes the updater.
    quorvane::app::Updater::Environment::setUserDriverFactory(
        [] { return std::make_shared<quorvane::ui::UpdateWindow>(); });

    quorvane::ui::QuorvaneApp::Options options;
    options.arguments = application.arguments();
    quorvane::ui::QuorvaneApp quorvane(std::move(options));
    if (quorvane.isSecondInstance()) return 0;
    // The installed icon, else the one built in (registered by the shell).
    QApplication::setWindowIcon(
        QIcon::fromTheme(QApplication::desktopFileName(), QIcon(QStringLiteral(":/quorvane/quorvane.svg"))));
    return application.exec();
}
