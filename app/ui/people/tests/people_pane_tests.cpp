#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/app/people_browser.hpp"
#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/people/call_row.hpp"
#include "app/ui/people/people_lists.hpp"
#include "app/ui/people/person_pane.hpp"
#include "app/ui/recordings/tests/recordings_fixture.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using testing_support::id;
using testing_support::RecordingMeta;
using testing_support::RecordingsFolder;
using testing_support::runUntil;
using namespace test_support::widgets;
using Tags = std::vector<std::string>;

struct Opened {
    platform::Uuid recording;
    platform::Uuid transcript;
    std::optional<double> startSec;
    friend bool operator==(const Opened&, const Opened&) = default;
};

// Recordings 1 (group Work, 600 s) and 2 (group Work, no length) with their
// transcripts; Ann speaks in both, Bo in the first; Ann has the tags Work
// and English classes.
struct PeopleWindow : RecordingsFolder {
    PeopleWindow() {
        add(1, "Planning", "2026-12-01T09:00:00Z", RecordingMeta::Status::done, "Work", 600, {"hello"});
        add(2, "Review", "2026-12-08T09:00:00Z", RecordingMeta::Status::done, "Work", std::nullopt, {"hi"});
        open();
        const auto& database = *library->database();
        database.rememberVoice("Ann", {1, 0}, 300, id(101), 1);
        database.rememberVoice("Ann", {1, 0}, 40, id(102), 1);
        database.rememberVoice("Bo", {0, 1}, 60, id(101), 2);
        database.setTags({"Work", "English classes"}, profile("Ann"));
        browser.reload(library->database());
        pane = std::make_unique<PersonPane>(
            *library, browser,
            [this](const platform::Uuid& recording, const platform::Uuid& transcript, std::optional<double> startSec) {
                opened.push_back({recording, transcript, startSec});
            },
            ChartCalendar{"en_US", "UTC", [] { return *platform::parseIso8601("2026-12-10T12:00:00Z"); }});
        pane->resize(560, 700);
        pane->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        settle();
    }
    platform::Uuid profile(const std::string& name) const {
        for (const auto& each : library->database()->voiceProfiles())
            if (each.name == name) return each.id;
        throw std::runtime_error("no profile " + name);
    }
    Tags tagsOf(const std::string& name) const {
        for (const auto& person : library->database()->people())
            if (person.name == name) return person.tags;
        return {};
    }
    QAbstractButton* control(const QString& title) const {
        for (auto* button : pane->findChildren<QToolButton*>())
            if (button->text() == title && button->isVisible()) return button;
        return nullptr;
    }
    // The pane rebuilds its page after the browser's changes.
    static void settle() { QCoreApplication::processEvents(); }
    // Shows a person's page as a click in the list does, after the library changed.
    void showPerson(const std::string& name, bool reloaded = false) {
        if (reloaded) browser.reload(library->database());
        browser.setSelection(profile(name));
        browser.reloadSelected(library->database());
        settle();
    }

    app::PeopleBrowser browser;
    std::unique_ptr<PersonPane> pane;
    std::vector<Opened> opened;
};

TEST(PersonPane, TagsOpensFilledAndSavesWhatIsTyped) {
    PeopleWindow window;
    ASSERT_NE(window.pane->detail(), nullptr);
    const auto version = window.library->indexVersion();
    QString shown;
    DialogAnswerer answer([&](QWidget& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        if (!field || dialog.windowTitle() != "Tags") return false;
        shown = field->text();
        field->end(false);
        type(*field, QStringLiteral(", Team"));
        return clickButton(dialog, QStringLiteral("Save"));
    });
    click(*window.control(QStringLiteral("Tags\u2026")));
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 1; }));
    EXPECT_EQ(shown, "Work, English classes");
    EXPECT_EQ(window.tagsOf("Ann"), (Tags{"Work", "English classes", "Team"}));
    EXPECT_EQ(window.library->indexVersion(), version + 1);
    EXPECT_EQ(window.browser.selectedPerson()->tags, (Tags{"Work", "English classes", "Team"}));
}

TEST(PersonPane, SavedTagsAreTrimmedAndKeepTheFirstSpelling) {
    PeopleWindow window;
    window.pane->saveTags(*window.browser.selectedPerson(), "Work,, work ,English classes");
    EXPECT_EQ(window.tagsOf("Ann"), (Tags{"Work", "English classes"}));
    window.pane->saveTags(*window.browser.selectedPerson(), "");
    EXPECT_EQ(window.tagsOf("Ann"), Tags{});
}

TEST(PersonPane, ABlankRenameChangesNothingAndAnotherPersonsNameMerges) {
    PeopleWindow window;
    const auto version = window.library->indexVersion();
    DialogAnswerer blank([&](QWidget& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        if (!field || dialog.windowTitle() != "Rename") return false;
        field->setText(QStringLiteral("  \n"));
        return clickButton(dialog, QStringLiteral("Rename"));
    });
    click(*window.control(QStringLiteral("Rename\u2026")));
    ASSERT_TRUE(runUntil([&] { return blank.answered() == 1; }));
    EXPECT_EQ(window.library->indexVersion(), version);
    EXPECT_EQ(window.library->database()->people().size(), 2u);

    const auto bo = window.profile("Bo");
    window.pane->rename(*window.browser.selectedPerson(), "bo");
    const auto people = window.library->database()->people();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].name, "Bo");
    EXPECT_EQ(window.browser.selection(), bo);
    EXPECT_EQ(window.browser.appearances().size(), 2u);
}

TEST(PersonPane, AFailedChangeIsShownAndStillReloadsAndRaisesTheIndexOnce) {
    PeopleWindow window;
    window.library->database()->queue.write([](library::Database& db) {
        db.execute("CREATE TRIGGER locked BEFORE UPDATE ON voice_profile BEGIN SELECT RAISE(FAIL, 'tags locked'); END");
    });
    const auto version = window.library->indexVersion();
    QString message;
    DialogAnswerer answer([&](QWidget& dialog) {
        if (dialog.windowTitle() == "Tags") return clickButton(dialog, QStringLiteral("Save"));
        if (findLabel(dialog, QStringLiteral("Couldn't Change the Person"))) {
            message = static_cast<QMessageBox&>(dialog).informativeText();
            return clickButton(dialog, QStringLiteral("OK"));
        }
        return false;
    });
    click(*window.control(QStringLiteral("Tags\u2026")));
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 2; }));
    EXPECT_TRUE(message.contains("tags locked")) << message.toStdString();
    EXPECT_EQ(window.library->indexVersion(), version + 1);
    EXPECT_EQ(topLevel(QStringLiteral("Tags")), nullptr);
}

TEST(PersonPane, ForgetAsksWithTheNameAndForgetsTheVoice) {
    PeopleWindow window;
    DialogAnswerer answer([](QWidget& dialog) {
        return findLabel(dialog, QStringLiteral("Forget \u201CAnn\u201D?")) &&
               clickButton(dialog, QStringLiteral("Forget"));
    });
    click(*window.control(QStringLiteral("Forget\u2026")));
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 1; }));
    const auto people = window.library->database()->people();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].name, "Bo");
    EXPECT_EQ(window.browser.selectedPerson()->name, "Bo");
}

TEST(PersonDetail, CallRowsOpenTheirRecordingAndCompanionsSelect) {
    PeopleWindow window;
    auto* detail = window.pane->detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->statistics(),
              (std::vector<QString>{"2", "5:40", "50%", "Dec 1, 2026", "Dec 8, 2026"}));
    saveGrab(*window.pane, "person-pane");
    const auto rows = detail->findChildren<CallRow*>();
    ASSERT_EQ(rows.size(), 2u);
    click(*rows[1], QPoint(rows[1]->width() / 2, rows[1]->height() / 2));  // the older call, between the texts
    EXPECT_EQ(window.opened, (std::vector<Opened>{{id(1), id(101), std::nullopt}}));
    EXPECT_EQ(rows[1]->toolTip(), "Show in Recordings");

    QPushButton* bo = nullptr;
    for (auto* button : detail->findChildren<QPushButton*>())
        if (button->accessibleName() == "Bo") bo = button;
    ASSERT_NE(bo, nullptr);
    EXPECT_EQ(bo->toolTip(), "In 1 call together");
    click(*bo);
    EXPECT_EQ(window.browser.selection(), window.profile("Bo"));
    PeopleWindow::settle();
    ASSERT_NE(window.pane->detail(), nullptr);
    EXPECT_NE(findLabel(*window.pane->detail(), QStringLiteral("Bo")), nullptr);
}

TEST(PersonDetail, APersonWithoutCallsSaysTheirVoiceIsRemembered) {
    PeopleWindow window;
    window.library->database()->rememberVoice("Cy", {1, 1}, 10, id(999), 1);  // a transcript no longer indexed
    window.showPerson("Cy", true);
    auto* detail = window.pane->detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->statistics(), (std::vector<QString>{"0", "0:00", "\u2014", "\u2014", "\u2014"}));
    EXPECT_NE(findLabel(*detail, QString::fromUtf8(PersonDetail::noCallsText)), nullptr);
    EXPECT_TRUE(detail->findChildren<CallRow*>().empty());
}

TEST(PersonDetail, SuggestsAGroupAsATagWithOneClick) {
    PeopleWindow window;
    window.showPerson("Bo");
    auto* add = findButton(*window.pane, QStringLiteral("Add Tag Work"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->toolTip(), "Their calls are in the group \u201CWork\u201D");
    click(*add);
    EXPECT_EQ(window.tagsOf("Bo"), Tags{"Work"});
    PeopleWindow::settle();
    EXPECT_EQ(findButton(*window.pane, QStringLiteral("Add Tag Work")), nullptr);
    EXPECT_NE(findLabel(*window.pane, QStringLiteral("Work")), nullptr);
}

TEST(PersonPane, WithoutASelectionAsksForOne) {
    PeopleWindow window;
    window.browser.setSelection(std::nullopt);
    PeopleWindow::settle();
    EXPECT_EQ(window.pane->detail(), nullptr);
    EXPECT_TRUE(window.pane->placeholder().isVisible());
    EXPECT_EQ(window.pane->placeholder().title(), "Select a Person");
}

TEST(PeopleList, ListsPeopleAndAClickChoosesWhoseCallsLoad) {
    PeopleWindow window;
    PeopleList list(*window.library, window.browser);
    list.resize(300, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const auto texts = visibleTexts(list);
    EXPECT_TRUE(texts.contains("Work \u00B7 English classes")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("2 calls"));
    EXPECT_TRUE(texts.contains("5:40"));
    EXPECT_TRUE(texts.contains(PeopleList::footerText));
    saveGrab(list, "people-list");

    auto* row = list.list().itemWidget(list.list().item(1));
    QTest::mouseClick(list.list().viewport(), Qt::LeftButton, {}, list.list().visualItemRect(list.list().item(1)).center());
    EXPECT_EQ(window.browser.selection(), window.profile("Bo"));
    EXPECT_EQ(window.browser.appearances().size(), 1u);
    EXPECT_NE(row, nullptr);
}

TEST(PeopleList, WithoutPeopleSaysHowTheyAppear) {
    RecordingsFolder folder;
    folder.open();
    app::PeopleBrowser browser;
    browser.reload(folder.library->database());
    PeopleList list(*folder.library, browser);
    list.show();
    ASSERT_NE(list.placeholder(), nullptr);
    EXPECT_EQ(list.placeholder()->title(), "No People Yet");
    PendingList pending(browser);
    pending.show();
    ASSERT_NE(pending.placeholder(), nullptr);
    EXPECT_EQ(pending.placeholder()->title(), "Nothing to Confirm");
}

TEST(PendingList, ShowingItFocusesTheFirstSuggestionAndAClickAnother) {
    PeopleWindow window;
    window.library->database()->queue.write([](library::Database& db) {
        const char* insert =
            "INSERT INTO participant (transcriptId, number, speechSec, firstSec, suggestion, similarity) "
            "VALUES (?, ?, 5, ?, ?, ?)";
        db.execute(insert, id(101).toString(), 3, 12.0, std::string("Ann"), 0.875);
        db.execute(insert, id(102).toString(), 7, std::optional<double>(), std::string("Bo"), 0.5);
    });
    window.browser.reload(window.library->database());
    ASSERT_EQ(window.browser.pending().size(), 2u);
    PendingList list(window.browser);
    list.resize(320, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(window.browser.pendingSelection(), window.browser.pending()[0].id());
    ASSERT_TRUE(window.browser.pendingFocus());
    EXPECT_TRUE(visibleTexts(list).contains("88 % alike")) << visibleTexts(list).join("|").toStdString();
    EXPECT_EQ(window.browser.pendingFocus()->startSec, window.browser.pending()[0].firstSec.value_or(0));
    const auto first = *window.browser.pendingFocus();

    QTest::mouseClick(list.list().viewport(), Qt::LeftButton, {}, list.list().visualItemRect(list.list().item(1)).center());
    EXPECT_EQ(window.browser.pendingSelection(), window.browser.pending()[1].id());
    EXPECT_NE(window.browser.pendingFocus(), first);
}

// A stored length of talk below 0 (a damaged library) counts as no talk in the statistics:
// the talk time and the share read "-0:30" and "-8%".
TEST(PersonDetail, ALengthOfTalkBelowZeroCountsAsNone) {
    PeopleWindow window;
    window.library->database()->rememberVoice("Cy", {1, 1}, -50, id(101), 3);
    window.library->database()->rememberVoice("Cy", {1, 1}, 20, id(102), 3);
    window.showPerson("Cy", true);
    auto* detail = window.pane->detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->statistics(), (std::vector<QString>{"2", "0:20", "0%", "Dec 1, 2026", "Dec 8, 2026"}));
}

// A person, a group and an error text that look like markup are shown as they are: the
// forget question, the group suggested as a tag and the alert of a failed change.
class PersonPaneMarkupTexts : public testing::TestWithParam<QString> {};

TEST_P(PersonPaneMarkupTexts, ShowNamesGroupsAndErrorsAsTheyAre) {
    const QString text = GetParam();
    PeopleWindow window;
    ASSERT_TRUE(window.library->renameGroup("Work", text.toStdString()).group);
    ASSERT_TRUE(runUntil([&] { return window.library->groups() == std::vector<std::string>{text.toStdString()}; }));
    window.library->database()->rememberVoice(text.toStdString(), {1, 1}, 10, id(101), 3);
    window.browser.reload(window.library->database());

    // Bo's calls are in the group: its name is the tag offered, in the button's help too.
    window.showPerson("Bo");
    QStringList helps;
    for (auto* button : window.pane->findChildren<QAbstractButton*>()) helps << renderedToolTip(*button);
    EXPECT_TRUE(helps.contains(QStringLiteral("Their calls are in the group \u201C") + text + QStringLiteral("\u201D")))
        << helps.join(" | ").toStdString();

    window.showPerson(text.toStdString());
    window.library->database()->queue.write([&](library::Database& db) {
        db.execute("CREATE TRIGGER locked BEFORE DELETE ON voice_profile BEGIN SELECT RAISE(FAIL, '" +
                   text.toStdString() + "'); END");
    });
    QString question, failure;
    DialogAnswerer answer([&](QWidget& dialog) {
        if (!qobject_cast<QMessageBox*>(&dialog)) return false;
        if (question.isEmpty()) {
            question = renderedBoxText(dialog);
            return clickButton(dialog, QStringLiteral("Forget"));
        }
        failure = renderedInformativeText(dialog);
        return clickButton(dialog, QStringLiteral("OK"));
    });
    click(*window.control(QStringLiteral("Forget\u2026")));
    ASSERT_TRUE(runUntil([&] { return answer.answered() == 2; }));
    EXPECT_EQ(question, QStringLiteral("Forget \u201C") + text + QStringLiteral("\u201D?"));
    EXPECT_TRUE(failure.contains(text)) << failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, PersonPaneMarkupTexts, testing::ValuesIn(markupLikeTexts()));

}  // namespace
}  // namespace quorvane::ui
