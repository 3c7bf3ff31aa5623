#include "osmilune/core/audio/energy_vad.hpp"
#include "osmilune/core/audio/incremental_file_loader.hpp"
#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/test_audio.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <thread>

namespace osmilune {
namespace {

using testing_support::TemporaryFolder;

// Spins (without sleeping) until `condition` holds; the reader thread gets there on its own.
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 50000000; ++i) {
        if (condition()) return true;
        std::this_thread::yield();
    }
    return false;
}

std::vector<float> speechWithPauses(std::size_t seconds) {
    auto samples = testing_support::sine(220, 16000, seconds * 16000, 0.4f);
    // Half a second of silence every 7 s.
    for (std::size_t start = 5 * 16000; start + 8000 < samples.size(); start += 7 * 16000)
        std::fill(samples.begin() + start, samples.begin() + start + 8000, 0.0f);
    return samples;
}

std::unique_ptr<IncrementalFileStream> open(const std::string& path, double pieceSeconds, std::int64_t buffered) {
    return AudioProcessor::loadFileIncrementally(path, ChannelMode::sumChannels(), pieceSeconds, buffered, 480000,
                                                 std::make_shared<EnergyVAD>());
}

class IncrementalLoading : public ::testing::Test {
protected:
    TemporaryFolder folder_;
};

TEST_F(IncrementalLoading, HandsOutEverySampleInOrderAcrossRefills) {
    // 100 s read 20 s at a time: chunks are cut from a moving buffer, and the last samples of
    // the file (fewer than the chunker's padding) are handed out too.
    auto samples = speechWithPauses(100);
    samples.resize(samples.size() + 9000, 0.25f);
    const std::string path = folder_.file("long.wav");
    testing_support::writeWav(path, 16000, {samples});

    auto stream = open(path, 20, 2);
    std::vector<float> joined;
    std::int64_t expectedOffset = 0;
    int count = 0;
    while (auto chunk = stream->next()) {
        EXPECT_EQ(chunk->audioChunk.seekOffsetIndex, expectedOffset) << "chunk " << count;
        EXPECT_LE(chunk->audioChunk.audioSamples.size(), 480000u);
        expectedOffset += static_cast<std::int64_t>(chunk->audioChunk.audioSamples.size());
        joined.insert(joined.end(), chunk->audioChunk.audioSamples.begin(), chunk->audioChunk.audioSamples.end());
        chunk->completionSignal();
        ++count;
    }
    EXPECT_GE(count, 4);
    ASSERT_EQ(joined.size(), samples.size());
    EXPECT_EQ(joined, samples);
}

TEST_F(IncrementalLoading, AShortFileIsOneChunkAndAnEmptyOneNone) {
    const std::string shortFile = folder_.file("short.wav");
    testing_support::writeWav(shortFile, 16000, {testing_support::sine(300, 16000, 320000)});
    auto stream = open(shortFile, 120, 2);
    auto chunk = stream->next();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->audioChunk.seekOffsetIndex, 0);
    EXPECT_EQ(chunk->audioChunk.audioSamples.size(), 320000u);
    EXPECT_FALSE(stream->next());

    const std::string empty = folder_.file("empty.wav");
    platform::audio::PcmBuffer nothing({16000, 1}, 0);
    platform::audio::writeWavFile(empty, nothing, platform::audio::WavSampleType::int16);
    EXPECT_FALSE(open(empty, 120, 2)->next());
}

TEST_F(IncrementalLoading, WaitsForACompletionSignalBeforeTheNextChunk) {
    const std::string path = folder_.file("speech.wav");
    testing_support::writeWav(path, 16000, {speechWithPauses(70)});
    auto stream = open(path, 30, 1);

    auto first = stream->next();
    ASSERT_TRUE(first);
    ASSERT_TRUE(eventually([&] { return stream->isWaitingForSlot(); }));
    EXPECT_FALSE(stream->tryNext()) << "a second chunk came out before the first was done";
    first->completionSignal();
    first->completionSignal();  // a surplus signal frees nothing more
    auto second = stream->next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->audioChunk.seekOffsetIndex,
              static_cast<std::int64_t>(first->audioChunk.audioSamples.size()));
}

TEST_F(IncrementalLoading, AConsumerThatStopsListeningEndsTheStreamQuietly) {
    const std::string path = folder_.file("speech.wav");
    testing_support::writeWav(path, 16000, {speechWithPauses(70)});
    auto stream = open(path, 30, 1);
    ASSERT_TRUE(stream->next());
    ASSERT_TRUE(eventually([&] { return stream->isWaitingForSlot(); }));
    stream->cancel();
    EXPECT_FALSE(stream->next());
}

TEST_F(IncrementalLoading, RefusesBadArgumentsAtOnceAndReportsReadErrorsThroughTheStream) {
    const std::string path = folder_.file("speech.wav");
    testing_support::writeWav(path, 16000, {speechWithPauses(2)});
    struct Case { double seconds; std::int64_t buffered; std::string file; std::string message; };
    for (const Case& c : {Case{0, 2, path, "Incremental chunk duration must be greater than 0"},
                          Case{-1, 2, path, "Incremental chunk duration must be greater than 0"},
                          Case{std::numeric_limits<double>::infinity(), 2, path,
                               "Incremental chunk duration must be greater than 0"},
                          Case{120, 0, path, "Incremental chunk buffer size must be greater than 0"},
                          Case{120, 2, folder_.file("gone.wav"), "Audio file not found at path: " + folder_.file("gone.wav")}}) {
        try {
            open(c.file, c.seconds, c.buffered);
            ADD_FAILURE() << c.message;
        } catch (const WhisperError& error) {
            EXPECT_EQ(error.kind(), WhisperError::Kind::loadAudioFailed);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }

    const std::string text = folder_.file("text.wav");
    std::ofstream(text) << "not a sound file, just a line of text for the decoder to refuse\n";
    auto stream = open(text, 120, 2);
    EXPECT_THROW(stream->next(), platform::audio::AudioFileError);
}

TEST(IncrementalLoadController, CountsSlotsAndWakesTheProducer) {
    IncrementalLoadController controller(1);
    controller.requestChunkSlot();
    EXPECT_EQ(controller.activeChunks(), 1);
    std::jthread producer([&] { controller.requestChunkSlot(); });
    ASSERT_TRUE(eventually([&] { return controller.waitingProducers() == 1; }));
    controller.signalChunkConsumed();
    producer.join();
    EXPECT_EQ(controller.activeChunks(), 1);

    controller.resumeWaitingProducers();
    controller.requestChunkSlot();  // terminated: returns at once, counts nothing
    EXPECT_EQ(controller.activeChunks(), 1);
    controller.signalChunkConsumed();
    controller.signalChunkConsumed();
    EXPECT_EQ(controller.activeChunks(), 0);
}

}  // namespace
}  // namespace osmilune
