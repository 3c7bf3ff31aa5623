// The counters every synthesis benchmark reports for the audio one run made: its length and the
// real-time factor, seconds of work per second of audio.
#pragma once

#include <benchmark/benchmark.h>

namespace kestrune::tts::bench {

inline void reportAudioSeconds(benchmark::State& state, double audioSeconds) {
    state.counters["audio_s"] = audioSeconds;
    state.counters["rtf"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace kestrune::tts::bench
