#include <gtest/gtest.h>

#include "app/ui/common/view_style.hpp"
#include "app/ui/menu_bar/menu_bar_icon.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::ui {
namespace {

using app::AppState;
using Style = MenuBarIcon::RecordingStyle;

struct LookCase {
    const char* name;
    AppState::Phase phase;
    bool processing;
    Style style;
    const char* symbol;
    std::optional<SystemColour> colour;
    const char* description;
};

TEST(MenuBarIcon, SymbolColourAndWordFollowThePhase) {
    const platform::Date since{};
    const LookCase cases[] = {
        {"idle", AppState::Phase::idle(), false, Style::red, "waveform", std::nullopt, "Quorvane — Idle"},
        {"idle processing", AppState::Phase::idle(), true, Style::red, "hourglass", std::nullopt, "Quorvane — Processing"},
        {"starting", AppState::Phase::starting(), false, Style::red, "hourglass", std::nullopt, "Quorvane — Processing"},
        {"stopping", AppState::Phase::stopping(), true, Style::red, "hourglass", std::nullopt, "Quorvane — Processing"},
        {"red", AppState::Phase::recording(since), false, Style::red, "record.circle.fill", SystemColour::red,
         "Quorvane — Recording"},
        {"monochrome", AppState::Phase::recording(since), true, Style::monochrome, "record.circle.fill", std::nullopt,
         "Quorvane — Recording"},
        {"outline", AppState::Phase::recording(since), false, Style::outline, "record.circle", std::nullopt,
         "Quorvane — Recording"},
        {"error", AppState::Phase::error("boom"), true, Style::outline, "exclamationmark.triangle.fill",
         SystemColour::yellow, "Quorvane — Error"},
    };
    for (const auto& c : cases) {
        const auto image = MenuBarIcon::image(c.phase, c.processing, false, c.style, false);
        EXPECT_EQ(image.symbol, c.symbol) << c.name;
        EXPECT_EQ(image.isTemplate, !c.colour) << c.name;
        EXPECT_EQ(image.colour, c.colour ? systemColour(*c.colour) : QColor()) << c.name;
        EXPECT_EQ(image.description, QString::fromUtf8(c.description)) << c.name;
        EXPECT_FALSE(image.badge || image.dot) << c.name;
        EXPECT_EQ(image.canvas, QSizeF(18, 18)) << c.name;
    }
}

TEST(MenuBarIcon, BadgeAndDotWidenTheCanvasAndLeaveATransparentGap) {
    const auto image = MenuBarIcon::image(AppState::Phase::recording({}), false, true, Style::red, true);
    EXPECT_EQ(image.description, QString::fromUtf8("Quorvane — Recording, microphone off, update available"));
    EXPECT_FALSE(image.isTemplate);
    EXPECT_EQ(image.canvas, QSizeF(22, 18));
    ASSERT_TRUE(image.badge && image.dot);
    EXPECT_EQ(*image.badge, QRectF(12, 8, 10, 10));  // bottom right
    EXPECT_EQ(*image.dot, QRectF(17, 0, 5, 5));      // flush with the top and right edges

    const QImage drawn = image.render(4);
    ASSERT_EQ(drawn.size(), QSize(88, 72));
    const QColor red = systemColour(SystemColour::red);
    const auto at = [&](double x, double y) { return drawn.pixelColor(static_cast<int>(x * 4), static_cast<int>(y * 4)); };
    // Without the badge the base symbol paints here: now it lies in the 1.5-point gap left of the badge.
    const QImage plain = MenuBarIcon::image(AppState::Phase::recording({}), false, false, Style::red, false).render(4);
    ASSERT_GT(plain.pixelColor(11 * 4, 13 * 4).alpha(), 0);
    EXPECT_EQ(at(11, 13).alpha(), 0);
    EXPECT_EQ(at(19.5, 2.5), red);  // the dot's centre
    int badgeInk = 0;
    for (int y = 8 * 4; y < 18 * 4; ++y) {
        for (int x = 12 * 4; x < 22 * 4; ++x) badgeInk += drawn.pixelColor(x, y).rgb() == red.rgb();
    }
    EXPECT_GT(badgeInk, 100);
}

TEST(MenuBarIcon, ATemplateImageDrawsItsDotInTheForeground) {
    const auto image = MenuBarIcon::image(AppState::Phase::recording({}), false, false, Style::monochrome, true);
    EXPECT_TRUE(image.isTemplate);
    EXPECT_EQ(image.description, QString::fromUtf8("Quorvane — Recording, update available"));
    ASSERT_EQ(image.dot, QRectF(13, 0, 5, 5));
    EXPECT_EQ(image.render(4, Qt::black).pixelColor(62, 10), QColor(Qt::black));  // (15.5, 2.5)
    const QImage white = image.render(4, Qt::white);
    EXPECT_EQ(white.pixelColor(62, 10), QColor(Qt::white));
    // The 8-point hole around the dot cuts into the ring drawn before it.
    const QImage plain = MenuBarIcon::image(AppState::Phase::recording({}), false, false, Style::monochrome, false)
                             .render(4, Qt::white);
    ASSERT_GT(plain.pixelColor(50, 16).alpha(), 0);  // (12.5, 4)
    EXPECT_EQ(white.pixelColor(50, 16).alpha(), 0);
    // The icon paints at whatever size the tray asks.
    const QPixmap large = image.icon.pixmap(QSize(44, 36));
    EXPECT_EQ(large.size(), QSize(44, 36));
    EXPECT_GT(large.toImage().pixelColor(38, 5).alpha(), 0);  // the dot, scaled with the rest
}

TEST(MenuBarIcon, TheStoredStyleReadsAsRedUnlessItNamesAStyle) {
    platform::TemporaryFolder folder;
    platform::Preferences preferences(folder.path() / "p.json");
    EXPECT_EQ(MenuBarIcon::storedRecordingStyle(preferences), Style::red);
    for (const auto style : MenuBarIcon::allRecordingStyles) {
        preferences.set(app::SettingsView::recordingIndicatorKey, std::string(MenuBarIcon::rawValue(style)));
        EXPECT_EQ(MenuBarIcon::storedRecordingStyle(preferences), style);
    }
    for (const char* other : {"Red", "blue", ""}) {
        preferences.set(app::SettingsView::recordingIndicatorKey, other);
        EXPECT_EQ(MenuBarIcon::storedRecordingStyle(preferences), Style::red) << other;
    }
    preferences.set(app::SettingsView::recordingIndicatorKey, true);
    EXPECT_EQ(MenuBarIcon::storedRecordingStyle(preferences), Style::red);
}

}  // namespace
}  // namespace quorvane::ui
