#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/streaming/streaming_asr_utils.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/tests/vocabulary_file.hpp"

namespace kestrune::asr {
namespace {

using testing::VocabularyFile;

TEST(Tokenizer, DecodesPiecesWithWordBoundariesAsSpaces) {
    const VocabularyFile file(R"({"0": "\u2581ice", "1": "\u2581cream", "2": "\u2581", "3": "line\n", "4": "<en>"})");
    const Tokenizer tokenizer(file.path());
    const struct {
        std::vector<std::int64_t> ids;
        const char* text;
    } cases[] = {{{0, 1}, "ice cream"}, {{1, 0, 99}, "cream ice"}, {{}, ""}, {{98, 99}, ""},
                 {{2, 0, 2, 2, 1, 2}, "ice   cream"}, {{0, 3}, "iceline\n"}, {{4, 0}, "<en> ice"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tokenizer.decode(c.ids), c.text) << c.text;
        EXPECT_EQ(StreamingAsrUtils::decodeTokens(c.ids, tokenizer), c.text) << c.text;
    }
    EXPECT_EQ(tokenizer.piece(0), "\u2581ice");
    EXPECT_EQ(tokenizer.rawToken(2), "\u2581");
    EXPECT_EQ(tokenizer.piece(5), std::nullopt);
}

std::vector<float> ramp(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(i + 1);
    return samples;
}

TEST(StreamingAsrUtils, FlushesEveryBufferedChunkThenThePaddedRest) {
    const struct {
        std::size_t buffered;
        std::vector<std::size_t> realSamplesPerCall;
    } cases[] = {{0, {}}, {100, {100}}, {1600, {1600}}, {2000, {1600, 400}}, {3300, {1600, 1600, 100}}};
    for (const auto& c : cases) {
        std::vector<float> buffer = ramp(c.buffered);
        std::vector<std::vector<float>> chunks;
        const bool processed = StreamingAsrUtils::processRemainingAudio(
            buffer, 1600, [&](const std::vector<float>& chunk) { chunks.push_back(chunk); });
        EXPECT_EQ(processed, c.buffered > 0) << c.buffered;
        EXPECT_TRUE(buffer.empty()) << c.buffered;
        ASSERT_EQ(chunks.size(), c.realSamplesPerCall.size()) << c.buffered;
        std::vector<float> expected;
        for (std::size_t call = 0; call < chunks.size(); ++call) {
            const std::size_t first = 1600 * call;
            std::vector<float> real = ramp(first + c.realSamplesPerCall[call]);
            std::vector<float> chunk(real.begin() + static_cast<std::ptrdiff_t>(first), real.end());
            chunk.resize(1600, 0.0f);
            EXPECT_EQ(chunks[call], chunk) << c.buffered << " call " << call;
        }
    }
}

TEST(StreamingAsrUtils, AFailingChunkLeavesTheUnprocessedSamplesPadded) {
    std::vector<float> buffer = ramp(100);
    EXPECT_THROW(StreamingAsrUtils::processRemainingAudio(
                     buffer, 1600, [](const std::vector<float>&) { throw std::runtime_error("decoder failed"); }),
                 std::runtime_error);
    std::vector<float> expected = ramp(100);
    expected.resize(1600, 0.0f);
    EXPECT_EQ(buffer, expected);
}

TEST(StreamingAsrUtils, ResetEmptiesTheSharedStateAndAppendKeepsTargetFormatSamples) {
    std::vector<float> audio = ramp(5);
    std::vector<std::int64_t> ids = {1, 2};
    std::int64_t chunks = 7;
    StreamingAsrUtils::resetSharedState(audio, ids, chunks);
    EXPECT_TRUE(audio.empty());
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(chunks, 0);

    platform::audio::PcmBuffer buffer({16000, 1}, 4);
    const float samples[] = {0.25f, -0.5f, 0.75f};
    std::copy(std::begin(samples), std::end(samples), buffer.channel(0));
    buffer.setFrameLength(3);
    audio = {1.0f};
    StreamingAsrUtils::appendAudio(buffer, AudioConverter(), audio);
    EXPECT_EQ(audio, (std::vector<float>{1.0f, 0.25f, -0.5f, 0.75f}));
}

}  // namespace
}  // namespace kestrune::asr
