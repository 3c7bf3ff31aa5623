#include <gtest/gtest.h>

#include <random>

#include "app/library/tests/library_fixture.hpp"

namespace quorvane::library {
namespace {

using testing_support::id;
using testing_support::LibraryFixture;

const std::string open = "\x01", close = "\x02", cut = "\u2026";

struct QueryCase {
    const char* query;
    std::set<std::string> phrases;  // texts of the phrases found
};
class SearchQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(SearchQuery, FindsPhrasesWhoseWordsStartWithEveryToken) {
    LibraryFixture fixture;
    fixture.addRecording(id(1), "Call", "2026-01-01 10:00:00.000");
    fixture.addTranscript(id(2), id(1), "2026-01-01 11:00:00.000");
    std::map<std::int64_t, std::string> texts;
    for (const char* text : {"the budget is tight", "Buddy called", "plan the budget", "planning ahead",
                             "Meet at the Café", "Ünïcode support", "I don't know", "room 101 booked",
                             "say \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 twice"}) {
        texts[fixture.addSegment(id(2), static_cast<double>(texts.size()), text)] = text;
    }
    const auto matches = fixture.database.search(GetParam().query, 100);
    std::set<std::string> found;
    if (!matches.empty()) {
        ASSERT_EQ(matches.size(), 1u);
        for (const auto& hit : matches.at(id(1)).hits) found.insert(texts.at(hit.id));
        EXPECT_EQ(matches.at(id(1)).count, static_cast<int>(found.size()));
    }
    EXPECT_EQ(found, GetParam().phrases) << "query: " << GetParam().query;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SearchQuery,
    testing::Values(QueryCase{"Bud", {"the budget is tight", "Buddy called", "plan the budget"}},
                    QueryCase{"get", {}},
                    QueryCase{"budget plan", {"plan the budget"}},
                    QueryCase{"plan, BUDGET!", {"plan the budget"}},
                    QueryCase{"cafe", {"Meet at the Café"}},
                    QueryCase{"unicode", {"Ünïcode support"}},
                    QueryCase{"don't", {"I don't know"}},
                    QueryCase{"10", {"room 101 booked"}},
                    QueryCase{"\xD0\xBF\xD1\x80\xD0\xB8", {"say \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 twice"}},
                    QueryCase{"AND", {}},
                    QueryCase{"\xE2\x82\xAC", {}}));  // a euro sign alone: FTS5's tokenizer drops it

TEST(Search, PunctuationOnlyReturnsNothingWithoutTouchingTheDatabase) {
    LibraryFixture fixture;
    // Inside a transaction of the same queue, any database access would throw.
    fixture.database.queue.read([&](Database&) {
        EXPECT_TRUE(fixture.database.search(",.!  ?", 3).empty());
        EXPECT_TRUE(fixture.database.search("", 3).empty());
        return 0;
    });
}

TEST(Search, OrdersHitsByNewestTranscriptThenStartAndCountsEveryMatch) {
    LibraryFixture fixture;
    fixture.addRecording(id(1), "Weekly", "2026-01-01 10:00:00.000");
    fixture.addTranscript(id(2), id(1), "2026-01-01 11:00:00.000");  // older
    fixture.addTranscript(id(3), id(1), "2026-01-02 11:00:00.000");  // newer
    for (double start : {50.0, 10.0, 40.0, 30.0, 20.0}) fixture.addSegment(id(2), start, "budget old");
    const auto newerLate = fixture.addSegment(id(3), 90.0, "budget new");
    const auto newerEarly = fixture.addSegment(id(3), 80.0, "budget new");
    fixture.addRecording(id(4), "Other", "2026-01-03 10:00:00.000");
    fixture.addTranscript(id(5), id(4), "2026-01-03 11:00:00.000");
    const auto other = fixture.addSegment(id(5), 7.0, "the Budget again");
    fixture.addSegment(id(5), 8.0, "nothing here");

    const auto matches = fixture.database.search("budget", 3);
    ASSERT_EQ(matches.size(), 2u);
    const auto& weekly = matches.at(id(1));
    EXPECT_EQ(weekly.count, 7);
    ASSERT_EQ(weekly.hits.size(), 3u);
    EXPECT_EQ(weekly.hits[0].id, newerEarly);
    EXPECT_EQ(weekly.hits[1].id, newerLate);
    EXPECT_EQ(weekly.hits[2].transcriptID, id(2));
    EXPECT_EQ(weekly.hits[2].startSec, 10.0);
    EXPECT_EQ(weekly.hits[0].snippet, open + "budget" + close + " new");
    EXPECT_EQ(matches.at(id(4)), (LibraryDatabase::Match{{{other, id(4), id(5), 7.0,
                                                           "the " + open + "Budget" + close + " again"}},
                                                          1}));
}

// A search cancelled at its start, inside its full-text statement or after
// it ends empty, and leaves the connection as it found it.
TEST(Search, ACancelledSearchStopsEmptyAndTheNextOneRunsInFull) {
    LibraryFixture fixture;
    fixture.addRecording(id(1), "Weekly", "2026-01-01 10:00:00.000");
    fixture.addTranscript(id(2), id(1), "2026-01-01 11:00:00.000");
    fixture.database.queue.write([&](Database& db) {
        testing_support::IndexRows rows(db);
        for (int i = 0; i < 3000; ++i) {
            rows.segment.execute(id(2).toString(), "me", i, i + 1, "budget number " + std::to_string(i));
        }
    });
    const auto full = fixture.database.search("b", 3);
    ASSERT_EQ(full.at(id(1)).count, 3000);

    // Cancelled from the n-th time it is asked on.
    for (const int n : {1, 2, 3, 6}) {
        int asked = 0;
        EXPECT_TRUE(fixture.database.search("b", 3, [&] { return ++asked >= n; }).empty()) << n;
        EXPECT_GE(asked, n);
        EXPECT_EQ(fixture.database.search("b", 3), full) << n;
    }
    int asked = 0;
    EXPECT_EQ(fixture.database.search("b", 3, [&] { return ++asked < 0; }), full);
    // The statement itself asked, not only the steps between statements.
    EXPECT_GT(asked, 5);
}

// A generated index whose layout exercises every road of the search: several
// transcripts per recording (some with the same createdAt), transcripts whose
// phrases were written interleaved (their id spans overlap), deleted phrases,
// an empty transcript, equal start times, words common and rare.
// Twelve recordings of one to three transcripts, some sharing a createdAt,
// some with their phrases interleaved with others' ids, one without phrases,
// some phrases deleted; "budget" in about half the phrases, "rare" seldom.
void fillMixedLibrary(LibraryFixture& fixture) {
    const std::vector<std::string> words = {"budget", "plan", "planning", "alpha", "beta", "gamma", "delta", "rare"};
    std::mt19937 random(11);
    auto phrase = [&] {
        std::string text;
        for (int w = 0; w < 6; ++w) {
            // "rare" about once in 200 words; "budget" in about half the phrases
            const auto r = random() % 200;
            const std::string& word = r == 0 ? words[7] : words[r % 7 == 0 ? 0 : 1 + r % 6];
            text += (w ? " " : "") + word;
        }
        return text;
    };
    // One transaction: a write per phrase would make the test slow.
    fixture.database.queue.write([&](Database& db) {
        testing_support::IndexRows rows(db);
        int next = 1;
        std::vector<std::string> interleaved;
        for (int r = 0; r < 12; ++r) {
            const auto recording = id(next++).toString();
            rows.recording.execute(recording, "Call", "2026-01-01 10:00:00.000", recording);
            const int transcripts = 1 + r % 3;
            for (int t = 0; t < transcripts; ++t) {
                const auto transcript = id(next++).toString();
                // transcripts 0 and 1 of every third recording share a createdAt
                const int day = (r % 3 == 0 && t < 2) ? 1 : 1 + t;
                rows.transcript.execute(transcript, recording, "test", "2026-01-0" + std::to_string(day) + " 11:00:00.000");
                if (r % 4 == 1) {
                    interleaved.push_back(transcript);
                    continue;
                }
                const int phrases = (r == 5 && t == 0) ? 0 : 40 + static_cast<int>(random() % 40);
                for (int p = 0; p < phrases; ++p) {
                    const double start = (p * 7) % 50;
                    rows.segment.execute(transcript, "me", start, start + 1, phrase());
                }
            }
        }
        for (int p = 0; p < 60; ++p) {
            for (const auto& transcript : interleaved) rows.segment.execute(transcript, "me", 60.0 - p, 61.0 - p, phrase());
        }
        db.execute("DELETE FROM segment WHERE id % 13 = 0");
    });

}

TEST(Search, GivesTheSameMatchesAsNumberingEveryPhrase) {
    LibraryFixture fixture;
    fillMixedLibrary(fixture);

    for (const char* query : {"budget", "plan", "planning", "pla budg", "rare", "gam", "nothing", "alpha beta"}) {
        for (const int hits : {1, 3, 50}) {
            EXPECT_EQ(fixture.database.search(query, hits), fixture.database.searchNumberingEveryMatch(query, hits))
                << "query \"" << query << "\", " << hits << " hits per recording";
        }
    }
}

// The first screen: the first recordings of the list that match, each with
// the same match as the whole search gives it.
TEST(Search, TheFirstScreenIsTheWholeSearchCutToTheFirstMatchingRecordingsOfTheList) {
    LibraryFixture fixture;
    fillMixedLibrary(fixture);
    std::vector<platform::Uuid> order;
    fixture.database.queue.read([&](Database& db) {
        db.forEachRow("SELECT id FROM recording ORDER BY id DESC", [&](const SqlRow& row) {
            order.push_back(*platform::Uuid::parse(row.get<std::string>("id")));
        });
    });
    ASSERT_EQ(order.size(), 12u);
    for (const char* query : {"b", "p", "pl", "a b", "g", "r", "budget", "rare", "x", "bud", "pla", "plann",
                              "planning", "alp bet", "pla budg", "gamma b", "rar", "budgets", "xyz"}) {
        const auto whole = fixture.database.search(query, 3);
        for (const std::size_t wanted : {1u, 4u, 50u}) {
            std::unordered_map<platform::Uuid, LibraryDatabase::Match> expected;
            for (const auto& recording : order) {
                if (expected.size() == wanted) break;
                if (const auto found = whole.find(recording); found != whole.end()) expected.insert(*found);
            }
            EXPECT_EQ(fixture.database.searchFirst(query, 3, order, wanted), expected)
                << "query \"" << query << "\", the first " << wanted;
        }
    }
    // It looks at no more recordings than it was asked for and a few spare.
    std::vector<platform::Uuid> longList(LibraryDatabase::spare + 1, id(999));
    longList.push_back(order.front());
    EXPECT_TRUE(fixture.database.searchFirst("b", 3, longList, 1).empty());
}

// Longer prefixes are found through the indexed ones and checked phrase by
// phrase: the check tokenizes as the full-text table does.
TEST(Search, TheFirstScreenOfLongerPrefixesMatchesAsTheFullTextIndexDoes) {
    LibraryFixture fixture;
    fixture.addRecording(id(1), "Call", "2026-01-01 10:00:00.000");
    fixture.addTranscript(id(2), id(1), "2026-01-01 11:00:00.000");
    for (const char* text : {"the budget is tight", "Buddy called", "plan the budget", "planning ahead",
                             "Meet at the Café", "Ünïcode support", "I don't know", "I don\u2019t know",
                             "room 101 booked", "say \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 twice",
                             "\u4F1A\u8BAE\u8BB0\u5F55 done", "the\u2014budget line", "theory then them"}) {
        fixture.addSegment(id(2), 1, text);
    }
    const std::vector<platform::Uuid> order = {id(1)};
    for (const char* query :
         {"the", "the bud", "budget the", "bud plan", "caf", "CAFÉ", "ünï", "unicode", "don't", "don\u2019t",
          "don\u2019t kn", "\u2019t", "t\u2014bud", "the\u2014bu", "101", "10 boo", "\xD0\xBF\xD1\x80\xD0\xB8",
          "\u4F1A\u8BAE", "\u4F1A\u8BAE\u8BB0", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "budget \xE2\x82\xAC",
          "theo", "thex", "and", "ahead planning"}) {
        EXPECT_EQ(fixture.database.searchFirst(query, 100, order, 1), fixture.database.search(query, 100))
            << "query \"" << query << "\"";
    }
}

TEST(Search, OnlyOneAndTwoLetterPrefixesCountAsIndexed) {
    struct Case {
        const char* query;
        bool indexed;
    };
    for (const auto& c : {Case{"k", true}, Case{"ka", true}, Case{"Ka b", true}, Case{"é", true}, Case{"éa", true},
                          Case{"kal", false}, Case{"ka bud", false}, Case{"éaé", false}, Case{"?!", false},
                          Case{"", false}}) {
        EXPECT_EQ(LibraryDatabase::hasOnlyIndexedPrefixes(c.query), c.indexed) << c.query;
    }
}

TEST(SearchTerms, SplitsOnNonLettersAndFoldsCaseAndDiacritics) {
    EXPECT_EQ(LibraryDatabase::searchTerms("Élan, don't  stop-Stop 42"),
              (std::vector<std::string>{"elan", "don", "t", "stop", "stop", "42"}));
    EXPECT_EQ(LibraryDatabase::searchTerms("?!"), std::vector<std::string>());
}

struct SnippetCase {
    std::string text;
    std::string query;
    std::string snippet;
};
class Snippet : public testing::TestWithParam<SnippetCase> {};

TEST_P(Snippet, HighlightsWordsAndCutsLongLeads) {
    const auto& c = GetParam();
    EXPECT_EQ(LibraryDatabase::snippet(c.text, LibraryDatabase::searchTerms(c.query), 40), c.snippet)
        << "text: " << c.text;
}

const std::string x50(50, 'x'), y20(20, 'y'), z28(28, 'z'), y49(49, 'y');
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Snippets, Snippet,
    testing::Values(
        // The match begins 38 characters in: no cut.
        SnippetCase{"We should look again at the quarterly budget before Friday", "budget",
                    "We should look again at the quarterly " + open + "budget" + close + " before Friday"},
        // 101 characters in: start after the first space from 40 characters back.
        SnippetCase{x50 + " " + y20 + " " + z28 + " budget end", "budget",
                    cut + z28 + " " + open + "budget" + close + " end"},
        // No space in those 40 characters: start at the match itself.
        SnippetCase{x50 + " " + y49 + " budget end", "budget", cut + open + "budget" + close + " end"},
        // Characters, not bytes: 39 two-byte letters before the match is still within the lead.
        SnippetCase{repeated("\u00E9", 39) + " budget", "budget", repeated("\u00E9", 39) + " " + open + "budget" + close},
        SnippetCase{"budget plan and the planned budgets", "budget plan",
                    open + "budget" + close + " " + open + "plan" + close + " and the " + open + "planned" + close +
                        " " + open + "budgets" + close},
        SnippetCase{"Ünïcode works", "unicode", open + "Ünïcode" + close + " works"},
        SnippetCase{"I don't know that", "don't", "I " + open + "don't" + close + " know " + open + "that" + close},
        SnippetCase{"nothing matches here", "budget", "nothing matches here"},
        // A phrase of megabytes shows its first 4 kB, cut at a character.
        SnippetCase{"the budget " + std::string(10'000'000, 'a'), "budget",
                    "the " + open + "budget" + close + " " + std::string(4096 - 11, 'a') + cut},
        SnippetCase{"a" + repeated("\u00E9", 3000), "budget", "a" + repeated("\u00E9", 2047) + cut}));

}  // namespace
}  // namespace quorvane::library
