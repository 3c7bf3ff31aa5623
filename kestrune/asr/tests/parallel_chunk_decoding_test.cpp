#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/tests/tone_models.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::asr {
namespace {

namespace tdt = test_support::ml::tdt;
using tdt::ToneModelSet;
using Reads = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Samples in memory that note every read of more than one frame, and can fail one.
class RecordingSource : public AudioSampleSource {
public:
    explicit RecordingSource(std::vector<float> samples, std::optional<std::int64_t> failingOffset = std::nullopt)
        : inner_(std::move(samples)), failingOffset_(failingOffset) {}
    std::int64_t sampleCount() const override { return inner_.sampleCount(); }
    void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override {
        if (count > 1280) {
            std::lock_guard guard(lock_);
            reads_.emplace_back(offset, count);
        }
        if (offset == failingOffset_) throw std::runtime_error("read failed");
        inner_.copySamples(destination, offset, count);
    }
    Reads reads() const {
        std::lock_guard guard(lock_);
        return reads_;
    }

private:
    ArrayAudioSampleSource inner_;
    std::optional<std::int64_t> failingOffset_;
    mutable std::mutex lock_;
    mutable Reads reads_;
};

ASRConfig withWorkers(std::int64_t workers, bool seamGapRepair = true) {
    ASRConfig config;
    config.parallelChunkConcurrency = workers;
    config.seamGapRepair = seamGapRepair;
    return config;
}

// `count` one-piece words, `gapSeconds` of silence between them.
tdt::ToneScript spacedWords(ToneModelSet set, int count, double gapSeconds) {
    std::vector<std::string> pieces;
    for (int i = 0; i < count; ++i) pieces.push_back(tdt::tonePieces()[std::size_t(3 + i % 20)]);
    tdt::ScriptTiming timing;
    timing.gapSeconds = gapSeconds;
    return tdt::speak(set, pieces, timing);
}

// The script's words as the recognizer writes them.
std::string expectedText(const tdt::ToneScript& script, AsrManager& manager) {
    return manager.convertTokensToText(script.tokenIds);
}

TEST(ParallelChunkDecodingTest, ThirtySecondsOnFourWorkers) {
    kestrune::testing::CapturedLog captured;
    const auto manager = AsrManager::make(withWorkers(4, false), testing::loadToneModels(ToneModelSet::v2));
    auto script = spacedWords(ToneModelSet::v2, 16, 1.44);
    script.samples.resize(480000, 0.0f);
    const auto source = std::make_shared<RecordingSource>(script.samples);
    std::vector<double> progress;

    const auto result = ChunkProcessor(source).process(*manager, std::chrono::steady_clock::now(),
                                                       [&](double value) { progress.push_back(value); }, std::nullopt);

    // Regular starts 0, 206,080 and 412,160; later chunks read one frame of context before.
    EXPECT_EQ(source->reads(), (Reads{{0, 238080}, {204800, 239360}, {410880, 69120}}));
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_DOUBLE_EQ(progress[0], 238080.0 / 480000.0);
    EXPECT_DOUBLE_EQ(progress[1], 444160.0 / 480000.0);
    EXPECT_EQ(result.text, expectedText(script, *manager));
    EXPECT_DOUBLE_EQ(result.duration, 30.0);
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "ChunkProcessor using worker pool of size 4"), messages.end());
}

// The threads on which the decode of each chunk logs that it ignores the language hint (the
// tone models are not of the v3 family).
class DecodingThreads : public SystemLog {
public:
    bool isEnabled(const std::string&, const std::string&, Type) const override { return true; }
    void write(const std::string&, const std::string&, Type, std::string_view message) override {
        if (!message.starts_with("Ignoring `language` hint")) return;
        std::lock_guard guard(lock_);
        threads_.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard guard(lock_);
        return threads_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::thread::id> threads_;
};

TEST(ParallelChunkDecodingTest, ChunksReuseThePoolsWorkerThreads) {
    kestrune::testing::CapturedLog quiet;
    const auto decodes = std::make_shared<DecodingThreads>();
    const auto previous = AppLogger::setSystemLog(decodes);
    AppLogger::setMinimumLevel(AppLogger::Level::debug);
    const auto manager = AsrManager::make(withWorkers(2, false), testing::loadToneModels(ToneModelSet::v2));
    const auto script = spacedWords(ToneModelSet::v2, 40, 1.44);
    const auto result = ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(script.samples))
                            .process(*manager, std::chrono::steady_clock::now(), {}, Language::english);
    AppLogger::setSystemLog(previous);
    EXPECT_EQ(result.text, expectedText(script, *manager));
    const auto threads = decodes->threads();
    ASSERT_GE(threads.size(), 5u) << "a chunk per 13 s of audio";
    EXPECT_LE(std::set<std::thread::id>(threads.begin(), threads.end()).size(), 2u);
}

TEST(ParallelChunkDecodingTest, OneWorkerDecodesChunkAfterChunk) {
    kestrune::testing::CapturedLog captured;
    const auto manager = AsrManager::make(withWorkers(1), testing::loadToneModels(ToneModelSet::v2));
    const auto script = spacedWords(ToneModelSet::v2, 16, 1.44);
    const auto result = ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(script.samples))
                            .process(*manager, std::chrono::steady_clock::now(), {}, std::nullopt);
    EXPECT_EQ(result.text, expectedText(script, *manager));
    for (const auto& message : captured.log().messages()) EXPECT_EQ(message.find("worker pool"), std::string::npos);
}

TEST(ParallelChunkDecodingTest, NoChunkAfterTheEndOfSpeech) {
    const auto models = testing::loadToneModels(ToneModelSet::v3);
    const auto manager = AsrManager::make(withWorkers(4), models);
    auto script = tdt::speak(ToneModelSet::v3, {"\u2581alpha", "\u2581bravo"});
    script.samples.resize(260000, 0.0f);
    const auto before = models.preprocessor->predictionCount();
    const auto result = ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(script.samples))
                            .process(*manager, std::chrono::steady_clock::now(), {}, std::nullopt);
    EXPECT_EQ(result.text, "alpha bravo");
    EXPECT_EQ(models.preprocessor->predictionCount() - before, 1);
}

TEST(ParallelChunkDecodingTest, AFailedReadOrCancellationEndsTheRun) {
    const auto manager = AsrManager::make(withWorkers(4), testing::loadToneModels(ToneModelSet::v2));
    const auto script = spacedWords(ToneModelSet::v2, 16, 1.44);
    // The second chunk's read fails while the first decodes.
    const ChunkProcessor failing(std::make_shared<RecordingSource>(script.samples, 204800));
    EXPECT_THROW(failing.process(*manager, std::chrono::steady_clock::now(), {}, std::nullopt), std::runtime_error);

    std::stop_source stop;
    const ChunkProcessor processor(std::make_shared<ArrayAudioSampleSource>(script.samples));
    const auto cancelAfterFirstChunk = [&](double) { stop.request_stop(); };
    EXPECT_THROW(processor.process(*manager, std::chrono::steady_clock::now(), cancelAfterFirstChunk, std::nullopt,
                                   stop.get_token()),
                 tarvenic::hub::CancellationError);
}

}  // namespace
}  // namespace kestrune::asr
