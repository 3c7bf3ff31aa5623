#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/app/setup_view.hpp"
#include "app/app/tests/app_state_test_support.hpp"
#include "app/storage/recording_store.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/setup/about_settings.hpp"
#include "app/ui/setup/setup_view.hpp"
#include "app/ui/setup/shortcut_recorder.hpp"
#include "app/ui/setup/step_row.hpp"
#include "app/ui/shell/scene_registry.hpp"
#include "app/ui/shell/tests/shown_scene.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/pulse/silent_sound_server.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using app::AppState;
using app::state_testing::ScopedEnvironment;
using app::state_testing::StateHarness;
using test_support::qt::processEventsUntil;
using namespace test_support::widgets;
using Result = permissions::SystemAudioProbe::Result;
using Kind = AppState::Phase::Kind;

QCheckBox* checkBox(QWidget& root, const QString& name) {
    for (auto* box : root.findChildren<QCheckBox*>()) {
        if (box->text() == name || box->accessibleName() == name) return box;
    }
    return nullptr;
}

class SetupViewTest : public testing::Test {
protected:
    SetupViewTest() {
        services.checkMic = [this](QObject*, std::function<void(SetupView::MicStatus)> done) { done(micStatus); };
        services.requestMic = [this](QObject*, std::function<void(bool)> done) {
            micStatus = SetupView::MicStatus::granted;
            done(true);
        };
        services.openMicrophoneSettings = [this] { opened.push_back("microphone settings"); };
        services.openSystemAudioSettings = [this] { opened.push_back("sound settings"); };
        services.runProbe = [this](QObject*, std::function<void(Result)> done) { finishProbe = std::move(done); };
        services.openWindow = [this](const std::string& id) {
            opened.push_back(id);
            scenes.open(id);
        };
        services.pickFolder = [this](const FolderRequest& request, QWidget*) {
            asked.push_back(request);
            return answer;
        };
        services.now = [this] { return harness.clock->now(); };
        scenes.registerView("setup", [this] { return new SetupView(state, harness.preferences, services); });
    }

    QWidget& open() {
        return testing_support::openShown(scenes, "setup");
    }

    StateHarness harness;
    AppState state{harness.environment()};
    SetupView::Services services;  // the stand-ins below; read when the window opens
    SetupView::MicStatus micStatus = SetupView::MicStatus::granted;
    std::vector<std::string> opened;
    std::function<void(Result)> finishProbe;
    std::vector<FolderRequest> asked;
    std::optional<fs::path> answer;
    SceneRegistry scenes;
};

TEST_F(SetupViewTest, DoneNeedsConsentAndTermsAndRecordsSetUpOnce) {
    QWidget& window = open();
    EXPECT_EQ(window.windowTitle(), "Set Up Quorvane");
    EXPECT_EQ(window.findChild<SetupView*>()->width(), 520);
    auto* done = findButton(window, "Done");
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isEnabled());
    test_support::widgets::click(*checkBox(window, "I understand"));
    EXPECT_FALSE(done->isEnabled());
    EXPECT_EQ(harness.preferences->boolean(app::SetupView::consentKey), true);
    test_support::widgets::click(*checkBox(window, "I agree to the Terms of Use and Privacy Policy"));
    EXPECT_TRUE(done->isEnabled());
    test_support::widgets::saveGrab(window, "setup");

    const auto first = harness.clock->now();
    test_support::widgets::press(window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(harness.preferences->string(app::SetupView::termsVersionKey), "1 November 2026");
    EXPECT_EQ(harness.preferences->date(app::SetupView::termsDateKey), first);
    EXPECT_EQ(harness.preferences->boolean(app::SetupView::setupCompletedKey), true);

    // A second Done on the same version keeps the first date.
    harness.clock->advance(std::chrono::hours(5));
    open();
    EXPECT_TRUE(checkBox(window, "I agree to the Terms of Use and Privacy Policy")->isChecked());
    clickButton(window, "Done");
    EXPECT_EQ(harness.preferences->date(app::SetupView::termsDateKey), first);
}

// The preferences' disk made read-only while the program runs: the consent given in the set-up
// window says there that it holds for this run only.
TEST_F(SetupViewTest, AChangeThatCannotBeStoredSaysWhyInTheSetUpWindow) {
    test_support::SmallTmpfs disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    harness.preferences = std::make_shared<platform::Preferences>(disk.path() / "preferences.json");
    QWidget& window = open();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(disk.makeReadOnly());
    test_support::widgets::click(*checkBox(window, "I understand"));
    const QString title = PreferenceSignals::unstoredTitle();
    ASSERT_TRUE(processEventsUntil([&] { return test_support::widgets::topLevel(title) != nullptr; }));
    QWidget* alert = test_support::widgets::topLevel(title);
    EXPECT_EQ(alert->parentWidget()->window(), &window) << "told where it was asked for";
    const auto why = harness.preferences->lastWriteError();
    ASSERT_TRUE(why);
    EXPECT_TRUE(QString::fromStdString(*why).endsWith("Read-only file system")) << *why;
    EXPECT_TRUE(test_support::widgets::visibleTexts(*alert).contains(PreferenceSignals::unstoredText(*why)));
    EXPECT_EQ(harness.preferences->boolean(app::SetupView::consentKey), true) << "for this run";
    ASSERT_TRUE(clickButton(*alert, "OK"));
    window.close();
    disk.unmount();
}

// A recordings folder that cannot be made (a home folder that is missing or not the user's; here,
// for root too, a file where a folder should be) is told in its row with why, not left ticked for the
// first Record to fail on; a folder that can be made is ticked again.
TEST_F(SetupViewTest, ARecordingsFolderThatCannotBeMadeIsToldInItsRow) {
    QWidget& window = open();
    auto* row = window.findChild<StepRow*>();
    ASSERT_NE(row, nullptr);
    for (auto* candidate : window.findChildren<StepRow*>()) {
        if (test_support::widgets::visibleTexts(*candidate).contains("Recordings folder")) row = candidate;
    }
    EXPECT_TRUE(row->isDone());
    const fs::path file = harness.folder.path() / "notes.txt";
    platform::writeFileAtomically(file, "not a folder");
    state.library().setRecordingsFolder(file / "Recordings");
    QApplication::processEvents();
    EXPECT_FALSE(row->isDone());
    const QString told = QString::fromStdString((file / "Recordings").string()) +
                         QStringLiteral("\nCan't be used: couldn't create folder ") + QString::fromStdString(file.string()) +
                         QStringLiteral(": Not a directory");
    EXPECT_TRUE(test_support::widgets::visibleTexts(*row).contains(told))
        << test_support::widgets::visibleTexts(*row).join(" | ").toStdString();

    state.library().setRecordingsFolder(harness.folder.path() / "Calls");
    QApplication::processEvents();
    EXPECT_TRUE(row->isDone());
    EXPECT_TRUE(fs::is_directory(harness.folder.path() / "Calls"));
    window.close();
}

// Tab goes from the terms box to each of its links; Return or Space there opens the
// page, and Return opens the link rather than pressing Done.
TEST_F(SetupViewTest, TabReachesTheTermsLinksAndTheKeyboardOpensThem) {
    std::vector<QUrl> pages;
    services.openUrl = [&pages](const QUrl& url) {
        pages.push_back(url);
        return true;
    };
    QWidget& window = open();
    test_support::widgets::click(*checkBox(window, "I understand"));
    QCheckBox* terms = checkBox(window, "I agree to the Terms of Use and Privacy Policy");
    test_support::widgets::click(*terms);
    QAbstractButton* done = findButton(window, "Done");
    ASSERT_TRUE(done->isEnabled());
    terms->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == terms; }));

    struct Step {
        Qt::Key key;
        const char* page;
    };
    for (const auto& [key, page] : {Step{Qt::Key_Return, "terms/"}, Step{Qt::Key_Space, "privacy/"}}) {
        test_support::widgets::pressInWindow(window, Qt::Key_Tab);
        test_support::widgets::pressInWindow(window, key);
        ASSERT_FALSE(pages.empty()) << page << " was not opened";
        EXPECT_EQ(pages.back(), AboutSettings::page(QString::fromUtf8(page)));
    }
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_TRUE(window.isVisible()) << "Return pressed Done instead of opening the link";
    test_support::widgets::pressInWindow(window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), done);
}

TEST_F(SetupViewTest, ClosingWithoutDoneKeepsTheConsentButNotSetUp) {
    QWidget& window = open();
    test_support::widgets::press(window, Qt::Key_Return);  // Done is off: nothing happens
    EXPECT_TRUE(window.isVisible());
    test_support::widgets::click(*checkBox(window, "I understand"));
    window.close();
    EXPECT_EQ(harness.preferences->boolean(app::SetupView::consentKey), true);
    EXPECT_FALSE(harness.preferences->contains(app::SetupView::setupCompletedKey));
    test_support::widgets::click(*checkBox(window, "I understand"));  // unchecked again: written as false
    EXPECT_EQ(harness.preferences->boolean(app::SetupView::consentKey), false);
}

TEST_F(SetupViewTest, AnUndeterminedMicrophoneOffersAllowAndShowsTheGrant) {
    micStatus = SetupView::MicStatus::undetermined;
    QWidget& window = open();
    auto* step = window.findChildren<StepRow*>().at(0);
    EXPECT_FALSE(step->isDone());
    clickButton(window, "Allow…");
    EXPECT_TRUE(step->isDone());
    EXPECT_EQ(step->action(), nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"setup"});

    micStatus = SetupView::MicStatus::denied;
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(step->isDone());
    clickButton(window, "Open Sound Settings");
    EXPECT_EQ(opened.back(), "microphone settings");
}

// The real microphone check against a sound server that lets clients in and never answers:
// the window opens at once and works while the check waits, which gives up at its time-out.
TEST_F(SetupViewTest, ASoundServerThatNeverAnswersLeavesTheWindowWorking) {
    test_support::pulse::SilentSoundServer silent;
    services.checkMic = [](QObject* context, std::function<void(SetupView::MicStatus)> done) {
        permissions::PermissionsManager::checkMic(context, std::move(done), std::chrono::milliseconds(300));
    };
    QWidget& window = open();
    auto* step = window.findChildren<StepRow*>().at(0);
    EXPECT_FALSE(step->isDone());
    EXPECT_NE(qobject_cast<QProgressBar*>(step->action()), nullptr) << "still asking";
    EXPECT_EQ(findButton(window, "Open Sound Settings"), nullptr);
    test_support::widgets::click(*checkBox(window, "I understand"));
    EXPECT_TRUE(checkBox(window, "I understand")->isChecked());

    ASSERT_TRUE(processEventsUntil([&] { return findButton(window, "Open Sound Settings") != nullptr; }));
    EXPECT_FALSE(step->isDone());
    EXPECT_GE(silent.accepted(), 1);
}

TEST_F(SetupViewTest, TheSystemAudioTestFollowsItsResultAndThePhase) {
    QWidget& window = open();
    auto* step = window.findChildren<StepRow*>().at(1);
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
    EXPECT_FALSE(findButton(window, "Test")->isEnabled());
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::idle; }));

    clickButton(window, "Test");
    EXPECT_EQ(findButton(window, "Test"), nullptr);  // only the spinner
    EXPECT_EQ(findButton(window, "Test Again"), nullptr);
    finishProbe(Result::failed("boom"));
    EXPECT_NE(findLabel(window, "The test couldn't run: boom"), nullptr);
    EXPECT_FALSE(step->isDone());
    clickButton(window, "Open Sound Settings");
    EXPECT_EQ(opened, (std::vector<std::string>{"setup", "sound settings"}));

    clickButton(window, "Test Again");
    EXPECT_EQ(findLabel(window, "The test couldn't run: boom"), nullptr);
    finishProbe(Result::silent());
    EXPECT_NE(findLabel(window, SetupView::silentMessage), nullptr);
    clickButton(window, "Test Again");
    finishProbe(Result::working());
    EXPECT_TRUE(step->isDone());
    EXPECT_EQ(findLabel(window, SetupView::silentMessage), nullptr);
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
    EXPECT_TRUE(findButton(window, "Test Again")->isEnabled());
}

// Closed and opened again, the window starts over: the last test's result is gone.
TEST_F(SetupViewTest, OpenedAgainAfterAClosingItShowsNoEarlierTestResult) {
    QWidget& window = open();
    clickButton(window, "Test");
    finishProbe(Result::silent());
    ASSERT_NE(findButton(window, "Test Again"), nullptr);
    ASSERT_NE(findLabel(window, SetupView::silentMessage), nullptr);
    window.close();
    QCoreApplication::processEvents();
    open();
    EXPECT_EQ(&window, scenes.window("setup")) << "the same window, with a new view";
    EXPECT_NE(findButton(window, "Test"), nullptr);
    EXPECT_EQ(findButton(window, "Test Again"), nullptr);
    EXPECT_EQ(findLabel(window, SetupView::silentMessage), nullptr);
    EXPECT_EQ(window.findChildren<SetupView*>().size(), 1);
}

TEST_F(SetupViewTest, TheFolderControlsMoveTheRecordingsFolderAndTheRowShowsItUnderHome) {
    ScopedEnvironment home("HOME", harness.folder.path().string());
    harness.preferences->remove(storage::RecordingStore::recordingsFolderKey);
    state.library().setRecordingsFolder(std::nullopt);
    QWidget& window = open();
    EXPECT_EQ(findButton(window, "Use Default"), nullptr);
    ASSERT_NE(findButton(window, "Change…"), nullptr);

    const fs::path calls = harness.folder.path() / "Calls";
    fs::create_directories(calls);
    answer = calls;
    clickButton(window, "Change…");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].startIn, (storage::RecordingStore::defaultRoot() / "Recordings").parent_path());
    EXPECT_EQ(asked[0].acceptLabel, "Choose");
    EXPECT_EQ(asked[0].message, "New recordings will be saved in this folder. Existing ones stay where they are.");
    EXPECT_EQ(harness.preferences->string(storage::RecordingStore::recordingsFolderKey), calls.string());
    ASSERT_NE(findButton(window, "Use Default"), nullptr);
    EXPECT_NE(findLabel(window, "~/Calls"), nullptr);
    const auto buttons = findButton(window, "Use Default")->parentWidget()->findChildren<QPushButton*>();
    EXPECT_EQ(buttons.at(0)->text(), "Use Default");  // before "Change…"

    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::recording; }));
    EXPECT_FALSE(findButton(window, "Change…")->isEnabled());
    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == Kind::idle; }));
    clickButton(window, "Use Default");
    EXPECT_FALSE(harness.preferences->contains(storage::RecordingStore::recordingsFolderKey));
    EXPECT_EQ(findButton(window, "Use Default"), nullptr);

    answer.reset();  // cancelled: nothing changes
    clickButton(window, "Change…");
    EXPECT_FALSE(harness.preferences->contains(storage::RecordingStore::recordingsFolderKey));
}

TEST_F(SetupViewTest, TurningMuteOffHidesItsShortcut) {
    QWidget& window = open();
    auto* mute = checkBox(window, "Microphone mute");
    ASSERT_TRUE(mute->isChecked());
    EXPECT_EQ(window.findChildren<ShortcutRecorder*>().at(1)->isVisible(), true);
    test_support::widgets::click(*mute);
    EXPECT_FALSE(state.micMute().isEnabled());
    EXPECT_FALSE(window.findChildren<ShortcutRecorder*>().at(1)->isVisible());
}

TEST(ShortcutRecorder, TypedCombinationsAreStoredAndAKeyAloneIsRefused) {
    StateHarness harness;
    auto& shortcuts = harness.shortcuts;
    ShortcutRecorder recorder(shortcuts, hotkey::ShortcutName::toggleRecording());
    recorder.show();
    EXPECT_EQ(recorder.editor()->keySequence(),
              QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::Key_R));
    QTest::keyClick(recorder.editor(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    emit recorder.editor()->editingFinished();
    ASSERT_TRUE(shortcuts.shortcut(hotkey::ShortcutName::toggleRecording()).has_value());
    EXPECT_EQ(shortcuts.shortcut(hotkey::ShortcutName::toggleRecording())->description(), "Ctrl+Shift+K");

    recorder.editor()->clear();
    QTest::keyClick(recorder.editor(), Qt::Key_K);
    emit recorder.editor()->editingFinished();
    EXPECT_EQ(shortcuts.shortcut(hotkey::ShortcutName::toggleRecording())->description(), "Ctrl+Shift+K");
    EXPECT_EQ(recorder.editor()->keySequence().toString(QKeySequence::PortableText), "Ctrl+Shift+K");

    QToolButton* remove = nullptr;
    for (auto* button : recorder.findChildren<QToolButton*>()) {
        if (button->accessibleName() == "Remove Shortcut") remove = button;
    }
    ASSERT_NE(remove, nullptr);
    test_support::widgets::click(*remove);
    EXPECT_EQ(shortcuts.shortcut(hotkey::ShortcutName::toggleRecording()), std::nullopt);

    const std::pair<QKeyCombination, const char*> keys[] = {
        {Qt::ControlModifier | Qt::AltModifier | Qt::Key_F5, "Ctrl+Alt+F5"},
        {Qt::MetaModifier | Qt::Key_Space, "Super+space"},
        {Qt::AltModifier | Qt::Key_5, "Alt+5"},
    };
    for (const auto& [combination, description] : keys) {
        const auto shortcut = shortcutFromKeys(combination);
        ASSERT_TRUE(shortcut.has_value()) << description;
        EXPECT_EQ(shortcut->description(), description);
        EXPECT_EQ(keysOf(*shortcut), QKeySequence(combination)) << description;
    }
    EXPECT_EQ(shortcutFromKeys(QKeyCombination(Qt::Key_A)), std::nullopt);
}

// The field spells a combination as the tray panel's hint does: Ctrl, Shift, Alt, Super.
TEST(ShortcutRecorder, TheFieldSpellsTheKeysAsTheDesktopDoes) {
    StateHarness harness;
    auto& shortcuts = harness.shortcuts;
    ShortcutRecorder recorder(shortcuts, hotkey::ShortcutName::toggleRecording());
    recorder.show();
    auto* field = recorder.editor()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Ctrl+Alt+Super+R");
    EXPECT_EQ(field->text(), QString::fromStdString(shortcuts.shortcut(hotkey::ShortcutName::toggleRecording())->description()));

    recorder.editor()->clear();
    QTest::keyClick(recorder.editor(), Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_TRUE(field->text().startsWith("Shift+Super+K")) << field->text().toStdString();
    emit recorder.editor()->editingFinished();
    EXPECT_EQ(field->text(), "Shift+Super+K");

    const std::pair<QKeySequence, const char*> cases[] = {
        {QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::Key_M), "Ctrl+Alt+Super+M"},
        {QKeySequence(Qt::MetaModifier | Qt::Key_Space), "Super+space"},
        {QKeySequence(Qt::Key_F5), "F5"},
    };
    for (const auto& [keys, text] : cases) EXPECT_EQ(shortcutText(keys), text);
}

// Tab walks the window as it is seen: the step buttons, which the rows get after the
// window is built, come between their rows, not after Done.
TEST_F(SetupViewTest, TabFollowsTheOrderOnScreen) {
    micStatus = SetupView::MicStatus::denied;  // the microphone row gets its button
    QWidget& window = open();
    std::vector<QWidget*> visited;
    QWidget* start = window.findChild<SetupView*>();
    ASSERT_NE(start, nullptr);
    for (QWidget* widget = start->nextInFocusChain(); widget != start && visited.size() < 100;
         widget = widget->nextInFocusChain()) {
        // A widget with a focus proxy hands Tab on to the proxy, which is listed itself.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr && widget->isVisibleTo(start) &&
            start->isAncestorOf(widget)) {
            visited.push_back(widget);
        }
    }
    ASSERT_GE(visited.size(), 5u);
    EXPECT_NE(std::find(visited.begin(), visited.end(), findButton(window, "Open Sound Settings")), visited.end());
    for (std::size_t i = 1; i < visited.size(); ++i) {
        const QRect before(visited[i - 1]->mapTo(start, QPoint(0, 0)), visited[i - 1]->size());
        const QRect after(visited[i]->mapTo(start, QPoint(0, 0)), visited[i]->size());
        const bool sameRow = after.center().y() >= before.top() && after.center().y() <= before.bottom();
        EXPECT_TRUE(sameRow ? after.left() > before.left() : after.top() > before.top())
            << i << ": " << visited[i - 1]->metaObject()->className() << " at " << before.top() << " then "
            << visited[i]->metaObject()->className() << " at " << after.top();
    }
    EXPECT_EQ(visited.back(), findButton(window, "Done"));
}

// Where the screen has room the window opens showing the whole form, with nothing to
// scroll, and grows with it when the test's message comes.
TEST_F(SetupViewTest, TheWindowShowsTheWholeFormAndGrowsWithIt) {
    QWidget& window = open();
    const auto wholeInView = [&] {
        for (auto* bar : window.findChildren<QScrollBar*>()) {
            if (bar->isVisible()) return false;
        }
        for (QWidget* last : std::initializer_list<QWidget*>{
                 checkBox(window, "I agree to the Terms of Use and Privacy Policy"), findButton(window, "Done")}) {
            if (!QRect(QPoint(0, 0), window.size()).contains(QRect(last->mapTo(&window, QPoint(0, 0)), last->size())))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(wholeInView());
    EXPECT_EQ(window.findChild<SetupView*>()->width(), 520);
    const int before = window.height();
    clickButton(window, "Test");
    finishProbe(Result::silent());
    QCoreApplication::processEvents();
    EXPECT_GT(window.height(), before);
    EXPECT_TRUE(wholeInView());
}

}  // namespace
}  // namespace quorvane::ui
