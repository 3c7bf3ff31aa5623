// The counters every synthesis benchmark reports for the audio one run made: its length and the
// real-time factor, seconds of work per second of audio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace kestrune::tts::bench {

inline void reportAudioSeconds(benchmark::State& state, double audioSeconds) {
    state.counters["audio_s"] = audioSeconds;
    state.counters["rtf"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs synthesize(seed) once an iteration with seeds 1, 2, … and returns the last run's sample count.
template <class Synthesize>
std::size_t samplesOfSeededRuns(benchmark::State& state, Synthesize&& synthesize) {
    std::size_t samples = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        const auto audio = synthesize(seed++);
        samples = audio.size();
        benchmark::DoNotOptimize(audio.data());
    }
    return samples;
}

}  // namespace kestrune::tts::bench
