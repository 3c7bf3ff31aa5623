#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

#include "app/ui/transcript/participants_bar.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using storage::Transcript;
using namespace test_support::widgets;

Transcript::Participant participant(std::int64_t number, std::optional<std::string> name = std::nullopt,
                                    std::optional<Transcript::Participant::Suggestion> suggestion = std::nullopt) {
    Transcript::Participant p;
    p.number = number;
    p.name = std::move(name);
    p.speechSec = 65;
    p.suggestion = std::move(suggestion);
    return p;
}

Transcript transcriptOf(std::vector<Transcript::Participant> participants) {
    Transcript transcript;
    transcript.participants = std::move(participants);
    return transcript;
}

QStringList titles(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QString("—") : action->text());
    return texts;
}

QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// What the bar handed back, in order.
struct Calls {
    std::vector<std::string> list;
    ParticipantsBar::Actions actions(bool withPlay = true) {
        ParticipantsBar::Actions actions;
        actions.rename = [this](std::int64_t n) { list.push_back("rename " + std::to_string(n)); };
        actions.merge = [this](std::int64_t a, std::int64_t b) {
            list.push_back("merge " + std::to_string(a) + " into " + std::to_string(b));
        };
        actions.accept = [this](std::int64_t n) { list.push_back("accept " + std::to_string(n)); };
        actions.reject = [this](std::int64_t n) { list.push_back("reject " + std::to_string(n)); };
        if (withPlay)
            actions.play = [this](const Transcript::Speaker& speaker) { list.push_back("play " + speaker.text()); };
        return actions;
    }
};

TEST(ParticipantsBar, ALoneParticipantsButtonRenamesItAndItsPlayButtonPlaysIt) {
    const auto people = std::vector{participant(4, "Anna")};
    Calls calls;
    ParticipantsBar bar(transcriptOf(people), people, 12.0, {{4, {"T1", "T2"}}}, calls.actions());
    bar.show();
    test_support::widgets::saveGrab(bar, "participants-alone");

    QAbstractButton* anna = findButton(bar, "Anna");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->toolTip(), "Anna (T1, T2). Rename this speaker");
    EXPECT_EQ(static_cast<QToolButton*>(anna)->menu(), nullptr) << "nobody to merge with";
    click(*anna);
    EXPECT_EQ(calls.list, std::vector<std::string>{"rename 4"});

    std::vector<QToolButton*> plays;
    for (QToolButton* button : bar.findChildren<QToolButton*>())
        if (button->accessibleName().startsWith("Play ")) plays.push_back(button);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0]->toolTip(), "Play from your first phrase");
    EXPECT_EQ(plays[1]->accessibleName(), "Play Anna");
    EXPECT_EQ(plays[1]->toolTip(), "Play from Anna's first phrase");
    click(*plays[0]);
    click(*plays[1]);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"rename 4", "play me", "play speaker_4"}));
}

TEST(ParticipantsBar, SeveralParticipantsRenameOnClickAndMergeIntoEachOther) {
    const auto people = std::vector{participant(1), participant(2, "Bo")};
    Calls calls;
    // The bar shows what it is given: one of the transcript's two participants alone gets a plain button.
    ParticipantsBar alone(transcriptOf(people), {people[0]}, std::nullopt, {}, calls.actions());
    alone.show();
    auto* lone = static_cast<QToolButton*>(findButton(alone, "Speaker 1"));
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->menu(), nullptr);
    alone.hide();

    ParticipantsBar bar(transcriptOf(people), people, std::nullopt, {}, calls.actions());
    bar.show();
    test_support::widgets::saveGrab(bar, "participants-menus");
    auto* first = static_cast<QToolButton*>(findButton(bar, "Speaker 1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(first->toolTip(), "Rename this speaker, or merge it into another one if it's the same person");
    click(*first, QPoint(6, first->height() / 2));
    EXPECT_EQ(calls.list, std::vector<std::string>{"rename 1"}) << "a plain click on the button renames";

    ASSERT_NE(first->menu(), nullptr);
    EXPECT_EQ(titles(*first->menu()), (QStringList{"Rename…", "Merge Into"}));
    QMenu* merge = actionNamed(*first->menu(), "Merge Into")->menu();
    EXPECT_EQ(titles(*merge), QStringList{"Bo"});
    merge->actions().front()->trigger();
    EXPECT_EQ(calls.list.back(), "merge 1 into 2");
    EXPECT_FALSE(visibleTexts(bar).contains("Me")) << "no talk time of mine, no Me chip";
}

TEST(ParticipantsBar, APendingSuggestionOpensAMenuToConfirmOrCorrect) {
    const auto people = std::vector{participant(3, std::nullopt, Transcript::Participant::Suggestion{"Anna", 0.873}),
                                    participant(5)};
    Calls calls;
    ParticipantsBar bar(transcriptOf(people), people, 3.0, {{3, {"T"}}}, calls.actions(false));
    bar.show();
    test_support::widgets::saveGrab(bar, "participants-suggestion");
    auto* suggested = static_cast<QToolButton*>(findButton(bar, "Anna?"));
    ASSERT_NE(suggested, nullptr);
    EXPECT_EQ(suggested->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(suggested->toolTip(), "Sounds like Anna (T) (87 % alike). Confirm or correct.");
    EXPECT_EQ(titles(*suggested->menu()),
              (QStringList{"Yes, This Is Anna (T)", "Not Anna", "—", "Rename…", "Merge Into"}));
    actionNamed(*suggested->menu(), "Yes, This Is Anna (T)")->trigger();
    actionNamed(*suggested->menu(), "Not Anna")->trigger();
    actionNamed(*suggested->menu(), "Rename…")->trigger();
    EXPECT_EQ(calls.list, (std::vector<std::string>{"accept 3", "reject 3", "rename 3"}));

    for (QToolButton* button : bar.findChildren<QToolButton*>())
        EXPECT_FALSE(button->accessibleName().startsWith("Play ")) << "no player, no play buttons";
}

// A suggested name that looks like markup is named as it is in the help of its button.
class ParticipantMarkupNames : public testing::TestWithParam<QString> {};

TEST_P(ParticipantMarkupNames, ShowTheSuggestedNameAsItIsInTheHelp) {
    const QString name = GetParam();
    const auto people = std::vector{participant(3, std::nullopt, Transcript::Participant::Suggestion{name.toStdString(), 0.873}),
                                    participant(5)};
    Calls calls;
    ParticipantsBar bar(transcriptOf(people), people, 3.0, {}, calls.actions(false));
    bar.show();
    QStringList helps;
    for (auto* button : bar.findChildren<QAbstractButton*>()) helps << test_support::widgets::renderedToolTip(*button);
    EXPECT_TRUE(helps.contains("Sounds like " + name + " (87 % alike). Confirm or correct."))
        << helps.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, ParticipantMarkupNames, testing::ValuesIn(test_support::widgets::markupLikeTexts()));

}  // namespace
}  // namespace quorvane::ui
