#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/app/setup_view.hpp"
#include "app/mute/fake_mic_backend.hpp"
#include "app/ui/menu_bar/menu_bar_view.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/dbus/private_session_bus.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_application.hpp"
#include "test_support/widgets/widget_input.hpp"
#include "test_support/xvfb/xvfb_session.hpp"

namespace quorvane::ui {
namespace {

using tarvenic::hub::testing_support::ScopedEnvironment;
using test_support::qt::processEventsUntil;

test_support::xvfb::XvfbSession* x11 = nullptr;

void clickAt(QPoint at) { x11->xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}); }

// The program, set up and out of the test host's way, with one microphone it can mute.
class TrayPanel : public testing::Test {
protected:
    void SetUp() override {
        platform::Preferences::setStandard(preferences);
        preferences->set(app::SetupView::setupCompletedKey, true);
        preferences->set(app::SetupView::consentKey, true);
        preferences->set(app::SetupView::termsVersionKey, "1 November 2026");
        microphones->devices = {{"mic", "Mic", mute::InputDevice::Control::mute, false, std::nullopt}};
        QuorvaneApp::Options options;
        options.arguments = {"quorvane", "--login-item"};
        options.environment.notificationBus = bus.connect("app");
        options.environment.makeMuteBackend = [this] { return microphones; };
        options.socket = folder.path() / "socket";
        quorvane = std::make_unique<QuorvaneApp>(std::move(options));
        ASSERT_FALSE(quorvane->isSecondInstance());
        // Embedded in the panel, which stands at the top right of the 1280x800 screen.
        ASSERT_TRUE(processEventsUntil([&] {
            const QRect icon = quorvane->tray()->geometry();
            return icon.width() > 0 && icon.left() > 1000 && icon.bottom() < 40;
        }));
        icon = quorvane->tray()->geometry();
    }
    void TearDown() override {
        quorvane.reset();
        platform::Preferences::setStandard(nullptr);
    }

    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(platform::Preferences::defaultFile());
    platform::TemporaryFolder folder;
    test_support::dbus::PrivateSessionBus bus;
    std::shared_ptr<mute::FakeMicBackend> microphones = std::make_shared<mute::FakeMicBackend>();
    std::unique_ptr<QuorvaneApp> quorvane;
    QRect icon;
};

// The program's tray icon in a real panel: a left click opens the panel under
// it, and a window row closes the panel and shows its window.
TEST_F(TrayPanel, ALeftClickOnTheTrayIconOpensThePanelUnderItAndSettingsOpensItsWindow) {
    clickAt(icon.center());
    MenuBarView* panel = quorvane->panel();
    ASSERT_TRUE(processEventsUntil([&] { return panel->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->width(), MenuBarView::panelWidth);
    EXPECT_GE(panel->geometry().top(), icon.bottom());  // under the icon, which sits at the top of the screen
    EXPECT_GE(panel->geometry().right(), icon.left());  // kept on screen at its right edge, reaching the icon
    QApplication::sync();
    std::filesystem::create_directories("screenshots");
    x11->screenshot("screenshots/tray-panel-xvfb.png");

    test_support::widgets::clickButton(*panel, "Settings…");
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* settings = quorvane->scenes().window("settings");
        return settings != nullptr && settings->isVisible();
    }));
}

// After an action in the panel, which stays open, the next click outside
// closes it and still does what it was for: a button of another of the
// program's windows is pressed, while the tray icon only closes the panel.
TEST_F(TrayPanel, TheClickThatClosesThePanelAfterAnActionReachesTheProgramsOtherWindow) {
    QPushButton other(QStringLiteral("Other Window"));
    other.setGeometry(100, 300, 200, 60);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });

    struct Case {
        const char* name;
        QPoint at;
        int otherClicks;
    };
    const Case cases[] = {
        {"a button of another window", other.mapToGlobal(other.rect().center()), 1},
        {"the tray icon", icon.center(), 0},
        {"the bare screen", QPoint(700, 700), 0},
    };
    MenuBarView* panel = quorvane->panel();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        otherClicks = 0;
        clickAt(icon.center());
        ASSERT_TRUE(processEventsUntil([&] { return panel->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        const bool muted = quorvane->state().micMute().isMuted();
        auto* row = test_support::widgets::findButton(*panel, muted ? "Turn Microphone On" : "Turn Microphone Off");
        ASSERT_NE(row, nullptr);
        clickAt(row->mapToGlobal(row->rect().center()));
        ASSERT_TRUE(processEventsUntil([&] { return quorvane->state().micMute().isMuted() != muted; }));
        ASSERT_TRUE(panel->isVisible());

        clickAt(testCase.at);
        EXPECT_TRUE(processEventsUntil([&] { return !panel->isVisible() && otherClicks == testCase.otherClicks; }))
            << otherClicks << " clicks";
        // Nothing more comes of it: no second click, and the panel stays closed.
        QApplication::sync();
        processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(otherClicks, testCase.otherClicks);
    }
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
    // Kept to the end of the process: the program's shortcuts close their display
    // connection in static destructors. Xvfb and trayer die with the process.
    quorvane::ui::x11 = new test_support::xvfb::XvfbSession;
    return test_support::widgets::runWidgetTests(argc, argv, "xcb");
}
