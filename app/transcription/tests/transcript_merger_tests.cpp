#include <gtest/gtest.h>

#include "app/transcription/transcript_merger.hpp"

namespace quorvane::transcription {
namespace {

using storage::Transcript;
using DropReason = Transcript::DropReason;
using Speaker = Transcript::Speaker;
using Words = std::vector<RawSegment::Word>;

RawSegment raw(double start, double end, std::string text, std::optional<std::string> language = std::nullopt) {
    RawSegment segment;
    segment.start = start;
    segment.end = end;
    segment.text = std::move(text);
    segment.language = std::move(language);
    return segment;
}

// A segment whose words are one second each from `start`, with Whisper's leading spaces.
RawSegment spoken(double start, const std::vector<std::string>& words) {
    RawSegment segment;
    segment.words.emplace();
    double t = start;
    for (const auto& word : words) {
        segment.words->push_back({" " + word, t, t + 1});
        segment.text += " " + word;
        t += 1;
    }
    segment.start = start;
    segment.end = t;
    segment.confidence = 0.9f;
    segment.language = "en";
    return segment;
}

TEST(NormalizedWords, ComparisonForm) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Ёлка", {"елка"}},
        {"елка", {"елка"}},
        {"Don't STOP", {"don't", "stop"}},
        {"' lone ' apostrophe", {"lone", "apostrophe"}},
        {"...", {}},
        {"—", {}},
        {"a--b  c", {"a", "b", "c"}},
        {"Thank you.", {"thank", "you"}},
        {"café 42nd", {"café", "42nd"}},
        {"ご視聴ありがとうございました", {"ご視聴ありがとうございました"}},
        {"x²", {"x"}},  // superscript two is no decimal digit
        {"re-use re-use", {"re", "use", "re", "use"}},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(TranscriptMerger::normalizedWords(text), words) << text;
}

struct OtherSideCase {
    const char* text;
    std::optional<std::string> language;
    bool filters;
    std::optional<DropReason> dropped;
};

TEST(MergeOtherSide, DropReasons) {
    const OtherSideCase cases[] = {
        {"[Music]", "en", true, DropReason::sound},
        {" (applause) ", "en", true, DropReason::sound},
        {"*sighs*", "en", true, DropReason::sound},
        {"(laughs) okay", "de", true, DropReason::language},  // not sound: judged by the later rules
        {"(laughs) okay", "en", true, std::nullopt},
        {"[Music]", "en", false, std::nullopt},
        {"Thank you.", "en", true, DropReason::stock},
        {"Thank you.", "en", false, std::nullopt},
        {"Thank you so much.", "en", true, std::nullopt},
        {"Спасибо за просмотр!", "ru", true, DropReason::stock},
        {"...", "en", true, DropReason::empty},
        {"—", "en", false, DropReason::empty},
        {"one two three four five", "de", true, std::nullopt},
        {"one two three four", "de", true, DropReason::language},
        {"one two three four", std::nullopt, true, std::nullopt},
        {"you", "de", true, DropReason::language},  // the language rule comes before the stock phrases
    };
    for (const auto& c : cases) {
        const auto merged = TranscriptMerger::merge({}, {raw(1, 2, c.text, c.language)}, c.filters,
                                                    TranscriptMerger::languages());
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0].dropped, c.dropped) << c.text << " filters " << c.filters;
        EXPECT_EQ(merged[0].speaker, Speaker::others());
        EXPECT_EQ(merged[0].text, c.text) << "kept as stored";
    }
}

struct EchoCase {
    const char* name;
    RawSegment mine;
    RawSegment theirs;
    bool filters;
    std::optional<DropReason> mineDropped;
};

TEST(MergeMine, EchoOfTheOtherSide) {
    const auto other = raw(10, 12, "we should ship the release on friday", "en");
    const EchoCase cases[] = {
        {"starts half a second before", raw(9.5, 11, "ship the release on friday"), other, true, DropReason::echo},
        {"starts more than half a second before", raw(9.49, 11, "ship the release on friday"), other, true,
         std::nullopt},
        {"three of five distinct words", raw(10, 11, "ship the release tomorrow maybe"), other, true,
         DropReason::echo},
        {"two of four distinct words", raw(10, 11, "ship the boat tomorrow"), other, true, std::nullopt},
        {"repeated words count once", raw(10, 11, "ship ship ship boat boat"), other, true, std::nullopt},
        {"filters off still test echo", raw(10, 11, "the release on friday"), other, false, DropReason::echo},
        {"ends well before theirs starts", raw(10.6, 11, "the release on friday"),
         raw(12, 13, "the release on friday", "en"), true, std::nullopt},
        {"starts a second after theirs ends", raw(13, 14, "the release on friday"),
         raw(10, 12, "the release on friday", "en"), true, std::nullopt},
        {"just within a second after", raw(12.9, 14, "the release on friday"),
         raw(10, 12, "the release on friday", "en"), true, DropReason::echo},
        {"a stock phrase of theirs is hidden and echoes nothing", raw(10, 11, "thank you kindly"),
         raw(10, 11, "Thank you.", "en"), true, std::nullopt},
        {"a sound remark of theirs is hidden and echoes nothing", raw(10, 11, "music"),
         raw(10, 11, "[Music]", "en"), true, std::nullopt},
        {"my own filters come first", raw(10, 11, "[Music]"), raw(10, 11, "[Music] music", "en"), true,
         DropReason::sound},
        {"long mine is still tested for echo", raw(10, 11, "we should ship the release"), other, true,
         DropReason::echo},
    };
    for (const auto& c : cases) {
        const auto merged = TranscriptMerger::merge({c.mine}, {c.theirs}, c.filters, TranscriptMerger::languages());
        const auto mine = std::find_if(merged.begin(), merged.end(),
                                       [](const auto& s) { return s.speaker == Speaker::me(); });
        ASSERT_NE(mine, merged.end()) << c.name;
        EXPECT_EQ(mine->dropped, c.mineDropped) << c.name;
    }
}

TEST(Merge, OrdersByStartWithTheOtherSideFirstOnTies) {
    auto a = raw(5, 6, "mine first in input");
    a.confidence = 0.5f;
    a.noSpeechProb = 0.1f;
    const auto b = raw(1, 2, "mine early");
    const auto c = raw(5, 7, "theirs at five");
    const auto d = raw(5, 8, "theirs also at five");
    const auto merged = TranscriptMerger::merge({a, b}, {c, d}, true, TranscriptMerger::languages());
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].text, "mine early");
    EXPECT_EQ(merged[1].text, "theirs at five");
    EXPECT_EQ(merged[2].text, "theirs also at five");
    EXPECT_EQ(merged[3], (Transcript::Segment{Speaker::me(), 5, 6, "mine first in input", 0.5f, std::nullopt, 0.1f,
                                              std::nullopt}));
}

Transcript::Segment shown(Speaker speaker, double start, double end,
                          std::optional<std::string> language = std::nullopt) {
    Transcript::Segment segment;
    segment.speaker = speaker;
    segment.start = start;
    segment.end = end;
    segment.text = "x";
    segment.language = std::move(language);
    return segment;
}

std::vector<std::string> texts(const std::vector<RawSegment>& segments) {
    std::vector<std::string> result;
    for (const auto& s : segments) result.push_back(s.text);
    return result;
}

struct SplitCase {
    const char* name;
    RawSegment segment;
    std::vector<Transcript::Turn> turns;
    std::vector<std::string> pieces;
};

TEST(SplitAtTurns, PiecesWhereTheSpeakerChanges) {
    // Words at 0-1, 1-2, 2-3, ... so word i has its midpoint at i + 0.5.
    const auto six = spoken(0, {"a", "b", "c", "d", "e", "f"});
    const SplitCase cases[] = {
        {"two runs of three", six, {{1, 0, 3}, {2, 3, 6}}, {"a b c", "d e f"}},
        {"single first word joins the second run", six, {{1, 0, 1}, {2, 1, 6}}, {" a b c d e f"}},
        {"single last word joins the one before", six, {{1, 0, 5}, {2, 5, 6}}, {" a b c d e f"}},
        {"A single, B, C several: A and B joined, then C", six, {{1, 0, 1}, {2, 1, 3}, {1, 3, 6}},
         {"a b c", "d e f"}},
        {"words outside every turn take the owner before them", six, {{2, 0.2, 0.8}, {1, 3.2, 3.8}},
         {"a b c", "d e f"}},
        {"leading words without a turn take the first owner", six, {{2, 2.2, 2.8}, {1, 4, 6}},
         {"a b c d", "e f"}},
        {"no word in any turn", six, {{2, 10, 11}}, {" a b c d e f"}},
        {"midpoint at a turn's end belongs to the next", six, {{1, 0, 2.5}, {2, 2.5, 6}}, {"a b", "c d e f"}},
        {"first turn in list order wins", six, {{1, 0, 6}, {2, 3, 6}}, {" a b c d e f"}},
        {"a single word is never split", spoken(0, {"a"}), {{1, 0, 0.4}, {2, 0.4, 1}}, {" a"}},
        {"no word timings", raw(0, 6, "no words here"), {{1, 0, 3}, {2, 3, 6}}, {"no words here"}},
        {"no turns", six, {}, {" a b c d e f"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(TranscriptMerger::splitAtTurns({c.segment}, c.turns)), c.pieces) << c.name;
}

TEST(SplitAtTurns, PiecesKeepTimesWordsAndTheSegmentsScores) {
    auto segment = spoken(10, {"hello", "there", "general", "kenobi"});
    segment.noSpeechProb = 0.2f;
    const auto pieces = TranscriptMerger::splitAtTurns({segment}, {{1, 10, 12}, {2, 12, 14}});
    ASSERT_EQ(pieces.size(), 2u);
    RawSegment first = segment;
    first.start = 10;
    first.end = 12;
    first.text = "hello there";  // the words' own spaces keep the pieces readable
    first.words = Words{{" hello", 10, 11}, {" there", 11, 12}};
    EXPECT_EQ(pieces[0], first);
    EXPECT_EQ(pieces[1].text, "general kenobi");
    EXPECT_EQ(pieces[1].start, 12);
    EXPECT_EQ(pieces[1].end, 14);
}

TEST(SplitAtTurns, PiecesWithEmptyTextAreLeftOut) {
    RawSegment segment;
    segment.start = 0;
    segment.end = 4;
    segment.text = "ab";
    segment.words = Words{{"a", 0, 1}, {"b", 1, 2}, {" ", 2, 3}, {"\n", 3, 4}};
    EXPECT_EQ(texts(TranscriptMerger::splitAtTurns({segment}, {{1, 0, 2}, {2, 2, 4}})),
              std::vector<std::string>{"ab"});
}

struct AssignCase {
    const char* name;
    double start;
    double end;
    std::vector<Transcript::Turn> turns;
    Speaker speaker;
};

TEST(AssignParticipants, LargestOverlapElseNearestTurnWithinASecond) {
    const AssignCase cases[] = {
        {"largest total overlap", 0, 10, {{1, 0, 3}, {2, 3, 6}, {1, 6, 8}}, Speaker::participant(1)},
        {"equal overlap goes to the smaller number", 0, 4, {{2, 0, 2}, {1, 2, 4}}, Speaker::participant(1)},
        {"nearest turn a second after", 0, 2, {{3, 3, 4}}, Speaker::participant(3)},
        {"nearest turn just over a second after", 0, 1.99, {{3, 3, 4}}, Speaker::others()},
        {"nearest turn a second before", 5, 6, {{3, 3, 4}}, Speaker::participant(3)},
        {"touching turn counts as nearest", 0, 3, {{3, 3, 4}}, Speaker::participant(3)},
        {"nearest wins over earlier", 10, 11, {{1, 8, 9.1}, {2, 11.5, 12}}, Speaker::participant(2)},
        {"equal gaps go to the earlier turn", 10, 11, {{2, 12, 13}, {1, 8, 9}}, Speaker::participant(2)},
    };
    for (const auto& c : cases) {
        const auto segment = shown(Speaker::others(), c.start, c.end);
        EXPECT_EQ(TranscriptMerger::assignParticipants({segment}, c.turns).at(0).speaker, c.speaker) << c.name;
    }
}

TEST(AssignParticipants, LeavesMineAndEverythingWithoutTurnsAlone) {
    const auto mine = shown(Speaker::me(), 0, 5);
    auto dropped = shown(Speaker::others(), 0, 5);
    dropped.dropped = DropReason::sound;
    const auto assigned = TranscriptMerger::assignParticipants({mine, dropped}, {{4, 0, 5}});
    EXPECT_EQ(assigned[0], mine);
    EXPECT_EQ(assigned[1].speaker, Speaker::participant(4)) << "dropped segments are assigned too";
    EXPECT_EQ(TranscriptMerger::assignParticipants({dropped}, {}).at(0), dropped);
}

TEST(MainLanguage, MostShownSpeech) {
    auto hidden = shown(Speaker::others(), 0, 100, "de");
    hidden.dropped = DropReason::language;
    const std::vector<Transcript::Segment> segments = {
        shown(Speaker::me(), 0, 3, "en"),
        shown(Speaker::others(), 3, 5, "ru"),
        shown(Speaker::others(), 5, 8, "ru"),
        shown(Speaker::others(), 8, 20),
        hidden,
    };
    EXPECT_EQ(TranscriptMerger::mainLanguage(segments), "ru");
    EXPECT_EQ(TranscriptMerger::mainLanguage({shown(Speaker::me(), 0, 3)}), std::nullopt);
    EXPECT_EQ(TranscriptMerger::mainLanguage({}), std::nullopt);
    EXPECT_EQ(TranscriptMerger::mainLanguage({hidden}), std::nullopt);
}

}  // namespace
}  // namespace quorvane::transcription
