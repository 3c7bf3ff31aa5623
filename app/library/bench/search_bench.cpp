// Search over a generated index of 2,000 one-hour transcripts: 600 phrases of
// 8-20 words each per transcript (1.2 million phrases), words drawn from a
// Zipf-like vocabulary of 5,000 made-up words plus a few real ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>

#include "app/library/library_database.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/temporary_folder.hpp"

namespace quorvane::library {
namespace {

constexpr int recordings = 2000;
constexpr int phrasesPerTranscript = 600;  // one every 6 s for an hour

std::vector<std::string> vocabulary() {
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa", "dri", "ston",
                                      "bel", "gar", "fen", "quo", "wil", "hap", "jun", "cor"};
    std::vector<std::string> words = {"budget", "quarterly", "planning", "customer", "release", "friday"};
    std::mt19937 random(7);
    while (words.size() < 5000) {
        std::string word;
        const int length = 2 + static_cast<int>(random() % 3);
        for (int i = 0; i < length; ++i) word += syllables[random() % 20];
        words.push_back(word);
    }
    return words;
}

struct GeneratedIndex {
    testing_support::TemporaryFolder folder;
    LibraryDatabase database = LibraryDatabase::open(folder / "Library.sqlite");

    GeneratedIndex() {
        const auto words = vocabulary();
        // Zipf-like: the rank-r word is drawn with weight 1 / (r + 10).
        std::vector<double> weights;
        for (std::size_t r = 0; r < words.size(); ++r) weights.push_back(1.0 / (static_cast<double>(r) + 10));
        std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
        std::mt19937 random(42);
        database.queue.write([&](Database& db) {
            testing_support::IndexRows rows(db);
            for (int r = 0; r < recordings; ++r) {
                const auto recordingID = platform::Uuid::random().toString();
                const auto transcriptID = platform::Uuid::random().toString();
                const std::string date = "2026-01-01 10:00:00.000";
                rows.recording.execute(recordingID, "Call " + std::to_string(r), date, "folder" + std::to_string(r));
                rows.transcript.execute(transcriptID, recordingID, "bench", date);
                for (int p = 0; p < phrasesPerTranscript; ++p) {
                    std::string text;
                    const int length = 8 + static_cast<int>(random() % 13);
                    for (int w = 0; w < length; ++w) {
                        if (w) text += ' ';
                        text += words[pick(random)];
                    }
                    rows.segment.execute(transcriptID, "others", p * 6.0, p * 6.0 + 5.5, text);
                }
            }
        });
    }
};

GeneratedIndex& index() {
    static GeneratedIndex generated;
    return generated;
}

// Searches for the vocabulary word of rank state.range(0) (0 is "budget",
// found in about a fifth of all phrases), or for a two-word prefix query.
void searchWord(benchmark::State& state) {
    auto& generated = index();
    const auto query = vocabulary()[static_cast<std::size_t>(state.range(0))];
    std::size_t found = 0;
    for (auto _ : state) {
        auto matches = generated.database.search(query, 3);
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(query);
    state.counters["recordings"] = static_cast<double>(found);
}
BENCHMARK(searchWord)->Arg(0)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

// The same searches as one query that numbers every matching phrase: the
// reference the figures above are read against.
void searchWordReference(benchmark::State& state) {
    auto& generated = index();
    const auto query = vocabulary()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(generated.database.searchNumberingEveryMatch(query, 3));
    state.SetLabel(query);
}
BENCHMARK(searchWordReference)->Arg(0)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void searchTwoPrefixes(benchmark::State& state) {
    auto& generated = index();
    for (auto _ : state) benchmark::DoNotOptimize(generated.database.search("quar plan", 3));
}
BENCHMARK(searchTwoPrefixes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

// A one-letter prefix while typing: nearly every phrase matches.
void searchOneLetter(benchmark::State& state) {
    auto& generated = index();
    for (auto _ : state) benchmark::DoNotOptimize(generated.database.search("k", 3));
}
BENCHMARK(searchOneLetter)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// Two letters, as typed next: still nearly half of all phrases.
void searchTwoLetters(benchmark::State& state) {
    auto& generated = index();
    for (auto _ : state) benchmark::DoNotOptimize(generated.database.search("ka", 3));
}
BENCHMARK(searchTwoLetters)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// The recordings in the order the list shows them.
const std::vector<platform::Uuid>& listed() {
    static const auto ids = index().database.queue.read([](Database& db) {
        std::vector<platform::Uuid> ids;
        db.forEachRow("SELECT id FROM recording ORDER BY title DESC", [&](const SqlRow& row) {
            ids.push_back(*platform::Uuid::parse(row.get<std::string>("id")));
        });
        return ids;
    });
    return ids;
}

// Times `search` and prints its ratio to its limit, the common-word search of
// searchWord/0 (median of three) timed in the same run, as `of_word_search`.
template <class Search>
void againstTheWordSearch(benchmark::State& state, Search&& search) {
    auto& generated = index();
    using Clock = std::chrono::steady_clock;
    std::size_t found = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        const auto start = Clock::now();
        auto matches = search();
        spent += Clock::now() - start;
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    std::vector<Clock::duration> word;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(generated.database.search("budget", 3));
        word.push_back(Clock::now() - start);
    }
    std::sort(word.begin(), word.end());
    state.counters["recordings"] = static_cast<double>(found);
    state.counters["of_word_search"] = std::chrono::duration<double>(spent).count() /
                                       static_cast<double>(state.iterations()) /
                                       std::chrono::duration<double>(word[1]).count();
}

// What the recordings list waits for before it shows anything of a one-letter
// search: its first screen. Read against searchWord/0 and searchOneLetter.
void searchOneLetterFirstScreen(benchmark::State& state) {
    const auto& order = listed();
    againstTheWordSearch(state, [&] { return index().database.searchFirst("k", 3, order, 20); });
}
BENCHMARK(searchOneLetterFirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

// Longer prefixes as typed: "sto", "cor" and "ston" each start about 280 words
// and match about half of all phrases; the last is the rare word of
// searchWord/2000. Their first screens, and the whole searches the list
// would otherwise wait for.
std::string longerPrefix(std::int64_t n) {
    if (n == 3) return vocabulary()[2000];
    return std::array<const char*, 3>{"sto", "cor", "ston"}[static_cast<std::size_t>(n)];
}

void searchPrefixFirstScreen(benchmark::State& state) {
    const auto& order = listed();
    const auto query = longerPrefix(state.range(0));
    againstTheWordSearch(state, [&] { return index().database.searchFirst(query, 3, order, 20); });
    state.SetLabel(query);
}
BENCHMARK(searchPrefixFirstScreen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

void searchPrefix(benchmark::State& state) {
    const auto query = longerPrefix(state.range(0));
    againstTheWordSearch(state, [&] { return index().database.search(query, 3); });
    state.SetLabel(query);
}
BENCHMARK(searchPrefix)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

// Its reference: the one-letter prefix numbering every matching phrase.
void searchOneLetterReference(benchmark::State& state) {
    auto& generated = index();
    for (auto _ : state) benchmark::DoNotOptimize(generated.database.searchNumberingEveryMatch("k", 3));
}
BENCHMARK(searchOneLetterReference)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace
}  // namespace quorvane::library
