#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/tests/tone_models.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::asr {
namespace {

namespace tdt = test_support::ml::tdt;
using tdt::ToneModelSet;

tdt::ScriptTiming withTail(double seconds) {
    tdt::ScriptTiming timing;
    timing.tailSeconds = seconds;
    return timing;
}

InferencePass withLength(std::int64_t originalLength) {
    InferencePass pass;
    pass.originalLength = originalLength;
    return pass;
}

std::vector<float> padded(std::vector<float> samples, std::size_t size = 240000) {
    samples.resize(size, 0.0f);
    return samples;
}

std::vector<float> tone(std::int64_t toneClass, std::int64_t start, std::int64_t length, std::int64_t total) {
    std::vector<float> samples(static_cast<std::size_t>(total), 0.0f);
    tdt::addTone(samples, toneClass, start, length);
    return samples;
}

TEST(AsrManagerInferenceTest, V2ToneScriptSpellsHelloWorld) {
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v2));
    const auto script = tdt::speak(ToneModelSet::v2, {"\u2581hel", "lo", "\u2581world"}, withTail(1.12));
    ASSERT_EQ(script.samples.size(), 48000u);
    auto state = TdtDecoderState::make(2);
    const auto hidden = state.hiddenState;  // shares the array

    const auto output = manager->executeMLInferenceWithTimings(script.samples, state);

    EXPECT_EQ(output.encoderSequenceLength, 38);
    EXPECT_EQ(output.hypothesis.ySequence, script.tokenIds);
    EXPECT_EQ(manager->convertTokensToText(output.hypothesis.ySequence), "hello world");
    for (const float confidence : output.hypothesis.tokenConfidences) EXPECT_GT(confidence, 0.7f);
    const auto timings = manager->createTokenTimings(output.hypothesis.ySequence, output.hypothesis.timestamps,
                                                     output.hypothesis.tokenConfidences,
                                                     output.hypothesis.tokenDurations);
    ASSERT_EQ(timings.size(), 3u);
    for (std::size_t i = 0; i < timings.size(); ++i) EXPECT_NEAR(timings[i].startTime, script.startSeconds[i], 0.08);
    // Priming plus one run per token, written into the caller's arrays.
    EXPECT_EQ(hidden.value(0), 4.0);
    EXPECT_EQ(state.lastToken, script.tokenIds.back());
}

TEST(AsrManagerInferenceTest, LengthPoliciesChangeWhatThePassDeclaresAndDecodes) {
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v3));

    // A buffer of 240,000 samples of which 200,000 are real; a tone in the real part and one after it.
    auto samples = tone(3, 64000, 5120, 240000);
    tdt::addTone(samples, 4, 217600, 5120);
    auto state = TdtDecoderState::make(2);
    const auto actual = manager->runInference(samples, {}, state, withLength(200000));
    EXPECT_EQ(actual.encoderSequenceLength, 157);
    auto fullState = TdtDecoderState::make(2);
    const auto full = manager->runInference(samples, {InferenceLengthPolicy::preprocessorFull}, fullState,
                                            withLength(200000));
    EXPECT_EQ(full.encoderSequenceLength, 188);
    // Still 157 frames decoded: the tone after the real audio stays out.
    EXPECT_EQ(full.hypothesis.ySequence, (std::vector<std::int64_t>{tdt::tokenId(ToneModelSet::v3, 3)}));

    // trimmedTail on 100,000 samples keeps 96,000: the tone from 96,000 on is silenced.
    auto tail = tone(5, 32000, 5120, 100000);
    tdt::addTone(tail, 6, 96000, 4000);
    const auto before = tail;
    auto actualState = TdtDecoderState::make(2);
    EXPECT_EQ(manager->runInference(tail, {}, actualState).hypothesis.ySequence.size(), 2u);
    auto trimmedState = TdtDecoderState::make(2);
    const auto trimmed = manager->runInference(tail, {InferenceLengthPolicy::trimmedTail}, trimmedState);
    EXPECT_EQ(trimmed.hypothesis.ySequence, (std::vector<std::int64_t>{tdt::tokenId(ToneModelSet::v3, 5)}));
    EXPECT_EQ(tail, before);
}

TEST(AsrManagerInferenceTest, EmptyDecodeIsRecoveredUnderAFullMelLength) {
    kestrune::testing::CapturedLog captured;
    auto models = testing::loadToneModels(ToneModelSet::v3Recovery);
    const auto manager = AsrManager::make(ASRConfig(), models);
    const auto script = tdt::speak(ToneModelSet::v3, {"\u2581alpha", "\u2581bravo"}, withTail(1.8));
    ASSERT_EQ(script.samples.size(), 51200u);
    auto state = TdtDecoderState::make(2);
    const auto original = state.hiddenState;

    const auto output =
        manager->executeMLInferenceWithTimings(padded(script.samples), state, withLength(51200));

    EXPECT_EQ(output.hypothesis.ySequence, script.tokenIds);
    EXPECT_EQ(output.encoderSequenceLength, 188);
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Empty decode of 3.2 s of speech recovered with the encoderFull length policy: 2 tokens"),
              messages.end());
    // The attempt's state replaced the caller's; the first pass left the original arrays alone.
    EXPECT_EQ(state.hiddenState.value(0), 3.0);
    EXPECT_EQ(original.value(0), 0.0);
    EXPECT_EQ(state.lastToken, script.tokenIds.back());
}

TEST(AsrManagerInferenceTest, EmptyDecodesThatAreNotRetriedOrNotWonBack) {
    const auto recovery = testing::loadToneModels(ToneModelSet::v3Recovery);
    struct Case {
        const char* name;
        AsrModelVersion version;
        std::vector<float> samples;
        std::int64_t originalLength;
        std::int64_t passes;
    };
    const auto twoTones = tdt::speak(ToneModelSet::v3, {"\u2581alpha", "\u2581bravo"}).samples;
    auto quiet = tdt::speak(ToneModelSet::v3, {"\u2581alpha", "\u2581bravo"}, withTail(1.8)).samples;
    for (auto& sample : quiet) sample *= 0.004f;  // RMS below 0.003
    const Case cases[] = {
        {"1.5 s window", AsrModelVersion::v3, padded(twoTones), 24000, 1},
        {"quiet window", AsrModelVersion::v3, padded(quiet), 51200, 1},
        {"v2 model", AsrModelVersion::v2, padded(twoTones), 51200, 1},
        {"one token per attempt", AsrModelVersion::v3, padded(tone(3, 7040, 5120, 51200)), 51200, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto models = recovery;
        models.version = c.version;
        const auto manager = AsrManager::make(ASRConfig(), models);
        const auto before = models.preprocessor->predictionCount();
        auto state = TdtDecoderState::make(2);
        const auto output = manager->executeMLInferenceWithTimings(c.samples, state, withLength(c.originalLength));
        EXPECT_TRUE(output.hypothesis.ySequence.empty());
        EXPECT_EQ(models.preprocessor->predictionCount() - before, c.passes);
        EXPECT_EQ(state.hiddenState.value(0), 0.0);
        EXPECT_FALSE(state.lastToken);
    }
}

TEST(AsrManagerInferenceTest, SuppressedTokensAreNoEmptyDecode) {
    const auto models = testing::loadToneModels(ToneModelSet::v3);
    const auto manager = AsrManager::make(ASRConfig(), models);
    const auto script = tdt::speak(ToneModelSet::v3, {"\u2581alpha", "\u2581bravo"}, withTail(1.8));
    auto state = TdtDecoderState::make(2);
    const auto before = models.preprocessor->predictionCount();
    InferencePass pass;
    pass.emitTokensAfterGlobalFrame = 1000;
    const auto output = manager->executeMLInferenceWithTimings(script.samples, state, pass);
    EXPECT_TRUE(output.hypothesis.ySequence.empty());
    EXPECT_EQ(output.hypothesis.suppressedTokens, script.tokenIds);
    EXPECT_EQ(models.preprocessor->predictionCount() - before, 1);
}

TEST(AsrManagerInferenceTest, LanguageHintIsIgnoredOutsideTheV3Family) {
    kestrune::testing::CapturedLog captured;
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v2));
    const auto script = tdt::speak(ToneModelSet::v2, {"\u2581hel", "lo"});
    auto state = TdtDecoderState::make(2);
    InferencePass pass;
    pass.language = Language::french;
    const auto output = manager->executeMLInferenceWithTimings(script.samples, state, pass);
    EXPECT_EQ(output.hypothesis.ySequence, script.tokenIds);
    EXPECT_EQ(captured.log().messages().back(),
              "Ignoring `language` hint: script filtering requires the v3 joint decoder; loaded model is v2.");
}

TEST(AsrManagerInferenceTest, Failures) {
    const auto script = tdt::speak(ToneModelSet::v3, {"\u2581alpha"});
    auto state = TdtDecoderState::make(2);

    const auto bare = AsrManager::make(ASRConfig());
    EXPECT_THROW(bare->executeMLInferenceWithTimings(script.samples, state), ASRError);

    // An encoder that returns no "encoder" output.
    auto models = testing::loadToneModels(ToneModelSet::v3);
    models.encoder = models.preprocessor;
    try {
        AsrManager::make(ASRConfig(), models)->executeMLInferenceWithTimings(script.samples, state);
        ADD_FAILURE() << "no error";
    } catch (const ASRError& error) {
        EXPECT_STREQ(error.what(), "ASR processing failed: Invalid encoder output");
    }

    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(ToneModelSet::v3));
    std::stop_source stop;
    stop.request_stop();
    InferencePass pass;
    pass.stopToken = stop.get_token();
    EXPECT_THROW(manager->executeMLInferenceWithTimings(script.samples, state, pass), tarvenic::hub::CancellationError);
}

}  // namespace
}  // namespace kestrune::asr
