#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_v3.hpp"

#include <gtest/gtest.h>

#include "kestrune/asr/tests/tdt_test_models.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using namespace test_support::ml;
using testing::blank;
using testing::Frame;
using testing::encoderFrames;
using testing::tinyDecoder;
using testing::tinyJoint;

class TdtDecoderV3Test : public ::testing::Test {
protected:
    TdtDecoderV3Test() : joint_(tinyJoint(folder_.path() / "joint")), decoder_(tinyDecoder(folder_.path() / "decoder")) {}

    TdtHypothesis decode(const std::vector<Frame>& frames, TdtDecoderState& state,
                         std::function<void(TdtDecodeRequest&)> adjust = {}, TdtConfig tdt = TdtConfig()) {
        ASRConfig config;
        config.encoderHiddenSize = 4;
        tdt.blankId = blank;
        config.tdtConfig = tdt;
        TdtDecodeRequest request;
        request.encoderOutput = encoderFrames(frames);
        request.encoderSequenceLength = static_cast<std::int64_t>(frames.size());
        request.actualAudioFrames = static_cast<std::int64_t>(frames.size());
        request.decoderModel = decoder_.get();
        request.jointModel = joint_.get();
        request.initialTimeIndexOverride = 0;
        if (adjust) adjust(request);
        return TdtDecoderV3(config).decodeWithTimings(request, state);
    }

    TempDir folder_;
    std::shared_ptr<platform::ml::Model> joint_, decoder_;
};

TEST_F(TdtDecoderV3Test, StartFrameRules) {
    auto state = TdtDecoderState::make(2);
    EXPECT_EQ(TdtDecoderV3::startFrame(state, -3, std::nullopt), -3);
    state.timeJump = 0;
    EXPECT_EQ(TdtDecoderV3::startFrame(state, 0, std::nullopt), 25);
    state.timeJump = 3;
    EXPECT_EQ(TdtDecoderV3::startFrame(state, -10, std::nullopt), 0);
    EXPECT_EQ(TdtDecoderV3::startFrame(state, 2, std::nullopt), 5);
    EXPECT_EQ(TdtDecoderV3::startFrame(state, -10, 7), 7);
}

TEST_F(TdtDecoderV3Test, RecordsTokensWithFramesDurationsAndConfidences) {
    auto state = TdtDecoderState::make(2);
    const auto hypothesis = decode({{}, {5, 0.8f, 2}, {}, {6, 1.5f, 1}, {}, {}}, state);
    EXPECT_EQ(hypothesis.ySequence, (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(hypothesis.timestamps, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(hypothesis.tokenDurations, (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(hypothesis.tokenConfidences, (std::vector<float>{0.8f, 1.0f}));
    EXPECT_FLOAT_EQ(hypothesis.score, 1.8f);
    // Priming plus one run per token, written into the caller's own arrays.
    EXPECT_EQ(state.hiddenState.value(0), 3.0);
    EXPECT_EQ(state.lastToken, 6);
    ASSERT_TRUE(state.predictorOutput);
    EXPECT_EQ(state.predictorOutput->value(0), 6.0);
    EXPECT_EQ(state.timeJump, 0);
}

TEST_F(TdtDecoderV3Test, CachedOutputCarriesToTheNextPass) {
    auto state = TdtDecoderState::make(2);
    decode({{}, {5, 0.8f, 1}, {}}, state);
    EXPECT_EQ(state.hiddenState.value(0), 2.0);
    decode({{}, {}, {}}, state);
    EXPECT_EQ(state.hiddenState.value(0), 2.0);  // no prediction-network run
    decode({{}, {7956, 0.8f, 1}, {}}, state);
    EXPECT_FALSE(state.predictorOutput);  // punctuation drops it
}

TEST_F(TdtDecoderV3Test, TokenReachingTheEndIsLeftToTheNextWindow) {
    auto state = TdtDecoderState::make(2);
    std::vector<Frame> frames(10);
    frames[8] = {9, 0.9f, 3};
    const auto hypothesis = decode(frames, state);
    EXPECT_TRUE(hypothesis.ySequence.empty());
    EXPECT_EQ(state.timeJump, 1);
}

TEST_F(TdtDecoderV3Test, TokenCapStopsTheLoopWithANegativeJump) {
    auto state = TdtDecoderState::make(2);
    TdtConfig tdt;
    tdt.maxTokensPerChunk = 2;
    const auto hypothesis = decode({{3}, {4}, {5}, {}, {}, {}}, state, {}, tdt);
    EXPECT_EQ(hypothesis.ySequence, (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(state.timeJump, -3);
}

TEST_F(TdtDecoderV3Test, TokensBeforeTheEmissionFrameAreSuppressed) {
    auto state = TdtDecoderState::make(2);
    std::vector<Frame> frames(14);
    frames[5] = {11};
    frames[12] = {12};
    const auto hypothesis = decode(frames, state, [](TdtDecodeRequest& request) {
        request.globalFrameOffset = 90;
        request.emitTokensAfterGlobalFrame = 100;
    });
    EXPECT_EQ(hypothesis.suppressedTokens, (std::vector<std::int64_t>{11}));
    EXPECT_EQ(hypothesis.suppressedTimestamps, (std::vector<std::int64_t>{95}));
    EXPECT_EQ(hypothesis.ySequence, (std::vector<std::int64_t>{12}));
    EXPECT_EQ(hypothesis.timestamps, (std::vector<std::int64_t>{102}));
    EXPECT_EQ(state.hiddenState.value(0), 3.0);  // both fed the prediction network
}

TEST_F(TdtDecoderV3Test, ShortOutputsAndLateStartsLeaveTheStateAlone) {
    auto state = TdtDecoderState::make(2);
    state.timeJump = 4;
    EXPECT_TRUE(decode({{5}}, state).ySequence.empty());
    EXPECT_TRUE(decode({{5}, {5}, {5}}, state, [](TdtDecodeRequest& r) { r.initialTimeIndexOverride = 3; })
                    .ySequence.empty());
    EXPECT_EQ(state.timeJump, 4);
    EXPECT_EQ(state.hiddenState.value(0), 0.0);
}

TEST_F(TdtDecoderV3Test, LastChunkFlushesAndClearsTheJump) {
    // The loop ends at frame 7 after the token at 4 overruns the end; the flush then cycles
    // through frames 5 (f, lowered), 5 (last) and 4 (length - 2) for ten rounds. This joint
    // ignores the fed token, so frame 4 yields the token on every third round.
    std::vector<Frame> frames(6);
    frames[4] = {9, 0.9f, 3};
    auto state = TdtDecoderState::make(2);
    const auto hypothesis = decode(frames, state, [](TdtDecodeRequest& request) { request.isLastChunk = true; });
    EXPECT_EQ(hypothesis.ySequence, (std::vector<std::int64_t>{9, 9, 9}));
    EXPECT_EQ(hypothesis.timestamps, (std::vector<std::int64_t>{5, 5, 5}));
    EXPECT_EQ(hypothesis.tokenDurations, (std::vector<std::int64_t>{3, 3, 3}));
    EXPECT_FALSE(state.timeJump);
    EXPECT_FALSE(state.predictorOutput);

    TdtConfig stopsEarly;
    stopsEarly.consecutiveBlankLimit = 2;  // two blanks before frame 4 is reached
    auto other = TdtDecoderState::make(2);
    EXPECT_TRUE(decode(frames, other, [](TdtDecodeRequest& request) { request.isLastChunk = true; }, stopsEarly)
                    .ySequence.empty());
    EXPECT_FALSE(other.timeJump);
}

}  // namespace
}  // namespace kestrune::asr
