// LuxTts's English front end: 10 kB of English prose (numbers, money, dates, titles,
// abbreviations, capitals) through the normalizer and the grapheme-to-phoneme converter, over
// the lexicon the build generates. Reports bytes of text per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "test_support/paths/beside_program.hpp"

namespace {

using namespace kestrune::tts;

// The first 10 kB of the file LUX_TTS_BENCH_TEXT names (a fortune file, a changelog), else
// a paragraph of our own repeated.
std::string tenKilobytesOfEnglish() {
    if (const char* file = std::getenv("LUX_TTS_BENCH_TEXT")) {
        std::ifstream in(file, std::ios::binary);
        std::string text(10 * 1024, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (!text.empty()) return text;
    }
    static const char* const paragraph =
        "On March 5, 2024, Dr. Smith of 221B Baker St. paid $1,250.50 for 3 tickets to the 10:30 a.m. show. "
        "The FBI and NASA met in Washington, D.C., where they record every meeting; we live near the river. "
        "About 45% of the 1,200 people polled said they'd read the report by Friday the 13th. "
        "Mrs. Jones bought 2 kg of apples, 500 g of cheese and a 1.5 L bottle, then drove 12 km home at 50 mph. "
        "It was, in fact, the best of times and the worst of times; nobody could object to the plan. ";
    std::string text;
    while (text.size() < 10 * 1024) text += paragraph;
    return text;
}

void BM_LuxTtsFrontEnd(benchmark::State& state) {
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::error);
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    static const LuxTtsG2p g2p;
    const std::string text = tenKilobytesOfEnglish();
    std::string phonemes;
    for (auto _ : state) {
        phonemes = g2p.phonemize(text);
        benchmark::DoNotOptimize(phonemes.data());
    }
    if (phonemes.empty()) state.SkipWithError("the front end wrote nothing");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LuxTtsFrontEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
