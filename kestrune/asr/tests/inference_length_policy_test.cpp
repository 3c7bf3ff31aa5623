#include "kestrune/asr/parakeet/sliding_window/tdt/inference_length_policy.hpp"

#include <gtest/gtest.h>

namespace kestrune::asr {
namespace {

TEST(InferenceLengthPolicyTest, DescriptionsAndRecoveryOrder) {
    EXPECT_EQ(InferenceLengthPolicy{0}.description(), "actual");
    EXPECT_EQ(InferenceLengthPolicy{1}.description(), "encoderFull");
    EXPECT_EQ(InferenceLengthPolicy{5}.description(), "encoderFull+trimmedTail");
    EXPECT_EQ(InferenceLengthPolicy{7}.description(), "encoderFull+preprocessorFull+trimmedTail");
    std::vector<int> raw;
    for (const auto policy : InferenceLengthPolicy::emptyDecodeRecoveryPolicies()) raw.push_back(policy.rawValue);
    EXPECT_EQ(raw, (std::vector<int>{1, 2, 4, 5, 6}));
}

TEST(InferenceLengthPolicyTest, TrimmedTailKeepsWholeFramesOfAtLeastTwoSeconds) {
    EXPECT_EQ(trimmedTailKeptSamples(100000), 96000);  // 75 frames
    EXPECT_EQ(trimmedTailKeptSamples(33000), 32000);   // 25 frames
    EXPECT_EQ(trimmedTailKeptSamples(1000), 32000);
}

TEST(InferenceLengthPolicyTest, RecoveryNeedsTwoSecondsOfAudibleSound) {
    struct Case {
        const char* name;
        std::size_t count;
        float level;
        std::int64_t actualLength;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"1.5 s is too short", 24000, 0.5f, 24000, false},
        {"3 s of speech", 48000, 0.01f, 48000, true},
        {"3 s below the RMS floor", 48000, 0.0029f, 48000, false},
        {"at the RMS floor", 32000, 0.003f, 32000, true},
        {"actual length shortens the window", 48000, 0.5f, 31999, false},
    };
    for (const auto& c : cases) {
        const std::vector<float> samples(c.count, c.level);
        EXPECT_EQ(shouldRecoverEmptyDecode(samples, c.actualLength), c.expected) << c.name;
    }
}

TEST(InferenceLengthPolicyTest, CredibleRecoveryNeedsTwoConfidentTokens) {
    auto hypothesis = [](std::vector<std::int64_t> tokens, std::vector<float> confidences) {
        TdtHypothesis result;
        result.ySequence = std::move(tokens);
        result.tokenConfidences = std::move(confidences);
        return result;
    };
    EXPECT_FALSE(recoveryIsCredible(hypothesis({5}, {0.99f})));
    EXPECT_FALSE(recoveryIsCredible(hypothesis({5, 6}, {0.69f, 0.69f})));
    EXPECT_FALSE(recoveryIsCredible(hypothesis({5, 6}, {})));
    EXPECT_TRUE(recoveryIsCredible(hypothesis({5, 6}, {0.7f, 0.7f})));
}

TEST(InferenceLengthPolicyTest, FrameAlignmentPadsWithinOneWindow) {
    struct Case {
        std::size_t count;
        bool allow;
        std::int64_t expected;
    };
    for (const auto& c : std::vector<Case>{{1000, true, 1280}, {2560, true, 2560}, {239500, true, 239500},
                                           {0, true, 0}, {1000, false, 1000}}) {
        std::vector<float> samples(c.count, 0.5f);
        const auto aligned = frameAlignedAudio(samples, c.allow);
        EXPECT_EQ(aligned.frameAlignedLength, c.expected) << c.count;
        ASSERT_EQ(aligned.samples.size(), static_cast<std::size_t>(c.expected)) << c.count;
        for (std::size_t i = c.count; i < aligned.samples.size(); ++i) EXPECT_EQ(aligned.samples[i], 0.0f);
        if (c.count > 0) {
            EXPECT_EQ(aligned.samples[c.count - 1], 0.5f);
        }
    }
}

}  // namespace
}  // namespace kestrune::asr
