#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/audio_buffer.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

TEST(AudioBufferTest, NewAndClearedBuffersAreEmpty) {
    AudioBuffer buffer(8);
    EXPECT_EQ(buffer.availableSamples(), 0);
    buffer.append(std::vector<float>{1, 2, 3});
    buffer.clear();
    EXPECT_EQ(buffer.availableSamples(), 0);
    EXPECT_TRUE(buffer.peekAvailable().empty());
    EXPECT_TRUE(buffer.processedChunks().empty());
}

TEST(AudioBufferTest, ChunksWrapAroundTheRing) {
    AudioBuffer buffer(5);
    buffer.append(std::vector<float>{1, 2, 3, 4});
    EXPECT_EQ(buffer.getChunk(3), (std::vector<float>{1, 2, 3}));
    buffer.append(std::vector<float>{5, 6, 7, 8});
    EXPECT_FLOAT_EQ(buffer.utilization(), 1.0f);
    EXPECT_EQ(buffer.peekAvailable(), (std::vector<float>{4, 5, 6, 7, 8}));
    EXPECT_EQ(buffer.getChunk(4), (std::vector<float>{4, 5, 6, 7}));
    EXPECT_FALSE(buffer.getChunk(2));
    EXPECT_EQ(buffer.getChunkWithPartial(2, true), (std::vector<float>{8}));
    EXPECT_FALSE(buffer.getChunkWithPartial(2, true));
    const auto chunks = buffer.processedChunks();
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1].startSample, 3);
    EXPECT_EQ(chunks[2].endSample, 8);
}

TEST(AudioBufferTest, OverflowAppendsNothing) {
    kestrune::testing::CapturedLog captured;
    AudioBuffer buffer(4);
    buffer.append(std::vector<float>{1, 2, 3});
    try {
        buffer.append(std::vector<float>{4, 5});
        FAIL() << "overfilled the buffer";
    } catch (const ASRError& error) {
        EXPECT_EQ(error.kind(), ASRError::Kind::processingFailed);
        EXPECT_EQ(error.errorDescription(), "ASR processing failed: Audio buffer overflow: 2 samples do not fit, 1 of 4 free");
    }
    EXPECT_EQ(buffer.peekAvailable(), (std::vector<float>{1, 2, 3}));
}

}  // namespace
}  // namespace kestrune::asr
