// Greedy transducer decoding of one 15 s window (240,000 samples, 188 encoder frames of 1,024
// channels) with the tiny test decoder and joint networks: a token every third frame, blanks
// between. Counters give the time per joint step and the speed against real time, so the
// decoder's own work per step can be read against the model calls it makes.
#include <benchmark/benchmark.h>

#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_v3.hpp"
#include "kestrune/asr/tests/tdt_test_models.hpp"

namespace kestrune::asr {
namespace {

constexpr std::int64_t frameCount = 188;
constexpr std::int64_t hiddenSize = 1024;
constexpr double audioSeconds = 240000.0 / 16000.0;

void BM_DecodeWindow(benchmark::State& state) {
    test_support::ml::TempDir folder;
    const auto joint = testing::tinyJoint(folder.path() / "joint", hiddenSize);
    const auto decoder = testing::tinyDecoder(folder.path() / "decoder");
    std::vector<testing::Frame> frames(frameCount);
    for (std::int64_t t = 0; t < frameCount; t += 3) frames[t] = {t % 1000, 0.9f, 1};

    ASRConfig config;
    config.tdtConfig.blankId = testing::blank;
    config.tdtConfig.maxTokensPerChunk = frameCount;
    TdtDecodeRequest request;
    request.encoderOutput = testing::encoderFrames(frames, hiddenSize);
    request.encoderSequenceLength = frameCount;
    request.actualAudioFrames = frameCount;
    request.decoderModel = decoder.get();
    request.jointModel = joint.get();
    request.initialTimeIndexOverride = 0;

    const auto jointBefore = joint->predictionCount();
    for (auto _ : state) {
        auto decoderState = TdtDecoderState::make(2);
        benchmark::DoNotOptimize(TdtDecoderV3(config).decodeWithTimings(request, decoderState));
    }
    const auto jointSteps = static_cast<double>(joint->predictionCount() - jointBefore);
    state.counters["joint_steps_per_window"] = jointSteps / static_cast<double>(state.iterations());
    state.counters["time_per_joint_step"] =
        benchmark::Counter(jointSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_real_time"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::asr
