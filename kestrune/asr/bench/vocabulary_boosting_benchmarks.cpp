// One 15 s window through VocabularyBoostingSession::rescore: the tiny CTC pair spots the terms,
// and the term-centric pass rescores a 40-word transcript against 10 or 100 terms. The counter
// gives the speed against real time.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/vocabulary_boosting_session.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

constexpr double windowSeconds = 15.0;
constexpr int wordCount = 40;

const char* const transcriptWords[] = {"please", "call", "jon", "smith", "about", "the", "kubernetes", "cluster",
                                       "and", "the", "post", "gress", "database", "before", "friday"};

void BM_SessionRescore(benchmark::State& state) {
    const platform::TemporaryFolder home;
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const auto folder = CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m);
    testing::writeCtcModels(folder);
    const auto models = CtcModels::loadDirect(folder, CtcModelVariant::ctc110m);

    CustomVocabularyContext vocabulary;
    vocabulary.terms.emplace_back("John Smith");
    for (std::int64_t i = 1; i < state.range(0); ++i) vocabulary.terms.emplace_back("Termword" + std::to_string(i));
    const VocabularyBoostingSession session(vocabulary, models, std::nullopt);

    std::string text;
    std::vector<TokenTiming> timings;
    for (int i = 0; i < wordCount; ++i) {
        const std::string word = transcriptWords[i % std::size(transcriptWords)];
        text += (i ? " " : "") + word;
        const double start = windowSeconds * i / wordCount;
        timings.push_back({" " + word, 0, start, start + windowSeconds / wordCount * 0.8, 0.9f});
    }
    // "john smith" a third of the way in, silence around it.
    const auto audio = testing::bandAudio({{0.0f, 50}, {0.2f, 5}, {0.0f, 2}, {0.4f, 5}, {0.0f, 88}});

    for (auto _ : state) benchmark::DoNotOptimize(session.rescore(text, timings, audio));
    state.counters["x_real_time"] =
        benchmark::Counter(windowSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SessionRescore)->ArgName("terms")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::asr
