#include <gtest/gtest.h>

#include "app/storage/tests/transcript_fixtures.hpp"
#include "app/storage/transcript.hpp"

namespace quorvane::storage {
namespace {

using namespace testing_fixtures;
using Embedding = std::vector<float>;

Transcript::Participant withEmbedding(Transcript::Participant participant, std::optional<Embedding> embedding) {
    participant.embedding = std::move(embedding);
    return participant;
}

// --- mergeParticipant

struct NoMergeCase {
    const char* description;
    std::optional<People> participants;
    std::int64_t from;
    std::int64_t into;
};

class MergeRefused : public testing::TestWithParam<NoMergeCase> {};

TEST_P(MergeRefused, LeavesTheDocumentAsItWas) {
    Transcript transcript = transcriptOf({phrase(p(1), 0, 1), phrase(p(2), 1, 2)}, GetParam().participants);
    transcript.turns = std::vector<Transcript::Turn>{{1, 0, 1}, {2, 1, 2}};
    const Transcript before = transcript;
    EXPECT_FALSE(transcript.mergeParticipant(GetParam().from, GetParam().into)) << GetParam().description;
    EXPECT_EQ(transcript, before) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(Table, MergeRefused,
                         testing::Values(NoMergeCase{"same number", People{person(1), person(2)}, 2, 2},
                                         NoMergeCase{"source missing", People{person(2)}, 1, 2},
                                         NoMergeCase{"target missing", People{person(1)}, 1, 2},
                                         NoMergeCase{"no list", std::nullopt, 1, 2},
                                         NoMergeCase{"empty list", People{}, 1, 2}));

TEST(MergeParticipant, MovesEveryPhraseAndTurnAndRemovesTheSource) {
    Transcript transcript = transcriptOf(
        {phrase(p(1), 0, 1), phrase(p(2), 1, 2), phrase(p(2), 2, 3, "uh", Transcript::DropReason::sound),
         phrase(me(), 3, 4), phrase(p(3), 4, 5)},
        People{person(1, 1), person(2, 2), person(3, 3)});
    transcript.turns = std::vector<Transcript::Turn>{{2, 1, 2}, {2, 2, 3}, {1, 0, 1}};

    ASSERT_TRUE(transcript.mergeParticipant(2, 3));

    std::vector<Transcript::Speaker> speakers;
    for (const auto& segment : transcript.segments) speakers.push_back(segment.speaker);
    EXPECT_EQ(speakers, (std::vector{p(1), p(3), p(3), me(), p(3)}));
    EXPECT_EQ(transcript.segments[2].dropped, Transcript::DropReason::sound);
    // Turns keep their times and order and are not joined.
    EXPECT_EQ(transcript.turns, (std::vector<Transcript::Turn>{{3, 1, 2}, {3, 2, 3}, {1, 0, 1}}));
    ASSERT_EQ(transcript.participants->size(), 2u);
    EXPECT_EQ((*transcript.participants)[0].number, 1);
    EXPECT_EQ((*transcript.participants)[1].number, 3);
    EXPECT_EQ((*transcript.participants)[1].speechSec, 5);
}

TEST(MergeParticipant, AnAbsentTurnListStaysAbsent) {
    Transcript transcript = transcriptOf({phrase(p(1), 0, 1)}, People{person(1), person(2)});
    ASSERT_TRUE(transcript.mergeParticipant(1, 2));
    EXPECT_EQ(transcript.turns, std::nullopt);
}

struct VoiceCase {
    const char* description;
    double sourceSec;
    std::optional<Embedding> sourceEmbedding;
    double targetSec;
    std::optional<Embedding> targetEmbedding;
    std::optional<Embedding> result;
};

class MergeVoice : public testing::TestWithParam<VoiceCase> {};

TEST_P(MergeVoice, KeepsTheLongerHeardVoiceAndAddsTheSeconds) {
    const auto& c = GetParam();
    Transcript transcript = transcriptOf(
        {}, People{withEmbedding(person(1, c.sourceSec), c.sourceEmbedding),
                   withEmbedding(person(2, c.targetSec), c.targetEmbedding)});
    ASSERT_TRUE(transcript.mergeParticipant(1, 2));
    const auto& target = transcript.participants->front();
    EXPECT_EQ(target.embedding, c.result) << c.description;
    EXPECT_EQ(target.speechSec, c.sourceSec + c.targetSec) << c.description;
}

const Embedding sourceVoice{1, 0};
const Embedding targetVoice{0, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, MergeVoice,
    testing::Values(VoiceCase{"source longer", 30, sourceVoice, 10, targetVoice, sourceVoice},
                    VoiceCase{"target longer", 10, sourceVoice, 30, targetVoice, targetVoice},
                    VoiceCase{"equal seconds", 10, sourceVoice, 10, targetVoice, targetVoice},
                    VoiceCase{"target has none", 1, sourceVoice, 30, std::nullopt, sourceVoice},
                    VoiceCase{"source has none", 30, std::nullopt, 10, targetVoice, targetVoice}));

struct NamingCase {
    const char* description;
    Transcript::Participant source;
    Transcript::Participant target;
    std::optional<std::string> name;
    std::optional<std::string> suggestion;
};

class MergeNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(MergeNaming, PrefersTheTargetsNameThenTheSourcesName) {
    const auto& c = GetParam();
    Transcript transcript = transcriptOf({}, People{c.source, c.target});
    ASSERT_TRUE(transcript.mergeParticipant(c.source.number, c.target.number));
    const auto& target = transcript.participants->front();
    EXPECT_EQ(target.name, c.name) << c.description;
    EXPECT_EQ(target.suggestion ? std::optional(target.suggestion->name) : std::nullopt, c.suggestion)
        << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MergeNaming,
    testing::Values(
        NamingCase{"named target keeps all", person(1, 0, "Bob", "Carl"), person(2, 0, "Ann", "Dora"), "Ann", "Dora"},
        NamingCase{"named source into suggested target", person(1, 0, "Bob"), person(2, 0, std::nullopt, "Dora"),
                   "Bob", std::nullopt},
        NamingCase{"empty target name counts as none", person(1, 0, "Bob"), person(2, 0, "", "Dora"), "Bob",
                   std::nullopt},
        NamingCase{"suggestion into bare target", person(1, 0, std::nullopt, "Carl"), person(2), std::nullopt,
                   "Carl"},
        NamingCase{"target keeps its own suggestion", person(1, 0, std::nullopt, "Carl"),
                   person(2, 0, std::nullopt, "Dora"), std::nullopt, "Dora"},
        NamingCase{"nothing on either side", person(1), person(2), std::nullopt, std::nullopt}));

// --- moveToOthers

TEST(MoveToOthers, RefusesPhrasesOfTheOtherSideAndPhrasesNotInTheDocument) {
    Transcript::Segment scored = phrase(p(1), 0, 2, "hello");
    scored.confidence = 0.5f;
    Transcript transcript = transcriptOf({phrase(others(), 0, 1, "hi"), scored}, People{person(1, 2)});
    const Transcript before = transcript;

    Transcript::Segment changedText = scored;
    changedText.text = "hello!";
    Transcript::Segment noConfidence = scored;
    noConfidence.confidence.reset();
    Transcript::Segment dropped = scored;
    dropped.dropped = Transcript::DropReason::stock;
    for (const auto& value : {transcript.segments[0], changedText, noConfidence, dropped}) {
        EXPECT_FALSE(transcript.moveToOthers(value)) << value.text;
        EXPECT_EQ(transcript, before);
    }
}

TEST(MoveToOthers, APhraseOfTheUserChangesOnlyThatPhrase) {
    Transcript transcript = transcriptOf({phrase(me(), 0, 1), phrase(me(), 0, 1), phrase(p(1), 1, 2)},
                                         People{person(1, 1)});
    Transcript expected = transcript;
    expected.segments[0].speaker = others();
    ASSERT_TRUE(transcript.moveToOthers(transcript.segments[1]));
    EXPECT_EQ(transcript, expected);
}

TEST(MoveToOthers, LowersTheParticipantsSecondsNeverBelowZero) {
    struct Case { double speechSec; double after; };
    for (const auto& c : {Case{10, 5}, Case{2, 0}}) {
        Transcript transcript = transcriptOf({phrase(p(1), 0, 5), phrase(p(1), 5, 6)}, People{person(1, c.speechSec)});
        ASSERT_TRUE(transcript.moveToOthers(transcript.segments[0]));
        EXPECT_EQ(transcript.segments[0].speaker, others());
        EXPECT_EQ(transcript.segments[1].speaker, p(1));
        EXPECT_EQ(transcript.participants->front().speechSec, c.after) << c.speechSec;
    }
}

TEST(MoveToOthers, TheLastVisiblePhraseTakesTheParticipantAndItsDroppedPhrasesAlong) {
    Transcript transcript = transcriptOf(
        {phrase(p(3), 0, 1, "uh", Transcript::DropReason::sound), phrase(p(3), 1, 2, "real"),
         phrase(p(2), 2, 3), phrase(p(3), 3, 4, "bye", Transcript::DropReason::stock)},
        People{person(2, 1), person(3, 1, "Ann")});
    transcript.turns = std::vector<Transcript::Turn>{{3, 0, 2}, {2, 2, 3}};
    const auto turns = transcript.turns;

    ASSERT_TRUE(transcript.moveToOthers(transcript.segments[1]));

    for (std::size_t i : {0u, 1u, 3u}) EXPECT_EQ(transcript.segments[i].speaker, others()) << i;
    EXPECT_EQ(transcript.segments[0].dropped, Transcript::DropReason::sound);
    EXPECT_EQ(transcript.segments[2].speaker, p(2));
    EXPECT_EQ(transcript.participants, (People{person(2, 1)}));
    EXPECT_EQ(transcript.turns, turns);
}

TEST(MoveToOthers, AParticipantMissingFromTheListOnlyMovesThePhrase) {
    for (const auto& participants : {std::optional<People>{}, std::optional<People>{People{person(2, 1)}}}) {
        Transcript transcript = transcriptOf({phrase(p(1), 0, 1)}, participants);
        ASSERT_TRUE(transcript.moveToOthers(transcript.segments[0]));
        EXPECT_EQ(transcript.segments[0].speaker, others());
        EXPECT_EQ(transcript.participants, participants);
    }
}

// --- renamePerson and forgetPerson

TEST(RenamePerson, RenamesNamedVoicesAndMatchingSuggestions) {
    Transcript::Participant suggested = person(3, 0, std::nullopt, "guest");
    suggested.suggestion->similarity = 0.71;
    Transcript transcript = transcriptOf(
        {}, People{person(1, 0, "Guest"), person(2), suggested, person(4, 0, "Guest"), person(5, 0, "", "Guests")});

    ASSERT_TRUE(transcript.renamePerson({1, 2}, "Guest", "Ann"));

    const auto& list = *transcript.participants;
    EXPECT_EQ(list[0].name, "Ann");
    EXPECT_EQ(list[1].name, std::nullopt);
    EXPECT_EQ(list[2].suggestion, (Transcript::Participant::Suggestion{"Ann", 0.71}));
    EXPECT_EQ(list[3].name, "Guest");
    EXPECT_EQ(list[4].name, "");
    EXPECT_EQ(list[4].suggestion->name, "Guests");
}

TEST(RenamePerson, ReportsWhetherAnythingChanged) {
    const Transcript original =
        transcriptOf({}, People{person(1, 0, "Ann"), person(2, 0, std::nullopt, "Ann"), person(3, 0, "Bob")});

    Transcript same = original;
    EXPECT_FALSE(same.renamePerson({1}, "ann", "Ann"));
    EXPECT_EQ(same, original);

    Transcript caseOnly = original;
    EXPECT_TRUE(caseOnly.renamePerson({1}, "Ann", "ANN"));
    EXPECT_EQ((*caseOnly.participants)[0].name, "ANN");
    EXPECT_EQ((*caseOnly.participants)[1].suggestion->name, "ANN");

    Transcript suggestionsOnly = original;
    EXPECT_TRUE(suggestionsOnly.renamePerson({}, "Ann", "Anna"));
    EXPECT_EQ((*suggestionsOnly.participants)[0].name, "Ann");
    EXPECT_EQ((*suggestionsOnly.participants)[1].suggestion->name, "Anna");

    // Only letter case is ignored: no trimming.
    Transcript spaced = original;
    EXPECT_FALSE(spaced.renamePerson({}, "Ann ", "Anna"));

    Transcript noList = transcriptOf({});
    EXPECT_FALSE(noList.renamePerson({1}, "Ann", "Anna"));
}

TEST(ForgetPerson, RemovesTheVoiceLinkButKeepsNames) {
    const Embedding voice{0.5f, 0.5f};
    Transcript transcript = transcriptOf(
        {}, People{withEmbedding(person(1, 0, "Bob"), voice), withEmbedding(person(2, 0, "ann"), voice),
                   withEmbedding(person(3, 0, "Carl", "ANN"), voice), withEmbedding(person(4, 0, "Dora"), voice)});

    ASSERT_TRUE(transcript.forgetPerson({1}, "Ann"));

    const auto& list = *transcript.participants;
    EXPECT_EQ(list[0], person(1, 0, "Bob"));
    EXPECT_EQ(list[1], person(2, 0, "ann"));
    EXPECT_EQ(list[2], withEmbedding(person(3, 0, "Carl"), voice));
    EXPECT_EQ(list[3], withEmbedding(person(4, 0, "Dora"), voice));

    const Transcript after = transcript;
    EXPECT_FALSE(transcript.forgetPerson({1}, "Ann"));
    EXPECT_EQ(transcript, after);

    Transcript noList = transcriptOf({});
    EXPECT_FALSE(noList.forgetPerson({1}, "Ann"));
}

}  // namespace
}  // namespace quorvane::storage
