#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <cstdlib>

#include "app/diagnostics/virtual_clock.hpp"
#include "app/ui/mute_indicator/mute_hud.hpp"
#include "app/ui/mute_indicator/mute_hud_view.hpp"

namespace quorvane::ui {
namespace {

using namespace std::chrono_literals;

MuteHUDView* content(const MuteHUD& hud) { return hud.panel()->findChild<MuteHUDView*>(); }

bool hasRedPixels(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() > 200 && colour.red() > 180 && colour.green() < 90 && colour.blue() < 90) return true;
        }
    }
    return false;
}

class MuteHUDTest : public testing::Test {
protected:
    diagnostics::VirtualClock clock{*platform::parseIso8601("2026-12-16T09:00:00Z")};
    MuteHUD hud{clock};
};

TEST_F(MuteHUDTest, ShowsTheStateThenFadesOutAfterOnePointTwoSeconds) {
    EXPECT_EQ(hud.panel(), nullptr);
    hud.show(true, false);
    QWidget* panel = hud.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(content(hud)->title(), "Microphone Off");
    EXPECT_EQ(content(hud)->symbolName(), "mic.slash.fill");
    EXPECT_TRUE(content(hud)->note().isEmpty());

    clock.advance(1200ms);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    clock.advance(150ms);
    EXPECT_NEAR(panel->windowOpacity(), 0.5, 0.06) << "halfway through the fade";
    clock.advance(149ms);
    EXPECT_TRUE(panel->isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(clock.hasScheduledWork());
}

TEST_F(MuteHUDTest, AQuickSecondToggleKeepsThePanelUpWithTheNewState) {
    hud.show(true, false);
    QWidget* panel = hud.panel();
    clock.advance(500ms);
    hud.show(false, false);
    EXPECT_EQ(hud.panel(), panel) << "the panel is reused";
    EXPECT_EQ(content(hud)->title(), "Microphone On");
    EXPECT_EQ(content(hud)->symbolName(), "mic.fill");

    clock.advance(1200ms);  // past the first toggle's hide time
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    clock.advance(300ms);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MuteHUDTest, AToggleDuringTheFadeBringsItBackToFullOpacity) {
    hud.show(true, false);
    QWidget* panel = hud.panel();
    clock.advance(1350ms);
    ASSERT_LT(panel->windowOpacity(), 0.9);
    hud.show(false, false);
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    clock.advance(200ms);  // the first fade would have ended here
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    clock.advance(1300ms);
    EXPECT_FALSE(panel->isVisible());

    hud.show(true, true);  // shown again after hiding
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
}

// The system's date set back or forward during the fade (a time sync) neither keeps the panel up
// for the hour nor cuts the fade short.
TEST_F(MuteHUDTest, TheDateSetDuringTheFadeLeavesItsLength) {
    for (const auto jump : {std::chrono::milliseconds(-3'600'000), std::chrono::milliseconds(3'600'000)}) {
        hud.show(true, false);
        QWidget* panel = hud.panel();
        clock.advance(1350ms);
        clock.jump(jump);
        clock.advance(100ms);
        EXPECT_TRUE(panel->isVisible()) << jump.count();
        EXPECT_NEAR(panel->windowOpacity(), 1.0 / 6, 0.06) << jump.count();
        clock.advance(50ms);
        EXPECT_FALSE(panel->isVisible()) << jump.count();
        EXPECT_FALSE(clock.hasScheduledWork()) << jump.count();
    }
}

TEST_F(MuteHUDTest, APartialMuteShowsTheRedSymbolAndTheNote) {
    hud.show(true, true);
    EXPECT_EQ(content(hud)->title(), "Microphone Off");
    EXPECT_EQ(content(hud)->note(), "Some microphones can't be muted");
    EXPECT_TRUE(hasRedPixels(*content(hud)));

    hud.show(false, false);
    EXPECT_FALSE(hasRedPixels(*content(hud)));
}

TEST_F(MuteHUDTest, SitsCentredNearTheBottomAndNeverTakesFocusOrClicks) {
    hud.show(false, false);
    QWidget* panel = hud.panel();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel->geometry();
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_NEAR(area.bottom() + 1 - (frame.bottom() + 1), 0.14 * area.height(), 1.0);
    EXPECT_GE(frame.width(), 204);
    EXPECT_GE(frame.height(), 184);

    // What the window system is asked for (the offscreen platform focuses every
    // window it shows, so focus itself cannot be watched here).
    const auto flags = panel->windowHandle()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
}

}  // namespace
}  // namespace quorvane::ui
