#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/menu_bar/menu_bar_view.hpp"
#include "app/ui/menu_bar/menu_buttons.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using app::AppState;
using app::state_testing::StateHarness;
using test_support::qt::processEventsUntil;
using namespace test_support::widgets;
using Kind = AppState::Phase::Kind;

class MenuBarViewTest : public testing::Test {
protected:
    MenuBarViewTest() {
        panel.popUp({});
        QApplication::processEvents();
    }

    // The panel after the changes it was told about.
    QStringList texts() {
        // A change reaches the panel in a later turn of the loop, its rebuild in the one after.
        QApplication::processEvents();
        QApplication::processEvents();
        return visibleTexts(panel);
    }

    PanelButton* panelButton(const QString& title) { return qobject_cast<PanelButton*>(findButton(panel, title)); }

    void record() {
        state.toggle();
        ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
        QApplication::processEvents();
    }

    StateHarness harness;
    AppState state{harness.environment()};
    std::vector<std::string> opened;
    int quits = 0;
    std::vector<bool> panelShownAtOpen;
    MenuBarView panel{state, harness.preferences,
                      {[this](const std::string& id) {
                           opened.push_back(id);
                           panelShownAtOpen.push_back(panel.isVisible());
                       },
                       [this] { ++quits; }}};
};

TEST_F(MenuBarViewTest, IdleShowsTheReadyPanelWithEveryRowAndTheHints) {
    EXPECT_EQ(texts(), (QStringList{"Ready to record", "Start Recording", "Let everyone know they're being recorded.",
                                    "Turn Microphone Off", "Open Quorvane", "Settings…", "Check for Updates…",
                                    "Send Feedback…", "Quit Quorvane"}));
    auto* start = panelButton("Start Recording");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->symbol(), "record.circle");
    EXPECT_EQ(start->hint(), "Ctrl+Alt+Super+R");
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(static_cast<PrimaryMenuButton*>(start)->colour(), systemColour(SystemColour::highlight));
    EXPECT_EQ(panelButton("Turn Microphone Off")->hint(), "Ctrl+Alt+Super+M");
    EXPECT_EQ(panelButton("Turn Microphone Off")->symbol(), "mic.slash");
    // A build without an update key cannot check: dimmed and inert.
    auto* check = panelButton("Check for Updates…");
    EXPECT_FALSE(check->isEnabled());
    clickButton(panel, "Check for Updates…");
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.width(), 280);
    test_support::widgets::saveGrab(panel, "menu-panel-idle");
}

TEST_F(MenuBarViewTest, StartingKeepsThePanelOpenAndRecordingTurnsTheButtonRedWithATimer) {
    std::atomic<bool> release{false};
    harness.script->onStart = [&](const std::filesystem::path&) {
        while (!release) std::this_thread::yield();
    };
    clickButton(panel, "Start Recording");
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::starting; }));
    EXPECT_TRUE(panel.isVisible());
    QApplication::processEvents();
    EXPECT_EQ(texts().mid(0, 2), (QStringList{"Starting…", "Start Recording"}));
    EXPECT_FALSE(panelButton("Start Recording")->isEnabled());

    release = true;
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
    QStringList shown = texts();
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"Recording", "0:00", "Stop Recording"}));
    EXPECT_FALSE(shown.contains("Let everyone know they're being recorded."));
    auto* stop = static_cast<PrimaryMenuButton*>(panelButton("Stop Recording"));
    EXPECT_EQ(stop->symbol(), "stop.fill");
    EXPECT_EQ(stop->colour(), systemColour(SystemColour::red));
    EXPECT_EQ(panel.findChild<QLabel*>("recordingDot")->property("colour").value<QColor>(),
              systemColour(SystemColour::red));

    // Reopened an hour later: the time since the start, with hours.
    harness.clock->advance(std::chrono::seconds(3600));
    panel.hide();
    panel.popUp({});
    EXPECT_EQ(panel.timerText(), "1:00:00");
    harness.preferences->set(app::SettingsView::recordingIndicatorKey, "monochrome");
    EXPECT_TRUE(processEventsUntil([&] {
        return panel.findChild<QLabel*>("recordingDot")->property("colour").value<QColor>() ==
               systemColour(SystemColour::secondary);
    }));
    test_support::widgets::saveGrab(panel, "menu-panel-recording");
}

// The timer counts the recording's own time: the system's date set back or forward while it runs
// (by hand, by a time sync) does not move it.
TEST_F(MenuBarViewTest, TheTimerStaysWithTheRecordingWhenTheDateIsSet) {
    for (const auto jump : {std::chrono::hours(-1), std::chrono::hours(1)}) {
        record();
        harness.clock->advance(std::chrono::seconds(3));
        harness.clock->jump(jump);
        harness.clock->advance(std::chrono::seconds(1));
        panel.hide();
        panel.popUp({});
        EXPECT_EQ(panel.timerText(), "0:04") << jump.count();
        state.toggle();
        ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::idle; }));
    }
}

// A double click on Start Recording is one click: its second press lands on the Stop Recording
// button of the rebuilt panel and does nothing there.
TEST_F(MenuBarViewTest, ADoubleClickOnStartRecordingStopsNothing) {
    clickButton(panel, "Start Recording");
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
    texts();
    ASSERT_NE(panelButton("Stop Recording"), nullptr);
    test_support::widgets::secondClickOfDoubleClick(*panelButton("Stop Recording"));
    texts();
    EXPECT_EQ(state.phase().kind(), Kind::recording);
    EXPECT_EQ(harness.script->stops, 0);
}

TEST_F(MenuBarViewTest, TheMicrophoneRowMutesAndMicOffShowsOnlyWhenIdle) {
    state.setMuteEnabled(true);
    clickButton(panel, "Turn Microphone Off");
    ASSERT_TRUE(processEventsUntil([&] { return state.micMute().isMuted(); }));
    EXPECT_TRUE(panel.isVisible());
    QStringList shown = texts();
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"Ready to record", "Mic off"}));
    EXPECT_TRUE(shown.contains("Turn Microphone On"));
    EXPECT_EQ(panelButton("Turn Microphone On")->symbol(), "mic.fill");

    record();
    EXPECT_FALSE(texts().contains("Mic off"));

    // Feature off: no microphone row and no divider under it.
    const auto dividers = [&] {
        int count = 0;
        for (auto* frame : panel.findChildren<QFrame*>()) count += frame->isVisible() && frame->frameShape() == QFrame::HLine;
        return count;
    };
    EXPECT_EQ(dividers(), 2);
    state.setMuteEnabled(false);
    shown = texts();
    EXPECT_FALSE(shown.contains("Turn Microphone On") || shown.contains("Turn Microphone Off"));
    EXPECT_EQ(dividers(), 1);
}

// At the panel's width and the default font, the microphone row shows its whole title, and its
// shortcut beside it.
TEST_F(MenuBarViewTest, TheMicrophoneRowShowsItsWholeTitleBesideTheShortcut) {
    state.setMuteEnabled(true);
    texts();
    for (const QString& title : {QStringLiteral("Turn Microphone Off"), QStringLiteral("Turn Microphone On")}) {
        auto* row = qobject_cast<MenuRowButton*>(panelButton(title));
        ASSERT_NE(row, nullptr) << title.toStdString();
        EXPECT_EQ(row->shownTitle(), title);
        EXPECT_EQ(row->shownHint(), "Ctrl+Alt+Super+M");
        clickButton(panel, title);
        ASSERT_TRUE(processEventsUntil([&] { return state.micMute().isMuted() == (title.endsWith("Off")); }));
        texts();
    }
    // A title too wide for any row is the one that is cut.
    MenuRowButton narrow("gearshape", QStringLiteral("Turn Microphone Off"), QStringLiteral("Ctrl+Alt+Super+M"));
    narrow.resize(120, 30);
    EXPECT_TRUE(narrow.shownTitle().endsWith(QChar(0x2026))) << narrow.shownTitle().toStdString();
    EXPECT_EQ(narrow.shownHint(), "");
}

TEST_F(MenuBarViewTest, ARemovedShortcutShowsNoHint) {
    harness.shortcuts.setShortcut(std::nullopt, hotkey::ShortcutName::toggleMute());
    harness.shortcuts.setShortcut(std::nullopt, hotkey::ShortcutName::toggleRecording());
    panel.popUp({});
    ASSERT_NE(panelButton("Turn Microphone Off"), nullptr);
    EXPECT_EQ(panelButton("Turn Microphone Off")->hint(), "");
    EXPECT_EQ(panelButton("Start Recording")->hint(), "");
}

TEST_F(MenuBarViewTest, AFailedStartShowsTheMessageAndTheButtonTriesAgain) {
    harness.micGranted = false;
    clickButton(panel, "Start Recording");
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::error; }));
    EXPECT_EQ(texts().mid(0, 3), (QStringList{"Something went wrong", QString::fromUtf8(AppState::micOffText.data()),
                                              "Start Recording"}));
    auto* message = findLabel(panel, QString::fromUtf8(AppState::micOffText.data()));
    EXPECT_TRUE(message->wordWrap());
    harness.micGranted = true;
    clickButton(panel, "Start Recording");
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
}

// Audio the recording missed between its files is told in the panel while the call runs, and
// after it as the last recording's.
TEST_F(MenuBarViewTest, MissingAudioIsToldWhileRecordingAndAfter) {
    record();
    harness.script->snapshot.system = {48000, 1, {"system.caf", "system-002.caf"},
                                       std::vector<storage::RecordingMeta::Segment>{{"system.caf", 0, 2, 48000, 1},
                                                                                    {"system-002.caf", 4, 2, 48000, 1}}};
    harness.clock->advance(AppState::checkpointInterval);
    ASSERT_TRUE(processEventsUntil([&] { return state.missingAudioWarning().has_value(); }));
    const QString told = QStringLiteral("2 seconds of the other side's audio") +
                         QString::fromUtf8(AppState::missingAudioEndText.data(),
                                           static_cast<qsizetype>(AppState::missingAudioEndText.size()));
    QStringList shown = texts();
    EXPECT_TRUE(shown.contains("Part of this recording is missing")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(told)) << shown.join(" | ").toStdString();

    harness.script->finished = harness.script->snapshot;
    harness.script->finished.durationSec = 6;
    clickButton(panel, "Stop Recording");
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::idle; }));
    shown = texts();
    EXPECT_TRUE(shown.contains("Part of the last recording is missing")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(told));
    clickButton(panel, "Dismiss");
    EXPECT_EQ(state.missingAudioWarning(), std::nullopt);
    EXPECT_FALSE(texts().contains(told));
}

// The preferences' disk made read-only while the program runs: turning the microphone off from
// the panel, which records the devices it muted, says in the panel that the record holds for this
// run only, once for the same reason.
TEST(MenuBarViewUnstored, AChangeFromThePanelThatCannotBeStoredSaysWhyThere) {
    test_support::SmallTmpfs disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    StateHarness harness;
    harness.preferences = std::make_shared<platform::Preferences>(disk.path() / "preferences.json");
    harness.muteBackend->devices.push_back({"qv_mic", "Microphone", mute::InputDevice::Control::mute, false, std::nullopt});
    auto state = std::make_unique<AppState>(harness.environment());
    state->micMute().reconcile();
    MenuBarView panel(*state, harness.preferences, {[](const std::string&) {}, [] {}});
    panel.popUp({});
    QApplication::processEvents();
    ASSERT_TRUE(disk.makeReadOnly());
    const auto texts = [&] {
        QApplication::processEvents();
        QApplication::processEvents();
        QApplication::processEvents();
        return visibleTexts(panel);
    };

    clickButton(panel, "Turn Microphone Off");
    ASSERT_TRUE(harness.muteBackend->device("qv_mic").muted);
    const auto why = harness.preferences->lastWriteError();
    ASSERT_TRUE(why);
    QStringList shown = texts();
    EXPECT_TRUE(shown.contains(PreferenceSignals::unstoredTitle())) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(PreferenceSignals::unstoredText(*why))) << shown.join(" | ").toStdString();
    clickButton(panel, "Dismiss");
    EXPECT_FALSE(texts().contains(PreferenceSignals::unstoredTitle()));

    clickButton(panel, "Turn Microphone On");
    EXPECT_FALSE(texts().contains(PreferenceSignals::unstoredTitle())) << "the same reason, told once";
    state.reset();
    disk.unmount();
}

TEST_F(MenuBarViewTest, WarningCardsShowInOrderAndTheirButtonsAct) {
    state.setNoSystemAudioWarning(true);
    state.setLostAudioWarning("5 seconds of your microphone");
    state.micMute().setUnsupportedWarning({"A", "B"});
    QStringList shown = texts();
    const QStringList cards{
        "The last recording has no sound from the other side",
        "If the call had sound, Quorvane may not be allowed to record system audio.",
        "Check in Set Up…",
        "Dismiss",
        "Part of the last recording wasn't saved",
        "5 seconds of your microphone couldn't be written to disk. The rest of the recording is there.",
        "Dismiss",
        "A and B can't be muted",
        "It has no mute or volume control, so apps using it still hear you while the microphone is off.",
        "Dismiss",
        "Start Recording"};
    EXPECT_EQ(shown.mid(1, cards.size()), cards) << shown.join(" | ").toStdString();
    test_support::widgets::saveGrab(panel, "menu-panel-warnings");

    // Dismiss leaves the panel open and empties the device list.
    const auto dismissButtons = [&] {
        QList<QPushButton*> buttons;
        for (auto* button : panel.findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == "Dismiss") buttons << button;
        }
        return buttons;
    };
    test_support::widgets::click(*dismissButtons().at(2));
    EXPECT_TRUE(state.micMute().unsupportedWarning().empty());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(texts().contains("A and B can't be muted"));

    clickButton(panel, "Check in Set Up…");
    EXPECT_FALSE(state.noSystemAudioWarning());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(opened, std::vector<std::string>{"setup"});
}

TEST_F(MenuBarViewTest, TheNoSystemAudioTitleFollowsThePhase) {
    record();
    state.setNoSystemAudioWarning(true);
    EXPECT_TRUE(texts().contains("No sound from the other side so far"));
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::idle; }));
    state.setNoSystemAudioWarning(true);  // as the stop of a silent recording does
    EXPECT_TRUE(texts().contains("The last recording has no sound from the other side"));
}

TEST_F(MenuBarViewTest, WindowRowsCloseThePanelBeforeOpeningAndQuitEndsTheProgram) {
    struct Case {
        const char* row;
        const char* id;
    };
    for (const Case& c : {Case{"Open Quorvane", "main"}, Case{"Settings…", "settings"}, Case{"Send Feedback…", "feedback"}}) {
        opened.clear();
        panelShownAtOpen.clear();
        panel.popUp({});
        clickButton(panel, c.row);
        EXPECT_EQ(opened, std::vector<std::string>{c.id}) << c.row;
        EXPECT_EQ(panelShownAtOpen, std::vector<bool>{false}) << c.row;
        EXPECT_FALSE(panel.isVisible()) << c.row;
    }
    panel.popUp({});
    clickButton(panel, "Quit Quorvane");
    EXPECT_EQ(quits, 1);
}

TEST(MenuRowButton, HighlightsOnlyWhenEnteredWhileEnabled) {
    QWidget window;
    auto* row = new MenuRowButton("gearshape", "Settings…", {}, &window);
    row->resize(260, 26);
    window.show();
    const auto enter = [&] {
        QEnterEvent event(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(row, &event);
    };
    const auto leave = [&] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(row, &event);
    };
    row->setEnabled(false);
    enter();
    EXPECT_FALSE(row->isHovering());
    EXPECT_EQ(row->highlightOpacity(), 0);
    row->setEnabled(true);  // under the resting pointer: still no highlight
    EXPECT_EQ(row->highlightOpacity(), 0);
    leave();
    enter();
    EXPECT_TRUE(row->isHovering());
    EXPECT_EQ(row->highlightOpacity(), 1);
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    EXPECT_EQ(row->highlightOpacity(), 0.8);
    int clicks = 0;
    QObject::connect(row, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));  // the empty end of the row
    EXPECT_EQ(row->highlightOpacity(), 1);
    EXPECT_EQ(clicks, 1);
}

TEST(PrimaryMenuButton, DarkerPressedLighterHoveredAndInertOutsideItsCapsule) {
    QWidget window;
    const QColor colour = systemColour(SystemColour::red);
    auto* button = new PrimaryMenuButton("record.circle", "Start Recording", {}, colour, &window);
    button->resize(250, 34);
    window.show();
    EXPECT_EQ(button->fill(), colour);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(125, 17));
    EXPECT_LT(button->fill().lightnessF(), colour.lightnessF());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(125, 17));
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));  // the corner outside the capsule
    EXPECT_EQ(clicks, 0);
    QEnterEvent event(QPointF(125, 17), QPointF(125, 17), QPointF(125, 17));
    QApplication::sendEvent(button, &event);
    EXPECT_TRUE(button->isHovering());
    EXPECT_TRUE(processEventsUntil([&] { return button->hoverProgress() == 1.0; }));
    EXPECT_GT(button->fill().lightnessF(), colour.lightnessF());
}

}  // namespace
}  // namespace quorvane::ui
