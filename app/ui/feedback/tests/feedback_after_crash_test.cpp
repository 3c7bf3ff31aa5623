#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/app/setup_view.hpp"
#include "app/diagnostics/crash_check.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/dbus/private_session_bus.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_application.hpp"
#include "test_support/widgets/widget_input.hpp"
#include "test_support/xvfb/xvfb_session.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using diagnostics::CrashCheck;
using tarvenic::hub::testing_support::ScopedEnvironment;
using test_support::qt::processEventsUntil;

test_support::xvfb::XvfbSession* x11 = nullptr;

// The program after a run that crashed: the last run never cleared its
// running flag and left a crash report newer than its launch.
TEST(FeedbackAfterCrash, TheFeedbackWindowOpensSoonAfterLaunchBesideTheTrayIcon) {
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    auto preferences = std::make_shared<platform::Preferences>(platform::Preferences::defaultFile());
    platform::Preferences::setStandard(preferences);
    preferences->set(app::SetupView::setupCompletedKey, true);
    preferences->set(app::SetupView::consentKey, true);
    preferences->set(app::SetupView::termsVersionKey, "1 November 2026");
    preferences->set(CrashCheck::runningKey, true);
    preferences->set(CrashCheck::launchedAtKey, platform::Date::clock::now() - std::chrono::hours(1));
    platform::createPrivateDirectories(CrashCheck::defaultReportsDirectory());
    platform::writeFileAtomically(CrashCheck::defaultReportsDirectory() / "Quorvane-2026-12-17-070000.ips",
                                  std::string(2048, 'r'));

    platform::TemporaryFolder folder;
    test_support::dbus::PrivateSessionBus bus;
    QuorvaneApp::Options options;
    options.arguments = {"quorvane", "--login-item"};  // no main window: only what the crash brings
    options.environment.notificationBus = bus.connect("app");
    options.socket = folder.path() / "socket";
    QuorvaneApp quorvane(std::move(options));
    ASSERT_FALSE(quorvane.isSecondInstance());
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());

    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* window = quorvane.scenes().window("feedback");
        return window != nullptr && window->isVisible();
    }, std::chrono::seconds(20)));
    QWidget& window = *quorvane.scenes().window("feedback");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(quorvane.state().windowRequest(), std::nullopt);
    EXPECT_NE(test_support::widgets::findLabel(window, "Quorvane quit unexpectedly last time."), nullptr);
    EXPECT_NE(test_support::widgets::findLabel(window, "Quorvane-2026-12-17-070000.ips"), nullptr);
    EXPECT_TRUE(quorvane.tray()->isVisible());
    EXPECT_EQ(quorvane.tray()->toolTip(), QString::fromUtf8("Quorvane — Idle"));
    // Embedded in the panel once the tray gives it a place.
    ASSERT_TRUE(processEventsUntil([&] { return quorvane.tray()->geometry().isValid(); }));
    QApplication::sync();
    fs::create_directories("screenshots");
    x11->screenshot("screenshots/feedback-after-crash-xvfb.png");

    test_support::widgets::clickButton(window, "Done");
    EXPECT_FALSE(preferences->contains(CrashCheck::pendingKey));
    platform::Preferences::setStandard(nullptr);
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    // Kept to the end of the process: the program's shortcuts close their display
    // connection in static destructors. Xvfb and trayer die with the process.
    quorvane::ui::x11 = new test_support::xvfb::XvfbSession;
    return test_support::widgets::runWidgetTests(argc, argv, "xcb");
}
