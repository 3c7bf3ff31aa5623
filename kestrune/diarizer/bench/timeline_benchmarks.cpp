// One hour of 4-speaker diarizer output through the timeline in 0.48 s chunks, and the error
// rate of that hour at a 0.01 s grid. Counters give the speed against real time.
#include <benchmark/benchmark.h>

#include <random>

#include "kestrune/diarizer/diarization_der.hpp"
#include "kestrune/diarizer/diarizer_timeline.hpp"

namespace kestrune::diarizer {
namespace {

constexpr double hourSeconds = 3600;
constexpr std::int64_t speakers = 4;
constexpr float frameSeconds = 0.08f;
constexpr std::int64_t chunkFrames = 6;      // 0.48 s
constexpr std::int64_t lookAheadFrames = 7;  // tentative frames after each chunk

struct Hour {
    std::vector<float> predictions;  // frame-major
    std::vector<DERSpeakerSegment> reference;
};

// Turns of 1 to 12 s by a random speaker, with some overlap and noisy activities.
const Hour& hour() {
    static const Hour generated = [] {
        Hour hour;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> noise(0.0f, 0.3f);
        const auto frames = static_cast<std::int64_t>(hourSeconds / frameSeconds);
        hour.predictions.assign(static_cast<std::size_t>(frames * speakers), 0.0f);
        std::int64_t frame = 0;
        while (frame < frames) {
            const auto speaker = static_cast<std::int64_t>(random() % speakers);
            const auto length = std::min<std::int64_t>(12 + random() % 138, frames - frame);
            for (auto f = frame; f < frame + length; ++f)
                for (std::int64_t s = 0; s < speakers; ++s)
                    hour.predictions[static_cast<std::size_t>(f * speakers + s)] =
                        s == speaker ? 1.0f - noise(random) : noise(random);
            hour.reference.push_back({"S" + std::to_string(speaker), frame * frameSeconds,
                                      (frame + length) * static_cast<double>(frameSeconds)});
            frame += length;
        }
        return hour;
    }();
    return generated;
}

std::vector<DERSpeakerSegment> runHour(const Hour& input, DiarizerTimeline& timeline) {
    const auto frames = static_cast<std::int64_t>(input.predictions.size()) / speakers;
    for (std::int64_t start = 0; start < frames; start += chunkFrames) {
        const auto end = std::min(start + chunkFrames, frames);
        const auto aheadEnd = std::min(end + lookAheadFrames, frames);
        const auto at = [&](std::int64_t f) { return input.predictions.begin() + f * speakers; };
        timeline.addChunk(DiarizerChunkResult(start, std::vector<float>(at(start), at(end)), end - start,
                                              std::vector<float>(at(end), at(aheadEnd)), aheadEnd - end));
    }
    timeline.finalize();
    std::vector<DERSpeakerSegment> hypothesis;
    for (const auto& [slot, speaker] : timeline.speakers())
        for (const auto& segment : speaker->finalizedSegments())
            hypothesis.push_back({speaker->description(), segment.startTime(), segment.endTime()});
    return hypothesis;
}

DiarizerTimelineConfig config() {
    auto config = DiarizerTimelineConfig::sortformerDefault();
    config.minFramesOff = 2;
    config.maxStoredFrames = 1500;  // two minutes of history
    return config;
}

void BM_TimelineHourInChunks(benchmark::State& state) {
    const auto& input = hour();
    for (auto _ : state) {
        DiarizerTimeline timeline(config());
        benchmark::DoNotOptimize(runHour(input, timeline));
    }
    state.counters["xRealTime"] =
        benchmark::Counter(hourSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimelineHourInChunks)->Unit(benchmark::kMillisecond);

void BM_ErrorRateOfTheHour(benchmark::State& state) {
    const auto& input = hour();
    DiarizerTimeline timeline(config());
    const auto hypothesis = runHour(input, timeline);
    double der = 0;
    for (auto _ : state) der = DiarizationDER::compute(input.reference, hypothesis, 0.01).der;
    state.counters["der"] = der;
    state.counters["xRealTime"] =
        benchmark::Counter(hourSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ErrorRateOfTheHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::diarizer
