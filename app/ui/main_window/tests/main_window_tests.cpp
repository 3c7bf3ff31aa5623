#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolBar>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <future>

#include "app/library/tests/library_fixture.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/transcript.hpp"
#include "app/app/tests/app_state_test_support.hpp"
#include "app/ui/main_window/index_progress_line.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/main_window/main_window.hpp"
#include "app/ui/main_window/record_button.hpp"
#include "app/ui/main_window/sidebar.hpp"
#include "app/ui/people/people_lists.hpp"
#include "app/ui/people/person_pane.hpp"
#include "app/ui/recordings/multiple_recordings_pane.hpp"
#include "app/ui/recordings/recordings_list.hpp"
#include "app/ui/transcript/recording_pane.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using app::MainSection;
using app::state_testing::ScopedEnvironment;
using app::state_testing::StateHarness;
using storage::RecordingMeta;
using namespace test_support::widgets;
using namespace std::chrono_literals;
using Ids = std::set<platform::Uuid>;

using library::testing_support::id;

bool settle(const std::function<bool()>& done) { return test_support::qt::processEventsUntil(done, 20s); }

// The application state over private folders (its library with a database)
// and the main window over it, shown.
struct Window {
    // `preferences`: a store of the test's own in place of the harness's.
    // `amend`: changes each recording's meta.json before it is written.
    explicit Window(std::vector<std::pair<int, std::optional<std::string>>> recordings = {},
                    std::shared_ptr<platform::Preferences> preferences = nullptr,
                    std::function<void(RecordingMeta&)> amend = {})
        : amend(std::move(amend)) {
        if (preferences) {
            harness.preferences = std::move(preferences);
            harness.preferences->set(storage::RecordingStore::recordingsFolderKey, harness.recordings().string());
        }
        for (const auto& [number, group] : recordings) add(number, group);
        state = std::make_unique<app::AppState>(harness.environment());
        window = std::make_unique<MainWindow>(*state, MainWindow::Options{harness.clock, {}});
        window->resize(1080, 640);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(settle([&] { return state->library().indexVersion() >= 1; }));
        QCoreApplication::processEvents();
    }
    ~Window() {
        window.reset();
        state.reset();
    }
    void add(int number, const std::optional<std::string>& group) const {
        RecordingMeta meta;
        meta.id = id(number);
        meta.title = "Call " + std::to_string(number);
        meta.startedAt = *platform::parseIso8601("2026-03-01T09:00:00Z") + std::chrono::hours(number);
        meta.status = RecordingMeta::Status::done;
        meta.group = group;
        if (amend) amend(meta);
        const auto folder = harness.recordings() / ("call-" + std::to_string(number));
        std::filesystem::create_directories(folder);
        meta.write(folder);
    }
    Sidebar& sidebar() { return window->sidebar(); }
    QMenu* rightClick(const MainSection& row) {
        const QPoint at = sidebar().rowRect(row).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, sidebar().viewport()->mapToGlobal(at));
        QApplication::sendEvent(sidebar().viewport(), &event);
        return window->sidebarMenu();
    }
    static void choose(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
                return;
            }
        }
        FAIL() << "no menu item " << text.toStdString();
    }
    // Answers the group prompt: types the name and clicks the button.
    std::unique_ptr<DialogAnswerer> answerPrompt(const QString& title, const QString& name, const QString& button) {
        return std::make_unique<DialogAnswerer>([=, this](QWidget& dialog) {
            if (dialog.windowTitle() != title) return false;
            auto* field = dialog.findChild<QLineEdit*>();
            if (!field) return false;
            promptText = visibleTexts(dialog);
            field->selectAll();
            if (!name.isEmpty()) type(*field, name);
            return clickButton(dialog, button);
        });
    }
    std::optional<std::string> groupOf(int number) const {
        for (const auto& entry : state->library().entries())
            if (entry.meta.id == id(number)) return entry.meta.group;
        return std::nullopt;
    }

    std::function<void(RecordingMeta&)> amend;
    StateHarness harness;
    std::unique_ptr<app::AppState> state;
    std::unique_ptr<MainWindow> window;
    QStringList promptText;
    // The library's database, launch recovery and the rest run as in the program.
    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
};

TEST(MainWindow, NewGroupFromTheRecordingsRowAddsTheGroupRow) {
    Window window({{1, std::nullopt}});
    EXPECT_EQ(window.sidebar().rowTitles(), (QStringList{"Recordings", "People"}));
    saveGrab(*window.window, "main-window");
    QMenu* menu = window.rightClick(MainSection::recordings());
    ASSERT_NE(menu, nullptr);
    auto answer = window.answerPrompt("New Group", "Work", "Create");
    Window::choose(*menu, QStringLiteral("New Group\u2026"));
    ASSERT_TRUE(settle([&] { return answer->answered() == 1; }));
    ASSERT_TRUE(settle([&] { return window.sidebar().rowTitles().contains("Work"); }));
    EXPECT_EQ(window.sidebar().rowTitles(), (QStringList{"Recordings", "Work", "No Group", "People"}));
    EXPECT_EQ(window.sidebar().badge(MainSection::ungrouped()), 1);
    EXPECT_EQ(window.state->mainSection(), MainSection::recordings());
}

TEST(MainWindow, NewGroupsAreTrimmedAddedLastAndAnExistingNameTakesTheRecordings) {
    Window window({{1, std::nullopt}, {2, "Alpha"}});
    {
        auto answer = window.answerPrompt("New Group", "  Work  ", "Create");
        Window::choose(*window.rightClick(MainSection::recordings()), QStringLiteral("New Group\u2026"));
        ASSERT_TRUE(settle([&] { return answer->answered() == 1; }));
    }
    EXPECT_EQ(window.state->library().groups(), (std::vector<std::string>{"Alpha", "Work"}));
    // From the list's group menu, for recording 1: "work" is Work.
    window.window->recordings().setSelection({id(1)});
    auto& list = window.window->recordingsList();
    const QPoint at = list.view().visualRect(list.model().index(list.model().row(id(1)))).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.view().viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.view().viewport(), &event);
    ASSERT_NE(list.contextMenu(), nullptr);
    QMenu* groups = nullptr;
    for (QAction* action : list.contextMenu()->actions())
        if (action->text() == "Move to Group") groups = action->menu();
    ASSERT_NE(groups, nullptr);
    QAction* newGroup = nullptr;
    for (QAction* action : groups->actions())
        if (action->text() == QStringLiteral("New Group\u2026")) newGroup = action;
    ASSERT_NE(newGroup, nullptr);
    // Chosen from the submenu: the menus close, then the item acts.
    list.contextMenu()->close();
    auto answer = window.answerPrompt("New Group", "work", "Create");
    newGroup->trigger();
    ASSERT_TRUE(settle([&] { return answer->answered() == 1; }));
    EXPECT_EQ(window.state->library().groups(), (std::vector<std::string>{"Alpha", "Work"}));
    EXPECT_EQ(window.groupOf(1), "Work");

    answer.reset();
    auto blank = window.answerPrompt("New Group", "", "Create");
    Window::choose(*window.rightClick(MainSection::recordings()), QStringLiteral("New Group\u2026"));
    ASSERT_TRUE(settle([&] { return blank->answered() == 1; }));
    EXPECT_EQ(window.state->library().groups().size(), 2u);
}

TEST(MainWindow, RenamingTheSelectedGroupOntoAnotherMergesAndKeepsItSelected) {
    Window window({{1, "Clients"}, {2, "Team"}});
    window.state->setMainSection(MainSection::group("Clients"));
    auto answer = window.answerPrompt("Rename Group", "team", "Rename");
    Window::choose(*window.rightClick(MainSection::group("Clients")), QStringLiteral("Rename\u2026"));
    ASSERT_TRUE(settle([&] { return answer->answered() == 1; }));
    EXPECT_TRUE(window.promptText.contains("Use another group's name to merge the two.")) << window.promptText.join("|").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.state->library().groups(), std::vector<std::string>{"Team"});
    EXPECT_EQ(window.state->mainSection(), MainSection::group("Team"));
    EXPECT_EQ(window.groupOf(1), "Team");
    EXPECT_EQ(window.sidebar().badge(MainSection::group("Team")), 2);
}

TEST(MainWindow, DeletingTheSelectedGroupFallsBackToRecordings) {
    Window window({{1, "WORK"}, {2, "Work"}});
    ASSERT_EQ(window.state->library().groups().size(), 1u);
    const auto work = window.state->library().groups()[0];
    window.state->setMainSection(MainSection::group(work));
    EXPECT_EQ(window.sidebar().badge(MainSection::group(work)), 2);  // either spelling counts
    QString message;
    DialogAnswerer answer([&](QWidget& dialog) {
        if (!findLabel(dialog, QStringLiteral("Delete the group \u201C") + QString::fromStdString(work) +
                                   QStringLiteral("\u201D?")))
            return false;
        message = static_cast<QMessageBox&>(dialog).informativeText();
        return clickButton(dialog, QStringLiteral("Delete Group"));
    });
    Window::choose(*window.rightClick(MainSection::group(work)), QStringLiteral("Delete Group\u2026"));
    ASSERT_TRUE(settle([&] { return answer.answered() == 1; }));
    ASSERT_TRUE(settle([&] { return window.state->mainSection() == MainSection::recordings(); }));
    EXPECT_EQ(message, "Its calls stay in Recordings, without a group.");
    EXPECT_EQ(window.groupOf(1), std::nullopt);
    EXPECT_EQ(window.sidebar().rowTitles(), (QStringList{"Recordings", "People"}));
}

TEST(MainWindow, DroppingAListRowOnAGroupPutsTheRecordingInIt) {
    Window window({{1, std::nullopt}, {2, "Work"}});
    auto& list = window.window->recordingsList();
    std::unique_ptr<QMimeData> dragged(list.model().mimeData({list.model().index(list.model().row(id(1)))}));
    const QPoint work = window.sidebar().rowRect(MainSection::group("Work")).center();
    EXPECT_EQ(drop(*window.sidebar().viewport(), *dragged, work), Qt::CopyAction);
    EXPECT_EQ(window.groupOf(1), "Work");
    EXPECT_EQ(window.sidebar().dropTarget(), std::nullopt);

    QMimeData hello;
    hello.setText("hello");
    const QPoint none = window.sidebar().rowRect(MainSection::ungrouped()).center();
    EXPECT_EQ(drop(*window.sidebar().viewport(), hello, none), Qt::IgnoreAction);
    EXPECT_EQ(window.groupOf(1), "Work");

    QMimeData mixed;
    mixed.setText(QString::fromStdString(id(1).toString() + "\nhello\r\n" + id(2).toString() + "\n" +
                                         QString::fromStdString(id(2).toString()).toLower().toStdString()));
    EXPECT_EQ(drop(*window.sidebar().viewport(), mixed, window.sidebar().rowRect(MainSection::ungrouped()).center()),
              Qt::CopyAction);
    EXPECT_EQ(window.groupOf(1), std::nullopt);
    EXPECT_EQ(window.groupOf(2), std::nullopt);
}

TEST(MainWindow, ADragFromOneGroupStraightOntoAnotherOutlinesOnlyTheSecond) {
    Window window({{1, "A"}, {2, "B"}});
    QMimeData data;
    data.setText(QString::fromStdString(id(1).toString()));
    EXPECT_TRUE(dragOver(*window.sidebar().viewport(), data, window.sidebar().rowRect(MainSection::group("A")).center()));
    EXPECT_EQ(window.sidebar().dropTarget(), MainSection::group("A"));
    EXPECT_TRUE(dragOver(*window.sidebar().viewport(), data, window.sidebar().rowRect(MainSection::group("B")).center()));
    EXPECT_EQ(window.sidebar().dropTarget(), MainSection::group("B"));
    saveGrab(window.sidebar(), "sidebar-drop-outline");
    dragLeave(*window.sidebar().viewport());
    EXPECT_EQ(window.sidebar().dropTarget(), std::nullopt);
    // Rows that take no drops refuse it.
    EXPECT_FALSE(dragOver(*window.sidebar().viewport(), data, window.sidebar().rowRect(MainSection::people()).center()));
}

struct DroppedCase {
    QString text;
    std::size_t ids;
};

class DroppedIds : public testing::TestWithParam<DroppedCase> {};

TEST_P(DroppedIds, ParseEachLineOnce) { EXPECT_EQ(Sidebar::droppedIds(GetParam().text).size(), GetParam().ids); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedIds,
    testing::Values(DroppedCase{"hello", 0}, DroppedCase{"", 0},
                    DroppedCase{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\ne621e1f8-c36c-495a-93fc-0c247a3e6e5f", 1},
                    DroppedCase{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\r\nhello\n00000000-0000-0000-0000-000000000002", 2},
                    DroppedCase{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F trailing", 0}));

TEST(MainWindow, OpeningACallClearsTheSearchSelectsItAloneAndGoesToRecordings) {
    Window window({{1, "Work"}, {2, std::nullopt}});
    window.state->setMainSection(MainSection::people());
    window.window->recordings().setQuery("budget");
    window.window->open(id(2), id(20), std::nullopt);
    EXPECT_EQ(window.window->recordings().query(), "");
    EXPECT_EQ(window.window->recordings().selection(), Ids{id(2)});
    ASSERT_TRUE(window.window->recordings().focus());
    const auto first = *window.window->recordings().focus();
    EXPECT_EQ(first.startSec, 0.0);
    EXPECT_EQ(window.state->mainSection(), MainSection::recordings());
    EXPECT_EQ(window.window->content(), &window.window->recordingsList());
    window.window->open(id(2), id(20), std::nullopt);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.window->recordings().focus());
    EXPECT_NE(window.window->recordings().focus()->token, first.token);
}

TEST(MainWindow, TheSearchFieldSitsInTheToolbarWhileRecordingsAreListed) {
    Window window({{1, std::nullopt}});
    auto& field = window.window->recordingsList().searchField();
    ASSERT_NE(field.parentWidget(), nullptr);
    EXPECT_NE(qobject_cast<QToolBar*>(field.parentWidget()->parentWidget()), nullptr);
    EXPECT_TRUE(field.isVisibleTo(window.window.get()));
    window.state->setMainSection(MainSection::people());
    QCoreApplication::processEvents();
    EXPECT_FALSE(field.isVisibleTo(window.window.get()));
    window.state->setMainSection(MainSection::recordings());
    QCoreApplication::processEvents();
    EXPECT_TRUE(field.isVisibleTo(window.window.get()));
}

TEST(MainWindow, TwoSelectedRecordingsShowTheMultipleSelectionPane) {
    Window window({{1, std::nullopt}, {2, std::nullopt}});
    window.window->recordings().setSelection({id(1), id(2)});
    QCoreApplication::processEvents();
    EXPECT_NE(dynamic_cast<MultipleRecordingsPane*>(window.window->detail()), nullptr);
    window.window->recordings().setSelection({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(visibleTexts(*window.window->detail()).contains("Select a Recording"));
    auto& list = window.window->recordingsList();
    QTest::mouseClick(list.view().viewport(), Qt::LeftButton, {},
                      list.view().visualRect(list.model().index(list.model().row(id(2)))).center());
    QCoreApplication::processEvents();
    auto* pane = dynamic_cast<RecordingPane*>(window.window->detail());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->detail(), nullptr);
    EXPECT_EQ(pane->detail()->entry().meta.id, id(2));
}

TEST(MainWindow, ToConfirmShowsWhileSuggestionsWaitAndLeavesForPeopleWhenTheyRunOut) {
    // meta.json lists the transcript, or a sync still running from the window's opening
    // drops it as one no recording has.
    Window window({{1, std::nullopt}}, nullptr, [](RecordingMeta& meta) {
        RecordingMeta::TranscriptRef transcript;
        transcript.id = id(50);
        transcript.engine = "w";
        transcript.createdAt = *platform::parseIso8601("2026-03-01T10:00:00Z");
        transcript.status = RecordingMeta::TranscriptRef::Status::failed;
        meta.transcripts = std::vector{transcript};
    });
    const auto& database = *window.state->library().database();
    database.queue.write([](library::Database& db) {
        db.execute("INSERT INTO transcript (id, recordingId, engine, createdAt, status) VALUES (?, ?, 'w', "
                   "'2026-03-01 10:00:00.000', 'done') ON CONFLICT (id) DO UPDATE SET status = 'done'",
                   id(50).toString(), id(1).toString());
        db.execute("INSERT INTO participant (transcriptId, number, speechSec, suggestion, similarity) "
                   "VALUES (?, 1, 5, 'Ann', 0.9)",
                   id(50).toString());
    });
    window.state->library().increaseIndexVersion();
    ASSERT_TRUE(settle([&] { return window.sidebar().rowTitles().contains("To Confirm"); }));
    EXPECT_EQ(window.sidebar().badge(MainSection::pending()), 1);
    click(*window.sidebar().viewport(), window.sidebar().rowRect(MainSection::pending()).center());
    EXPECT_EQ(window.state->mainSection(), MainSection::pending());
    EXPECT_NE(dynamic_cast<PendingList*>(window.window->content()), nullptr);

    database.queue.write([](library::Database& db) { db.execute("DELETE FROM participant"); });
    window.state->library().increaseIndexVersion();
    ASSERT_TRUE(settle([&] { return window.state->mainSection() == MainSection::people(); }));
    EXPECT_FALSE(window.sidebar().rowTitles().contains("To Confirm"));
    EXPECT_NE(dynamic_cast<PersonPane*>(window.window->detail()), nullptr);
}

TEST(MainWindow, CollapsingTheGroupsIsRememberedInThePreferences) {
    Window window({{1, "Work"}});
    EXPECT_EQ(window.sidebar().rowTitles(), (QStringList{"Recordings", "Work", "People"}));
    const QModelIndex recordings = window.sidebar().indexAt(window.sidebar().rowRect(MainSection::recordings()).center());
    window.sidebar().collapse(recordings);
    EXPECT_EQ(window.harness.preferences->boolean(MainWindow::groupsExpandedKey), false);
    window.add(2, "Team");
    window.state->library().reload();  // the rows are rebuilt, still collapsed
    ASSERT_TRUE(settle([&] { return window.state->library().groups().size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.sidebar().rowTitles(), (QStringList{"Recordings", "People"}));
    window.sidebar().expand(window.sidebar().indexAt(window.sidebar().rowRect(MainSection::recordings()).center()));
    EXPECT_EQ(window.harness.preferences->boolean(MainWindow::groupsExpandedKey), true);
}

// The preferences' disk made read-only while the program runs: a choice made in the main window
// says, in the main window, that it holds for this run only, once for the same reason.
TEST(MainWindow, AChoiceThatCannotBeStoredSaysWhyOnceHere) {
    test_support::SmallTmpfs disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    Window window({{1, "Work"}}, std::make_shared<platform::Preferences>(disk.path() / "preferences.json"));
    window.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window.get()));
    ASSERT_TRUE(disk.makeReadOnly());
    const auto recordingsRow = [&] {
        return window.sidebar().indexAt(window.sidebar().rowRect(MainSection::recordings()).center());
    };
    window.sidebar().collapse(recordingsRow());
    const QString title = PreferenceSignals::unstoredTitle();
    ASSERT_TRUE(settle([&] { return test_support::widgets::topLevel(title) != nullptr; }));
    QWidget* alert = test_support::widgets::topLevel(title);
    EXPECT_EQ(alert->parentWidget(), window.window.get()) << "told where it was asked for";
    const auto why = window.harness.preferences->lastWriteError();
    ASSERT_TRUE(why);
    EXPECT_TRUE(test_support::widgets::visibleTexts(*alert).contains(PreferenceSignals::unstoredText(*why)))
        << test_support::widgets::visibleTexts(*alert).join("|").toStdString();
    EXPECT_EQ(window.harness.preferences->boolean(MainWindow::groupsExpandedKey), false) << "for this run";
    ASSERT_TRUE(test_support::widgets::clickButton(*alert, "OK"));
    ASSERT_TRUE(settle([&] { return test_support::widgets::topLevel(title) == nullptr; }));

    window.sidebar().expand(recordingsRow());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(test_support::widgets::topLevel(title), nullptr) << "the same reason, told once";
    window.window.reset();
    window.state.reset();
    disk.unmount();
}

TEST(MainWindow, ClickingEmptySidebarSpaceKeepsTheSection) {
    Window window;
    window.state->setMainSection(MainSection::people());
    click(*window.sidebar().viewport(), QPoint(20, window.sidebar().viewport()->height() - 10));
    EXPECT_EQ(window.state->mainSection(), MainSection::people());
}

TEST(RecordButton, StartsARecordingAndThenShowsItsClock) {
    Window window;
    auto& button = window.window->recordButton();
    EXPECT_EQ(button.text(), "Record");
    EXPECT_EQ(button.symbol(), "record.circle");
    EXPECT_EQ(button.toolTip(), "Start recording the call. Let everyone know they're being recorded.");
    EXPECT_TRUE(button.isEnabled());
    click(button);
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::recording; }));
    EXPECT_EQ(button.text(), "0:00");
    EXPECT_EQ(button.symbol(), "stop.fill");
    EXPECT_EQ(button.toolTip(), "Stop recording");
    window.harness.clock->advance(42s);
    EXPECT_EQ(button.text(), "0:42");
    click(button);
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::idle; }));
    EXPECT_EQ(button.text(), "Record");
}

// The clock counts the recording's own time: the system's date set back or forward while it runs
// (by hand, by a time sync) does not move it.
TEST(RecordButton, ItsClockStaysWithTheRecordingWhenTheDateIsSet) {
    for (const auto jump : {-1h, 1h}) {
        Window window;
        auto& button = window.window->recordButton();
        click(button);
        ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::recording; }));
        window.harness.clock->advance(3s);
        window.harness.clock->jump(jump);
        window.harness.clock->advance(1s);
        EXPECT_EQ(button.text(), "0:04") << jump.count();
        click(button);
        ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::idle; }));
    }
}

// A double click is one click: the recording that its first click started goes on, also when
// it was running by the time the second click came.
TEST(RecordButton, ADoubleClickStartsOneRecordingAndStopsNothing) {
    Window window;
    auto& button = window.window->recordButton();
    click(button);
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::recording; }));
    test_support::widgets::secondClickOfDoubleClick(button);
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
    EXPECT_EQ(window.state->phase().kind(), app::AppState::Phase::Kind::recording);
    EXPECT_EQ(window.harness.script->starts, 1);
    EXPECT_EQ(window.harness.script->stops, 0);
    click(button);  // a single click still stops it
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::idle; }));
}

TEST(RecordButton, WaitsDisabledWhileTheCaptureStartsAndWhileItSaves) {
    Window window;
    std::promise<void> started;
    std::promise<void> stopped;
    std::shared_future<void> startGate = started.get_future().share();
    std::shared_future<void> stopGate = stopped.get_future().share();
    window.harness.script->onStart = [startGate](const std::filesystem::path&) { startGate.wait(); };
    window.harness.script->onStop = [stopGate](const std::filesystem::path&) { stopGate.wait(); };
    auto& button = window.window->recordButton();

    click(button);
    ASSERT_TRUE(settle([&] { return window.harness.script->starts == 1; }));
    EXPECT_EQ(button.text(), "Starting\u2026");
    EXPECT_EQ(button.symbol(), "hourglass");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), RecordButton::startHelp);
    click(button);  // disabled: nothing happens
    started.set_value();
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::recording; }));

    click(button);
    ASSERT_TRUE(settle([&] { return window.harness.script->stops == 1; }));
    EXPECT_EQ(button.text(), "Saving\u2026");
    EXPECT_FALSE(button.isEnabled());
    stopped.set_value();
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::idle; }));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(window.harness.script->starts, 1);
}

// Ctrl+F goes to the search field, from the people too.
TEST(MainWindow, ControlFGoesToTheSearchFromAnySection) {
    Window window;
    window.state->setMainSection(MainSection::people());
    window.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window.get()));
    window.window->recordingsList().searchField().setText("budget");
    QTest::keyClick(window.window.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(settle([&] { return window.window->recordingsList().searchField().hasFocus(); }));
    EXPECT_EQ(window.state->mainSection(), MainSection::recordings());
    EXPECT_EQ(window.window->recordingsList().searchField().selectedText(), "budget") << "typing replaces the query";
}

// A start that fails is answered in the window it was asked from, not only in the tray.
TEST(RecordButton, AFailedStartSaysWhyUnderTheToolbar) {
    Window window;
    auto* problem = window.window->findChild<QLabel*>(QStringLiteral("recordingProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->isVisible());
    std::filesystem::create_directories(window.harness.recordings());
    test_support::SmallTmpfs disk(64 * 1024, window.harness.recordings());
    if (!disk.makeReadOnly()) GTEST_SKIP() << "no read-only tmpfs can be mounted here (root is needed)";

    click(window.window->recordButton());
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::error; }));
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text().toStdString(), window.state->phase().message());
    EXPECT_TRUE(problem->text().startsWith("Couldn't start recording: couldn't create folder ")) << problem->text().toStdString();
    EXPECT_TRUE(problem->text().endsWith(": Read-only file system")) << problem->text().toStdString();

    // The next start that gets going takes the line away.
    window.harness.script->onStart = [](const std::filesystem::path&) {};
    disk.unmount();
    click(window.window->recordButton());
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::recording; }));
    EXPECT_FALSE(problem->isVisible());
}

// Audio a recording missed between its files is told under the toolbar while it runs and after Stop.
TEST(RecordButton, MissingAudioShowsUnderTheToolbarWhileRecordingAndAfter) {
    Window window;
    auto* problem = window.window->findChild<QLabel*>(QStringLiteral("recordingProblem"));
    ASSERT_NE(problem, nullptr);
    click(window.window->recordButton());
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::recording; }));
    EXPECT_FALSE(problem->isVisible());
    window.harness.script->snapshot.mic = {44100, 2, {"mic.caf", "mic-002.caf"},
                                           std::vector<RecordingMeta::Segment>{{"mic.caf", 0, 2, 44100, 2},
                                                                               {"mic-002.caf", 4, 2, 44100, 2}}};
    window.harness.clock->advance(app::AppState::checkpointInterval);
    ASSERT_TRUE(settle([&] { return problem->isVisible(); }));
    const QString told = QStringLiteral("2 seconds of your microphone") +
                         QString::fromUtf8(app::AppState::missingAudioEndText.data(),
                                           static_cast<qsizetype>(app::AppState::missingAudioEndText.size()));
    EXPECT_EQ(problem->text(), told);
    EXPECT_EQ(window.state->phase().kind(), app::AppState::Phase::Kind::recording) << "the call goes on";

    window.harness.script->finished = window.harness.script->snapshot;
    window.harness.script->finished.durationSec = 6;
    click(window.window->recordButton());
    ASSERT_TRUE(settle([&] { return window.state->phase().kind() == app::AppState::Phase::Kind::idle; }));
    EXPECT_EQ(problem->text(), told);
    EXPECT_TRUE(problem->isVisible());
}

// Each way of changing groups, on a recordings disk made read-only while the program runs (a real
// read-only mount, which root cannot write past either): the user is told why, naming the file.
struct UnwritableGroupCase {
    std::string name;
    std::function<void(Window&)> act;
    QString alert;
    std::string file;  // under the recordings folder
};

// An item of the list's context menu for one recording, or of its "Move to Group" submenu.
QAction* listMenuItem(Window& window, int number, const QString& text) {
    window.window->recordings().setSelection({id(number)});
    auto& list = window.window->recordingsList();
    const QPoint at = list.view().visualRect(list.model().index(list.model().row(id(number)))).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.view().viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.view().viewport(), &event);
    if (!list.contextMenu()) return nullptr;
    QAction* found = nullptr;
    for (QAction* action : list.contextMenu()->actions()) {
        if (action->text() != "Move to Group") continue;
        for (QAction* item : action->menu()->actions())
            if (item->text() == text) found = item;
    }
    list.contextMenu()->close();
    return found;
}

void PrintTo(const UnwritableGroupCase& change, std::ostream* out) { *out << change.name; }

class UnwritableGroups : public testing::TestWithParam<UnwritableGroupCase> {};

TEST_P(UnwritableGroups, SayWhyNothingChanged) {
    Window window;
    std::filesystem::create_directories(window.harness.recordings());
    test_support::SmallTmpfs disk(1024 * 1024, window.harness.recordings());
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    window.add(1, "Work");
    window.add(2, std::nullopt);
    window.state->library().reload();
    ASSERT_TRUE(settle([&] { return window.sidebar().rowTitles().contains("Work") &&
                                    window.state->library().entries().size() == 2; }));
    ASSERT_TRUE(disk.makeReadOnly());

    GetParam().act(window);
    ASSERT_TRUE(settle([&] { return topLevel(GetParam().alert) != nullptr; })) << GetParam().name;
    const auto expected = "couldn't write " + (window.harness.recordings() / GetParam().file).string() +
                          ": Read-only file system";
    EXPECT_TRUE(visibleTexts(*topLevel(GetParam().alert)).contains(QString::fromStdString(expected)))
        << visibleTexts(*topLevel(GetParam().alert)).join("|").toStdString();
    EXPECT_EQ(window.groupOf(1), "Work");
    EXPECT_EQ(window.groupOf(2), std::nullopt);
    EXPECT_EQ(window.state->library().groups(), std::vector<std::string>{"Work"});
    ASSERT_TRUE(clickButton(*topLevel(GetParam().alert), "OK"));
    window.window.reset();
    window.state.reset();
    disk.unmount();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UnwritableGroups,
    testing::Values(
        UnwritableGroupCase{"MoveToGroup",
                            [](Window& window) {
                                QAction* item = listMenuItem(window, 2, "Work");
                                ASSERT_NE(item, nullptr);
                                item->trigger();
                            },
                            "Couldn't Move to Group", "call-2/meta.json"},
        UnwritableGroupCase{"RemoveFromGroup",
                            [](Window& window) {
                                QAction* item = listMenuItem(window, 1, "Remove from Group");
                                ASSERT_NE(item, nullptr);
                                item->trigger();
                            },
                            "Couldn't Move to Group", "call-1/meta.json"},
        UnwritableGroupCase{"DropOnGroup",
                            [](Window& window) {
                                auto& list = window.window->recordingsList();
                                std::unique_ptr<QMimeData> dragged(
                                    list.model().mimeData({list.model().index(list.model().row(id(2)))}));
                                drop(*window.sidebar().viewport(), *dragged,
                                     window.sidebar().rowRect(MainSection::group("Work")).center());
                            },
                            "Couldn't Move to Group", "call-2/meta.json"},
        UnwritableGroupCase{"NewGroup",
                            [](Window& window) {
                                DialogAnswerer answer([](QWidget& dialog) {
                                    auto* field = dialog.findChild<QLineEdit*>();
                                    if (dialog.windowTitle() != "New Group" || !field) return false;
                                    type(*field, "Home");
                                    return clickButton(dialog, "Create");
                                });
                                Window::choose(*window.rightClick(MainSection::recordings()),
                                               QStringLiteral("New Group\u2026"));
                                ASSERT_TRUE(settle([&] { return answer.answered() == 1; }));
                            },
                            "Couldn't Create the Group", "groups.json"},
        UnwritableGroupCase{"RenameGroup",
                            [](Window& window) {
                                DialogAnswerer answer([](QWidget& dialog) {
                                    auto* field = dialog.findChild<QLineEdit*>();
                                    if (dialog.windowTitle() != "Rename Group" || !field) return false;
                                    field->selectAll();
                                    type(*field, "Team");
                                    return clickButton(dialog, "Rename");
                                });
                                Window::choose(*window.rightClick(MainSection::group("Work")),
                                               QStringLiteral("Rename\u2026"));
                                ASSERT_TRUE(settle([&] { return answer.answered() == 1; }));
                            },
                            "Couldn't Rename the Group", "call-1/meta.json"},
        UnwritableGroupCase{"DeleteGroup",
                            [](Window& window) {
                                DialogAnswerer answer([](QWidget& dialog) {
                                    if (!findLabel(dialog, QStringLiteral("Delete the group \u201CWork\u201D?"))) return false;
                                    return clickButton(dialog, QStringLiteral("Delete Group"));
                                });
                                Window::choose(*window.rightClick(MainSection::group("Work")),
                                               QStringLiteral("Delete Group\u2026"));
                                ASSERT_TRUE(settle([&] { return answer.answered() == 1; }));
                            },
                            "Couldn't Delete the Group", "call-1/meta.json"}),
    [](const testing::TestParamInfo<UnwritableGroupCase>& info) { return info.param.name; });

// A group named like markup is asked about by that name.
class MainWindowMarkupGroups : public testing::TestWithParam<QString> {};

TEST_P(MainWindowMarkupGroups, DeletingAGroupAsksWithItsNameAsItIs) {
    Window window({{1, GetParam().toStdString()}});
    ASSERT_EQ(window.state->library().groups().size(), 1u);
    const auto group = window.state->library().groups()[0];
    QString asked;
    DialogAnswerer answer([&](QWidget& dialog) {
        if (!qobject_cast<QMessageBox*>(&dialog)) return false;
        asked = renderedBoxText(dialog);
        return clickButton(dialog, QStringLiteral("Cancel"));
    });
    Window::choose(*window.rightClick(MainSection::group(group)), QStringLiteral("Delete Group\u2026"));
    ASSERT_TRUE(settle([&] { return answer.answered() == 1; }));
    EXPECT_EQ(asked, QStringLiteral("Delete the group \u201C") + GetParam() + QStringLiteral("\u201D?"));
    EXPECT_EQ(window.groupOf(1), GetParam().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Texts, MainWindowMarkupGroups, testing::ValuesIn(markupLikeTexts()));

TEST(IndexProgressLine, CountsTheRecordingsInTheLocalesDigits) {
    const QLocale saved;
    struct Case {
        QLocale locale;
        int done, total;
        const char* text;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 120, 2000, "Indexing recordings\u2026 120 of 2,000"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, 1, "Indexing recordings\u2026 0 of 1"},
        {QLocale(QLocale::German, QLocale::Germany), 1500, 12000, "Indexing recordings\u2026 1.500 of 12.000"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(IndexProgressLine::text({c.done, c.total}), QString::fromUtf8(c.text));
    }
    QLocale::setDefault(saved);
}

// Recordings found with transcripts to index: the window says how far the
// index is, batch by batch, and drops the line when it is done.
TEST(IndexProgressLine, FollowsTheIndexUnderTheToolbarAndGoesWhenItIsBuilt) {
    Window window;
    auto* line = window.window->findChild<QLabel*>(QStringLiteral("indexProgress"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());

    constexpr int count = 60;
    for (int number = 1; number <= count; ++number) {
        window.add(number, std::nullopt);
        const auto folder = window.harness.recordings() / ("call-" + std::to_string(number));
        auto meta = storage::RecordingStore::readMeta(folder);
        storage::Transcript transcript;
        transcript.id = id(1000 + number);
        transcript.engine = "whisper";
        transcript.createdAt = meta.startedAt;
        storage::Transcript::Segment segment;
        segment.speaker = storage::Transcript::Speaker::me();
        segment.text = "budget";
        transcript.segments = {segment};
        transcript.write(folder);
        meta.transcripts = std::vector{RecordingMeta::TranscriptRef{
            transcript.id, "whisper", meta.startedAt, RecordingMeta::TranscriptRef::Status::done, "en", std::nullopt}};
        meta.write(folder);
    }
    auto& library = window.state->library();
    std::vector<std::pair<bool, QString>> shown;
    QObject::connect(&library, &library::Library::indexProgressChanged, line,
                     [&] { shown.emplace_back(line->isVisible(), line->text()); });
    const auto version = library.indexVersion();
    library.reload();
    // Other index work can move the version first: wait for the line to go.
    ASSERT_TRUE(settle([&] { return library.indexVersion() > version && !shown.empty() && !shown.back().first; }));

    std::vector<std::pair<bool, QString>> expected{{true, IndexProgressLine::text({0, count})}};
    constexpr int batch = library::LibraryDatabase::syncBatchRecordings;
    for (int done = batch; done < count; done += batch) expected.emplace_back(true, IndexProgressLine::text({done, count}));
    expected.emplace_back(true, IndexProgressLine::text({count, count}));
    expected.emplace_back(false, QString());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(expected.size(), 5u) << "three batches";
}

}  // namespace
}  // namespace quorvane::ui
