#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/app/dock_presence.hpp"
#include "app/app/settings_view.hpp"
#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/common/destructive_confirmation.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "platform/base/date.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

// Every symbol the views name.
const char* const symbolNames[] = {
    "arrow.down.circle", "arrow.down.circle.fill", "arrow.triangle.2.circlepath", "arrow.up.right",
    "checkmark.bubble", "checkmark.circle.fill", "chevron.right", "circle", "clock", "envelope",
    "exclamationmark.triangle", "exclamationmark.triangle.fill", "folder", "gearshape", "gobackward.15",
    "goforward.15", "hourglass", "info.circle", "key", "macwindow", "magnifyingglass", "mic.badge.xmark",
    "mic.fill", "mic.slash", "mic.slash.fill", "minus.circle", "pause.fill", "pencil", "person", "person.2",
    "play.circle", "play.fill", "plus", "power", "questionmark.bubble", "record.circle", "record.circle.fill",
    "speaker.slash.fill", "square.and.arrow.up", "square.stack", "stop.fill", "tag", "trash", "tray", "waveform",
};

// Painted pixels and whether all of them have the colour's hue.
std::pair<int, bool> paintedPixels(const QImage& image, const QColor& colour) {
    int painted = 0;
    bool tinted = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) continue;
            ++painted;
            if (pixel.alpha() > 128 && (std::abs(pixel.red() - colour.red()) > 2 || std::abs(pixel.green() - colour.green()) > 2 ||
                                        std::abs(pixel.blue() - colour.blue()) > 2)) {
                tinted = false;
            }
        }
    }
    return {painted, tinted};
}

TEST(Symbols, EveryNamedSymbolDrawsInItsTintAndAnUnknownOneIsEmpty) {
    const QColor red = systemColour(SystemColour::red);
    // A sheet of them all at a readable size, to look at.
    QImage sheet(9 * 40, 5 * 40, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int index = 0;
    for (const char* name : symbolNames) {
        painter.drawImage((index % 9) * 40 + 4, (index / 9) * 40 + 4, symbolImage(name, 25, Qt::black));
        ++index;
        const QImage image = symbolImage(name, 14, red);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(18, 18)) << name;
        const auto [painted, tinted] = paintedPixels(image, red);
        EXPECT_GT(painted, 18) << name;
        EXPECT_TRUE(tinted) << name;
        EXPECT_FALSE(symbolIcon(name).isNull()) << name;
    }
    painter.end();
    std::filesystem::create_directories("screenshots");
    sheet.save("screenshots/symbols.png");
    EXPECT_TRUE(symbolImage("no.such.symbol", 14, red).isNull());
    EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
    EXPECT_TRUE(symbolImage("", 14, red).isNull());

    // Twice the device pixels at scale 2, the same size in points.
    const QImage sharp = symbolImage("waveform", 14, Qt::black, 2);
    EXPECT_EQ(sharp.size(), QSize(36, 36));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(18, 18));
}

struct DurationCase {
    double seconds;
    const char* text;
};

TEST(ViewText, DurationsRoundToSecondsAndShowHoursFromAnHour) {
    const DurationCase cases[] = {
        {0, "0:00"},        {59.5, "1:00"},          {59.49, "0:59"},        {3599.6, "60:00"},
        {3600, "1:00:00"},  {3725.4, "1:02:05"},     {360000, "100:00:00"},  {-65, "-1:05"},
        {-0.4, "0:00"},     {std::nan(""), "0:00"},  {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(durationText(c.seconds), c.text) << c.seconds;
}

// Counting numbers keep their width whatever font the desktop gives.
TEST(ViewStyle, MonospacedDigitsKeepSizeAndWeightInEveryInstalledFamily) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families) {
        QFont font = textFont(TextStyle::caption, QFont::DemiBold);
        font.setFamilies({family});
        const QFont shown = monospacedDigits(font);
        EXPECT_TRUE(hasMonospacedDigits(shown)) << family.toStdString();
        EXPECT_EQ(shown.pixelSize(), font.pixelSize()) << family.toStdString();
        EXPECT_EQ(shown.weight(), font.weight()) << family.toStdString();
        if (hasMonospacedDigits(font)) {
            EXPECT_EQ(shown, font) << family.toStdString();
        }
        const QFontMetricsF metrics(shown);
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("11:11")), metrics.horizontalAdvance(QStringLiteral("48:08")))
            << family.toStdString();
    }
}

TEST(ViewText, PercentagesTruncateTowardZeroAndOnlyFiniteOnesHaveOne) {
    const std::pair<double, std::optional<long long>> cases[] = {
        {0.999, 99}, {0.29, 29}, {0.57, 57}, {1, 100}, {0, 0}, {0.004, 0},
        {std::nan(""), std::nullopt}, {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& [fraction, percent] : cases) EXPECT_EQ(wholePercent(fraction), percent) << fraction;
}

TEST(ViewText, DatesFollowTheSkeletonLocaleAndZone) {
    const auto date = platform::parseIso8601("2026-03-03T07:05:09Z").value();
    EXPECT_EQ(dateText(date, "yMMMd"), "Mar 3, 2026");  // the harness: en_US, UTC
    // ICU puts a narrow no-break space before AM.
    EXPECT_EQ(dateText(date, "jm").replace(QChar(0x202F), ' '), "7:05 AM");
    EXPECT_EQ(dateText(date, "yMMMd", "de_DE", "Europe/Berlin"), "3. März 2026");
    EXPECT_EQ(dateText(date, "Hm", "en_GB", "Asia/Tokyo"), "16:05");
}

TEST(ViewText, ListsJoinAsTheLocaleDoesAndButtonTitlesKeepTheirAmpersands) {
    EXPECT_EQ(listText({}), "");
    EXPECT_EQ(listText({"A"}), "A");
    EXPECT_EQ(listText({"A", "B"}), "A and B");
    EXPECT_EQ(listText({"A", "B", "C"}), "A, B, and C");
    EXPECT_EQ(listText({"A", "B", "C"}, "de"), "A, B und C");
    EXPECT_EQ(buttonText("Q&A && more"), "Q&&A &&&& more");
    EXPECT_EQ(test_support::widgets::shownText(buttonText("Q&A")), "Q&A");
}

TEST(PreferenceSignals, AChangeFromAnyWriterReachesEveryFollowerAfterTheWrite) {
    platform::TemporaryFolder folder;
    auto store = std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    QObject first;
    QObject second;
    std::vector<std::string> heard;
    const std::string indicator(app::SettingsView::recordingIndicatorKey);
    PreferenceSignals::follow(store, indicator, &first,
                              [&] { heard.push_back("first " + store->string(indicator).value_or("-")); });
    PreferenceSignals::follow(store, indicator, &second,
                              [&] { heard.push_back("second " + store->string(indicator).value_or("-")); });
    PreferenceSignals::follow(store, std::string(app::DockPresence::showInDockKey), &first,
                              [&] { heard.push_back("dock"); });

    store->set(app::SettingsView::recordingIndicatorKey, "outline");
    EXPECT_TRUE(heard.empty()) << "reacted inside the write";
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"first outline", "second outline"}));

    heard.clear();
    store->set(app::SettingsView::recordingIndicatorKey, "outline");  // no change
    store->remove(app::SettingsView::recordingIndicatorKey);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"first -", "second -"}));
    EXPECT_EQ(&PreferenceSignals::of(store), &PreferenceSignals::of(store));
}

TEST(ContentUnavailableView, ShowsItsTitleAndADescriptionOnlyWhenThereIsOne) {
    ContentUnavailableView view("tray", "No Recordings");
    view.show();
    EXPECT_EQ(test_support::widgets::visibleTexts(view), QStringList{"No Recordings"});
    view.setDescription("Recordings you make appear here.");
    EXPECT_EQ(test_support::widgets::visibleTexts(view), (QStringList{"No Recordings", "Recordings you make appear here."}));
    ContentUnavailableView unknownSymbol("no.such.symbol", "Nothing");
    unknownSymbol.show();
    EXPECT_EQ(unknownSymbol.findChildren<QLabel*>().size(), 3);
    EXPECT_EQ(test_support::widgets::visibleTexts(unknownSymbol), QStringList{"Nothing"});
}

// Markup in a user's text shows as typed: the same text read as markup would be shorter.
TEST(PlainText, ALabelShowsMarkupAsTyped) {
    for (const QString& text : {QStringLiteral("<b>Weekly</b>"), QStringLiteral("a &lt; b")}) {
        const std::unique_ptr<QLabel> label(plainLabel(text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);
        QLabel rich(text);
        rich.setTextFormat(Qt::RichText);
        EXPECT_GT(label->sizeHint().width(), rich.sizeHint().width()) << text.toStdString();
    }
}

// Only a click on the action's own button does it; the keyboard's answers cancel.
TEST(DestructiveConfirmation, ReturnEnterAndEscapeCancelAndOnlyTheActionsButtonConfirms) {
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        int confirmed;
    };
    const Case cases[] = {
        {"Return", [](QMessageBox& box) { test_support::widgets::pressInWindow(box, Qt::Key_Return); }, 0},
        {"Enter", [](QMessageBox& box) { test_support::widgets::pressInWindow(box, Qt::Key_Enter); }, 0},
        {"Escape", [](QMessageBox& box) { test_support::widgets::pressInWindow(box, Qt::Key_Escape); }, 0},
        {"Space", [](QMessageBox& box) { test_support::widgets::pressInWindow(box, Qt::Key_Space); }, 0},
        {"Cancel", [](QMessageBox& box) { test_support::widgets::clickButton(box, "Cancel"); }, 0},
        {"the action", [](QMessageBox& box) { test_support::widgets::clickButton(box, "Forget"); }, 1},
    };
    QWidget window;
    window.show();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        int confirmed = 0;
        QPointer<QMessageBox> box = showDestructiveConfirmation(&window, "Forget “<b>Ann</b>”?", "Their voice goes.",
                                                                "Forget", [&] { ++confirmed; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_NE(test_support::widgets::findLabel(*box, "Forget “<b>Ann</b>”?"), nullptr);
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Cancel));
        testCase.answer(*box);
        EXPECT_TRUE(test_support::qt::processEventsUntil([&] { return box.isNull(); })) << "closed and deleted";
        EXPECT_EQ(confirmed, testCase.confirmed);
    }
}

}  // namespace
}  // namespace quorvane::ui
