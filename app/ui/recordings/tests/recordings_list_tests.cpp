#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>

#include "app/diagnostics/virtual_clock.hpp"
#include "app/library/database.hpp"
#include "app/library/library_database.hpp"
#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/recordings/archive_row.hpp"
#include "app/ui/recordings/multiple_recordings_pane.hpp"
#include "app/ui/recordings/recordings_list.hpp"
#include "app/ui/recordings/tests/recordings_fixture.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using app::MainSection;
using testing_support::id;
using testing_support::RecordingMeta;
using testing_support::RecordingsFolder;
using testing_support::runUntil;
using namespace std::chrono_literals;
using namespace test_support::widgets;
using Ids = std::set<platform::Uuid>;

// Newest first: 3 "Weekly sync" (says "weekly numbers"), 2 "Standup", 1
// "Weekly review" (says "a weekly plan"); 4 "Live" is being recorded.
struct ListWindow : RecordingsFolder {
    explicit ListWindow(bool withLive = false, RecordingMeta::Status liveStatus = RecordingMeta::Status::recording) {
        add(1, "Weekly review", "2026-03-01T09:00:00Z", RecordingMeta::Status::done, std::nullopt, 90,
            {"a weekly plan"});
        add(2, "Standup", "2026-03-02T09:00:00Z", RecordingMeta::Status::done, "Team");
        add(3, "Planning", "2026-03-03T09:00:00Z", RecordingMeta::Status::done, std::nullopt, std::nullopt,
            {"hello", "weekly numbers"});
        if (withLive) add(4, "Live", "2026-03-04T09:00:00Z", liveStatus);
        open();
        list = std::make_unique<RecordingsList>(
            *library, browser, MainSection::recordings(),
            RecordingsList::Actions{[this](const Ids& ids) { newGroups.push_back(ids); }, [this] { ++folderOpened; }},
            clock);
        list->resize(360, 480);
        const auto version = library->indexVersion();
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        // The reload of the first show synchronises the index once more.
        EXPECT_TRUE(runUntil([&] { return library->indexVersion() > version; }));
    }
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (const auto& entry : list->model().rows()) titles.push_back(entry.meta.title);
        return titles;
    }
    QRect rowRect(int number) { return list->view().visualRect(list->model().index(list->model().row(id(number)))); }
    void clickRow(int number, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(list->view().viewport(), Qt::LeftButton, modifiers, rowRect(number).center());
    }
    // A right click as the window system reports it.
    QMenu* rightClickRow(int number) {
        const QPoint at = rowRect(number).center();
        QTest::mouseClick(list->view().viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->view().viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->view().viewport(), &event);
        return list->contextMenu();
    }
    static void choose(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                ASSERT_TRUE(action->isEnabled()) << text.toStdString();
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
                return;
            }
        }
        FAIL() << "no menu item " << text.toStdString();
    }
    static QAction* item(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    void typeQuery(const QString& text) {
        type(list->searchField(), text);
        clock->advance(RecordingsListModel::searchDelay);
    }

    std::shared_ptr<diagnostics::VirtualClock> clock =
        std::make_shared<diagnostics::VirtualClock>(*platform::parseIso8601("2026-03-10T12:00:00Z"));
    app::RecordingsBrowser browser;
    std::unique_ptr<RecordingsList> list;
    std::vector<Ids> newGroups;
    int folderOpened = 0;
};

TEST(RecordingsList, TypingASearchListsOnlyTheMatchingRecordingsWithTheirHits) {
    ListWindow window;
    EXPECT_EQ(window.browser.selection(), Ids{id(3)});  // the newest, on first show
    window.typeQuery("weekly");
    ASSERT_TRUE(runUntil([&] { return window.browser.matches().has_value(); }));
    EXPECT_EQ(window.browser.query(), "weekly");
    EXPECT_EQ(window.shownTitles(), (std::vector<std::string>{"Planning", "Weekly review"}));
    ASSERT_TRUE(window.list->model().match(0));
    EXPECT_EQ(window.list->model().match(0)->hits[0].snippet, "\u0001weekly\u0002 numbers");
    saveGrab(*window.list, "recordings-list-search");

    // A click anywhere on the hit's line, also right of its text, opens the phrase.
    const auto hits = static_cast<ArchiveRowDelegate*>(window.list->view().itemDelegate())
                          ->hitRects(window.rowRect(3), window.list->model().row(id(3)));
    ASSERT_EQ(hits.size(), 1u);
    QTest::mouseClick(window.list->view().viewport(), Qt::LeftButton, {}, QPoint(hits[0].right() - 2, hits[0].center().y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.browser.selection(), Ids{id(3)});
    ASSERT_TRUE(window.browser.focus());
    EXPECT_EQ(window.browser.focus()->transcriptID, id(103));
    EXPECT_EQ(window.browser.focus()->startSec, 10.0);

    // A recording the search hides stays selected until the user picks another.
    window.browser.setSelection({id(2)});
    EXPECT_EQ(window.browser.selection(), Ids{id(2)});
    window.clickRow(1);
    EXPECT_EQ(window.browser.selection(), Ids{id(1)});

    // Hovering a hit explains the click.
    const QPoint hover(hits[0].left() + 4, hits[0].center().y());
    QHelpEvent help(QEvent::ToolTip, hover, window.list->view().viewport()->mapToGlobal(hover));
    QApplication::sendEvent(window.list->view().viewport(), &help);
    EXPECT_EQ(QToolTip::text(), ArchiveRowDelegate::hitToolTip);
    QToolTip::hideText();

    window.browser.setQuery("");  // the main window's open clears the field
    EXPECT_EQ(window.list->searchField().text(), "");
    EXPECT_EQ(window.shownTitles().size(), 3u);
}

// The library database didn't open at the start (another program holds it locked, or something
// else stands in its place): a search that finds nothing says why only titles were searched, rather
// than telling the user to check the spelling; once it opens the search reads transcripts again.
TEST(RecordingsList, ASearchWhileTheLibraryDatabaseIsNotOpenSaysWhy) {
    struct Case {
        const char* name;
        bool locked;  // else a folder named Library.sqlite
        const char* description;
    };
    const Case cases[] = {
        {"locked by another program", true,
         "Another program holds Library.sqlite locked, so only titles were searched. Quorvane opens it once the "
         "other program lets go."},
        {"a folder in its place", false, "Library.sqlite couldn't be opened, so only titles were searched ("},
    };
    for (const auto& c : cases) {
        RecordingsFolder folder;
        folder.add(1, "Weekly review", "2026-03-01T09:00:00Z", RecordingMeta::Status::done, std::nullopt, 90,
                   {"a weekly plan"});
        const auto file = library::LibraryDatabase::defaultFile();
        std::unique_ptr<library::Database> other;
        if (c.locked) {
            library::LibraryDatabase::open(file);  // an earlier start made it
            other = std::make_unique<library::Database>(file);
            other->execute("BEGIN EXCLUSIVE");
        } else {
            fs::create_directories(file);
        }
        auto library = library::Library::makeDefault(folder.store(), folder.preferences);
        ASSERT_FALSE(library->database().has_value()) << c.name;
        auto clock = std::make_shared<diagnostics::VirtualClock>(*platform::parseIso8601("2026-03-10T12:00:00Z"));
        app::RecordingsBrowser browser;
        RecordingsList list(*library, browser, MainSection::recordings(), RecordingsList::Actions{[](const Ids&) {}, [] {}},
                            clock);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list)) << c.name;
        type(list.searchField(), "plan");
        clock->advance(RecordingsListModel::searchDelay);
        ASSERT_TRUE(runUntil([&] { return list.placeholder() != nullptr; })) << c.name;
        EXPECT_EQ(list.placeholder()->title(), "No Results for \u201Cplan\u201D") << c.name;
        EXPECT_TRUE(list.placeholder()->description().startsWith(c.description))
            << c.name << ": " << list.placeholder()->description().toStdString();
        if (!c.locked) continue;

        other->execute("COMMIT");
        other.reset();
        type(list.searchField(), " ");
        clock->advance(RecordingsListModel::searchDelay);
        EXPECT_TRUE(runUntil([&] {
            clock->advance(RecordingsListModel::searchDelay);  // the search again after the index changed
            return list.model().rows().size() == 1 && library->database().has_value();
        })) << c.name << ": the transcript is searched once the database opens; open "
            << library->database().has_value() << ", rows " << list.model().rows().size();
    }
}

TEST(RecordingsList, ASearchWithoutResultsSaysSo) {
    ListWindow window;
    window.typeQuery("zebra");
    ASSERT_TRUE(runUntil([&] { return window.browser.matches().has_value(); }));
    ASSERT_NE(window.list->placeholder(), nullptr);
    EXPECT_EQ(window.list->placeholder()->title(), "No Results for \u201Czebra\u201D");
    EXPECT_EQ(window.list->placeholder()->description(), "Check the spelling or try a new search.");
}

// A search that every recording matches: the rows of the first screen are
// placed first, and the rows below them behind it, pass after pass.
TEST(RecordingsList, ASearchMatchingEveryRecordingPlacesTheFirstScreenBeforeTheRest) {
    RecordingsFolder folder;
    const int recordings = 3 * RecordingsList::layoutBatch;
    for (int n = 1; n <= recordings; ++n) {
        folder.add(n, "Call " + std::to_string(n), "2026-03-01T09:00:00Z", RecordingMeta::Status::done, std::nullopt, 60,
                   {"a weekly plan", "the weekly numbers", "weekly again and weekly once more"});
    }
    auto& library = folder.open();
    auto clock = std::make_shared<diagnostics::VirtualClock>(*platform::parseIso8601("2026-03-10T12:00:00Z"));
    app::RecordingsBrowser browser;
    RecordingsList list(library, browser, MainSection::recordings(), {}, clock);
    list.resize(360, 480);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(runUntil([&] { return library.indexVersion() >= 2; }));
    auto& model = list.model();
    const auto placed = [&](int row) { return list.view().visualRect(model.index(row)).isValid(); };
    // The unfiltered list's own batches must be done first: while they run, the
    // view places a new model's first batch at its next pass, not at once.
    ASSERT_TRUE(runUntil([&] { return model.rowCount() == recordings && placed(recordings - 1); }));

    browser.setQuery("w");
    auto found = library.database()->search("w", 3);
    ASSERT_EQ(found.size(), static_cast<std::size_t>(recordings));
    browser.setMatches(std::move(found));
    ASSERT_EQ(model.rowCount(), recordings);
    EXPECT_TRUE(placed(0));
    EXPECT_FALSE(placed(recordings - 1));
    ASSERT_TRUE(runUntil([&] { return placed(recordings - 1); }));
    // Placed one under the other, each with its three hits.
    const auto first = list.view().visualRect(model.index(0));
    const auto last = list.view().visualRect(model.index(recordings - 1));
    EXPECT_GE(last.top(), first.top() + (recordings - 1) * first.height());
    EXPECT_EQ(model.match(recordings - 1)->hits.size(), 3u);
}

TEST(RecordingsList, RightClickMoveToTrashAsksAndMovesTheFolder) {
    ListWindow window;
    window.clickRow(2);
    QMenu* menu = window.rightClickRow(2);
    ASSERT_NE(menu, nullptr);
    DialogAnswerer answer([](QWidget& dialog) {
        if (!findLabel(dialog, QStringLiteral("Move \u201CStandup\u201D to the Trash?"))) return false;
        return clickButton(dialog, QStringLiteral("Move to Trash"));
    });
    ListWindow::choose(*menu, QStringLiteral("Move to Trash\u2026"));
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 1; }));
    EXPECT_FALSE(fs::exists(window.folderOf(2)));
    EXPECT_TRUE(fs::exists(window.temporary / "data" / "Trash" / "files" / "recording-2" / "meta.json"));
    EXPECT_EQ(window.shownTitles(), (std::vector<std::string>{"Planning", "Weekly review"}));
    EXPECT_TRUE(window.browser.selection().empty());
}

TEST(RecordingsList, DeleteWithTwoRowsSelectedAsksForBoth) {
    ListWindow window(true);
    window.clickRow(1);
    window.clickRow(2, Qt::ControlModifier);
    window.clickRow(4, Qt::ControlModifier);  // being recorded: stays
    EXPECT_EQ(window.browser.selection(), (Ids{id(1), id(2), id(4)}));
    QString message;
    DialogAnswerer answer([&](QWidget& dialog) {
        if (!findLabel(dialog, QStringLiteral("Move 2 recordings to the Trash?"))) return false;
        message = static_cast<QMessageBox&>(dialog).informativeText();
        return clickButton(dialog, QStringLiteral("Cancel"));
    });
    press(window.list->view(), Qt::Key_Delete);
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 1; }));
    EXPECT_EQ(message, "All audio files of these recordings go to the Trash. 1 being recorded or processed will stay.");
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.browser.trashing().empty());
    EXPECT_TRUE(fs::exists(window.folderOf(1)));
    EXPECT_TRUE(fs::exists(window.folderOf(2)));
}

TEST(RecordingsList, AFailedMoveShowsItsAlert) {
    ListWindow window;
    const auto trash = window.temporary / "data" / "Trash";
    fs::create_directories(trash);
    platform::writeFileAtomically(trash / "info", "in the way");
    int alerts = 0;
    DialogAnswerer answer([&](QWidget& dialog) {
        if (findLabel(dialog, QStringLiteral("Move \u201CStandup\u201D to the Trash?"))) {
            return clickButton(dialog, QStringLiteral("Move to Trash"));
        }
        if (findLabel(dialog, QStringLiteral("Couldn't Move to Trash"))) {
            ++alerts;
            return clickButton(dialog, QStringLiteral("OK"));
        }
        return false;
    });
    window.clickRow(2);
    press(window.list->view(), Qt::Key_Delete);
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 2; }));
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(fs::exists(window.folderOf(2)));
}

TEST(RecordingsList, TheGroupMenuActsOnTheClickedRecordingsAndNewGroupHandsThemOn) {
    ListWindow window;
    window.clickRow(1);
    window.clickRow(3, Qt::ControlModifier);
    QMenu* menu = window.rightClickRow(3);
    ASSERT_NE(menu, nullptr);
    QMenu* groups = ListWindow::item(*menu, QStringLiteral("Move to Group"))->menu();
    ASSERT_NE(groups, nullptr);
    EXPECT_FALSE(ListWindow::item(*groups, QStringLiteral("Team"))->isChecked());
    EXPECT_EQ(ListWindow::item(*groups, QStringLiteral("Remove from Group")), nullptr);
    ListWindow::item(*groups, QStringLiteral("Team"))->trigger();
    for (const auto& entry : window.library->entries()) EXPECT_EQ(entry.meta.group, "Team") << entry.meta.title;

    menu = window.rightClickRow(2);  // not in the selection: acts on itself alone
    groups = ListWindow::item(*menu, QStringLiteral("Move to Group"))->menu();
    EXPECT_TRUE(ListWindow::item(*groups, QStringLiteral("Team"))->isChecked());
    ListWindow::item(*groups, QStringLiteral("New Group\u2026"))->trigger();
    EXPECT_EQ(window.newGroups, std::vector<Ids>{Ids{id(2)}});
    ListWindow::item(*groups, QStringLiteral("Remove from Group"))->trigger();
    EXPECT_EQ(window.library->entries()[1].meta.group, std::nullopt);
    EXPECT_EQ(window.library->entries()[0].meta.group, "Team");
}

TEST(RecordingsList, TheFolderButtonOpensTheRecordingsFolder) {
    ListWindow window;
    click(*window.list->findChild<QToolButton*>());
    EXPECT_EQ(window.folderOpened, 1);
}

TEST(MultipleRecordingsPane, CountsTheSelectedRecordingsAndTheirLength) {
    ListWindow window(true);
    MultipleRecordingsPane pane(*window.library, window.browser);
    window.browser.setSelection({id(2), id(3), id(99)});
    EXPECT_EQ(pane.summary().title(), "2 Recordings Selected");
    EXPECT_EQ(pane.summary().description(), "0:00 in total. Right-click to move them to a group.");
    window.browser.setSelection({id(1), id(2), id(4)});
    EXPECT_EQ(pane.summary().title(), "3 Recordings Selected");
    EXPECT_EQ(pane.summary().description(), "1:30 in total. Right-click to move them to a group.");
    EXPECT_TRUE(pane.trashButton().isEnabled());
    window.browser.setSelection({id(4)});
    EXPECT_FALSE(pane.trashButton().isEnabled());

    window.browser.setSelection({id(1), id(2), id(4)});
    pane.resize(400, 300);
    pane.show();
    DialogAnswerer answer([](QWidget& dialog) {
        return findLabel(dialog, QStringLiteral("Move 2 recordings to the Trash?")) &&
               clickButton(dialog, QStringLiteral("Cancel"));
    });
    ASSERT_TRUE(clickButton(pane, QStringLiteral("Move to Trash\u2026")));
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 1; }));
}

TEST(RecordingsList, SpinnersTurnWhileARowIsProcessedAndStopWhenHidden) {
    ListWindow window(true, RecordingMeta::Status::processing);
    const auto& delegate = *static_cast<ArchiveRowDelegate*>(window.list->view().itemDelegate());
    ASSERT_TRUE(delegate.anySpinner());
    const int before = delegate.spinnerStep();
    window.clock->advance(3 * RecordingsList::spinInterval);
    EXPECT_EQ(delegate.spinnerStep(), before + 3);

    window.list->hide();
    const int hidden = delegate.spinnerStep();
    window.clock->advance(3 * RecordingsList::spinInterval);
    EXPECT_EQ(delegate.spinnerStep(), hidden);
}

TEST(RecordingsList, NothingTurnsWithoutASpinner) {
    ListWindow window(true);  // recording, not processed
    const auto& delegate = *static_cast<ArchiveRowDelegate*>(window.list->view().itemDelegate());
    EXPECT_FALSE(delegate.anySpinner());
    const int before = delegate.spinnerStep();
    window.clock->advance(3 * RecordingsList::spinInterval);
    EXPECT_EQ(delegate.spinnerStep(), before);
}

struct BadgeCase {
    RecordingMeta::Status status;
    bool processing;
    StatusBadge badge;
};

class Badges : public testing::TestWithParam<BadgeCase> {};

TEST_P(Badges, TheLibrarysProcessingComesFirst) {
    EXPECT_EQ(statusBadge(GetParam().status, GetParam().processing), GetParam().badge);
}

INSTANTIATE_TEST_SUITE_P(Cases, Badges,
                         testing::Values(BadgeCase{RecordingMeta::Status::done, true, StatusBadge::spinner},
                                         BadgeCase{RecordingMeta::Status::done, false, StatusBadge::none},
                                         BadgeCase{RecordingMeta::Status::processing, false, StatusBadge::spinner},
                                         BadgeCase{RecordingMeta::Status::recording, false, StatusBadge::recording},
                                         BadgeCase{RecordingMeta::Status::failed, false, StatusBadge::failed},
                                         BadgeCase{RecordingMeta::Status::failed, true, StatusBadge::spinner}));

TEST(ArchiveRow, TheDetailLineNamesTheLengthAndTheGroupOnlyWhenThereAreSome) {
    RecordingMeta meta;
    meta.startedAt = *platform::parseIso8601("2026-12-08T14:05:00Z");
    auto detail = archiveRowDetail(meta, true);
    EXPECT_EQ(detail.date.toStdString(), "Dec 8, 2:05\u202FPM");
    EXPECT_EQ(detail.length, std::nullopt);
    EXPECT_EQ(detail.group, std::nullopt);
    meta.durationSec = 3600;
    meta.group = "Team";
    detail = archiveRowDetail(meta, true);
    EXPECT_EQ(detail.length, "1:00:00");
    EXPECT_EQ(detail.group, "Team");
    EXPECT_EQ(archiveRowDetail(meta, false).group, std::nullopt);
}

// A title that looks like markup is asked about as it is.
class RecordingsListMarkupTitles : public testing::TestWithParam<QString> {};

TEST_P(RecordingsListMarkupTitles, TheTrashQuestionShowsTheTitleAsItIs) {
    ListWindow window;
    for (const auto& entry : window.library->entries())
        if (entry.meta.id == id(2)) window.library->rename(entry, GetParam().toStdString());
    window.clickRow(2);
    QMenu* menu = window.rightClickRow(2);
    ASSERT_NE(menu, nullptr);
    QString asked;
    DialogAnswerer answer([&](QWidget& dialog) {
        asked = renderedBoxText(dialog);
        return clickButton(dialog, QStringLiteral("Cancel"));
    });
    ListWindow::choose(*menu, QStringLiteral("Move to Trash\u2026"));
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 1; }));
    EXPECT_EQ(asked, QStringLiteral("Move \u201C") + GetParam() + QStringLiteral("\u201D to the Trash?"));
    EXPECT_TRUE(fs::exists(window.folderOf(2)));
}

INSTANTIATE_TEST_SUITE_P(Texts, RecordingsListMarkupTitles, testing::ValuesIn(markupLikeTexts()));

}  // namespace
}  // namespace quorvane::ui
