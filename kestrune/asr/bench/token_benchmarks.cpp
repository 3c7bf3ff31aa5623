// CTC decoding over 188 frames (15.04 s of audio at 0.08 s per frame) of 1,025 classes: prefix
// beam search without and with a 10,000-word bigram language model, and the word-spotting
// alignment of a 6-token term. Counters give the speed against real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>

#include "kestrune/asr/parakeet/sliding_window/ctc/arpa_language_model.hpp"
#include "kestrune/asr/parakeet/sliding_window/ctc/ctc_decoder.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_dp_algorithm.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

constexpr std::int64_t frameCount = 188;
constexpr std::int64_t classes = 1025;
constexpr std::int64_t blankId = 1024;
constexpr double audioSeconds = frameCount * 0.08;
constexpr int lmWords = 10000;

// Log-softmax frames: mostly blank, a confident token every few frames, noise elsewhere.
const std::vector<std::vector<float>>& frames() {
    static const auto generated = [] {
        std::mt19937 random(5);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        std::vector<std::vector<float>> matrix(frameCount, std::vector<float>(classes));
        for (std::int64_t t = 0; t < frameCount; ++t) {
            auto& row = matrix[t];
            for (float& logit : row) logit = noise(random);
            if (t % 3 == 0) row[random() % blankId] += 8;
            else row[blankId] += 6;
            float maximum = row[0];
            for (float v : row) maximum = std::max(maximum, v);
            double sum = 0;
            for (float v : row) sum += std::exp(v - maximum);
            const auto logSum = static_cast<float>(std::log(sum)) + maximum;
            for (float& v : row) v -= logSum;
        }
        return matrix;
    }();
    return generated;
}

// Word-initial pieces name language-model words; every fourth piece continues a word.
const CtcVocabulary& vocabulary() {
    static const auto generated = [] {
        CtcVocabulary pieces;
        for (std::int64_t id = 0; id < blankId; ++id)
            pieces[id] = id % 4 == 3 ? "s" + std::to_string(id) : "\u2581w" + std::to_string(id * 7);
        return pieces;
    }();
    return generated;
}

const ARPALanguageModel& languageModel() {
    static const auto loaded = [] {
        const platform::TemporaryFolder folder;
        const auto path = folder.path() / "words.arpa";
        std::mt19937 random(9);
        std::ofstream file(path);
        file << "\\data\\\nngram 1=" << lmWords << "\nngram 2=" << 5 * lmWords << "\n\n\\1-grams:\n";
        for (int word = 0; word < lmWords; ++word) file << -(1.0 + word % 50 / 10.0) << " w" << word << " -0.3\n";
        file << "\n\\2-grams:\n";
        for (int pair = 0; pair < 5 * lmWords; ++pair)
            file << -(0.5 + pair % 30 / 10.0) << " w" << random() % lmWords << " w" << random() % lmWords << "\n";
        file << "\n\\end\\\n";
        file.close();
        return ARPALanguageModel::load(path);
    }();
    return loaded;
}

void reportRealTime(benchmark::State& state) {
    state.counters["x_real_time"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BeamSearch(benchmark::State& state) {
    const ARPALanguageModel* lm = state.range(0) != 0 ? &languageModel() : nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ctcBeamSearch(frames(), vocabulary(), lm, 8, 0.5f, 1.0f, blankId, 8));
    }
    reportRealTime(state);
}
BENCHMARK(BM_BeamSearch)->ArgName("lm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WordSpotting(benchmark::State& state) {
    const std::vector<std::int64_t> term = {12, 407, 33, 33, 980, 5};
    for (auto _ : state) {
        benchmark::DoNotOptimize(CtcDPAlgorithm::ctcWordSpotMultiple(frames(), term, -15, true, blankId));
    }
    reportRealTime(state);
}
BENCHMARK(BM_WordSpotting)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::asr
