#include <gtest/gtest.h>

#include <thread>

#include "kestrune/shared/asr_performance_metrics.hpp"
#include "kestrune/shared/progress_emitter.hpp"

namespace kestrune {
namespace {

std::vector<double> drain(const ProgressEmitter::Stream& stream) {
    std::vector<double> values;
    while (auto value = stream.next()) values.push_back(*value);
    return values;
}

TEST(ProgressEmitter, SessionStartsAtZeroClampsReportsAndEndsAtOne) {
    ProgressEmitter emitter;
    emitter.report(0.3);  // no session: dropped
    const auto stream = emitter.ensureSession();
    EXPECT_EQ(emitter.ensureSession(), stream) << "the open session is reused";
    emitter.report(-0.5);
    emitter.report(0.42);
    emitter.report(1.7);
    emitter.finishSession();
    emitter.finishSession();
    emitter.report(0.9);
    EXPECT_EQ(drain(stream), (std::vector<double>{0.0, 0.0, 0.42, 1.0, 1.0}));
}

TEST(ProgressEmitter, FailedSessionEndsWithTheErrorAndNoOne) {
    ProgressEmitter emitter;
    const auto stream = emitter.ensureSession();
    emitter.report(0.5);
    emitter.failSession(std::make_exception_ptr(std::runtime_error("decoder failed")));
    EXPECT_EQ(stream.next(), 0.0);
    EXPECT_EQ(stream.next(), 0.5);
    EXPECT_THROW(stream.next(), std::runtime_error);
    emitter.failSession(nullptr);  // idle: nothing to end
}

TEST(ProgressEmitter, NewSessionIsANewStreamWhileTheOldOneHasEnded) {
    ProgressEmitter emitter;
    const auto first = emitter.ensureSession();
    emitter.finishSession();
    const auto second = emitter.ensureSession();
    EXPECT_FALSE(second == first);
    emitter.report(0.25);
    EXPECT_EQ(drain(first), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(second.next(), 0.0);
    EXPECT_EQ(second.next(), 0.25);
}

TEST(ProgressEmitter, WatcherOnAnotherThreadSeesEveryValueInOrder) {
    ProgressEmitter emitter;
    const auto stream = emitter.ensureSession();
    std::vector<double> seen;
    std::thread watcher([&] { seen = drain(stream); });
    for (int i = 1; i < 100; ++i) emitter.report(i / 100.0);
    emitter.finishSession();
    watcher.join();
    ASSERT_EQ(seen.size(), 101u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
}

TEST(ASRPerformanceMetrics, SummaryShowsEachStage) {
    const ASRPerformanceMetrics metrics{0.1234, 0.5, 0.25, 1.0, 42.37f, 512.04f, 85.0f};
    EXPECT_EQ(metrics.summary(),
              "Performance Metrics:\n- Preprocessor: 0.123s\n- Encoder: 0.500s\n- Decoder: 0.250s\n- Total: 1.000s\n"
              "- RTFx: 42.4x real-time\n- Peak Memory: 512.0 MB\n- GPU Utilization: 85.0%");
    auto unknown = metrics;
    unknown.gpuUtilization.reset();
    EXPECT_NE(unknown.summary().find("- GPU Utilization: N/A"), std::string::npos);
    EXPECT_NE(unknown.summary().back(), '\n');
}

TEST(ASRPerformanceMetrics, JsonRoundTripKeepsAbsentUtilizationAbsent) {
    const ASRPerformanceMetrics metrics{0.1, 0.2, 0.3, 0.6, 42.37f, 512.5f, std::nullopt};
    const nlohmann::json json = metrics;
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(json.dump(), R"({"decoderTime":0.3,"encoderTime":0.2,"peakMemoryMB":512.5,"preprocessorTime":0.1,)"
                           R"("rtfx":42.37,"totalProcessingTime":0.6})");
    EXPECT_EQ(json.get<ASRPerformanceMetrics>(), metrics);

    auto withGpu = metrics;
    withGpu.gpuUtilization = 12.5f;
    EXPECT_EQ(nlohmann::json(withGpu).get<ASRPerformanceMetrics>(), withGpu);
}

TEST(ASRPerformanceMetrics, DecodingNeedsEveryKeyButUtilization) {
    auto json = nlohmann::json(ASRPerformanceMetrics{});
    for (const char* key : {"preprocessorTime", "encoderTime", "decoderTime", "totalProcessingTime", "rtfx",
                            "peakMemoryMB"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<ASRPerformanceMetrics>(), nlohmann::json::out_of_range) << key;
    }
    json["rtfx"] = "fast";
    EXPECT_THROW(json.get<ASRPerformanceMetrics>(), nlohmann::json::type_error);
}

}  // namespace
}  // namespace kestrune
