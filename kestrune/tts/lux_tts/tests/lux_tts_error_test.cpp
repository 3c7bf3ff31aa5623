#include <gtest/gtest.h>

#include "kestrune/tts/lux_tts/lux_tts_error.hpp"

namespace kestrune::tts {
namespace {

TEST(LuxTtsError, DescribesEachFailureInOneSentence) {
    const std::pair<LuxTtsError, const char*> cases[] = {
        {LuxTtsError::degenerateDuration(40, 50),
         "LuxTTS duration estimate is degenerate: features length 40 < token count 50 yields < 1 frame per token, which "
         "would collapse every frame onto the pad slot (prompt too short or too many tokens)"},
        {LuxTtsError::notInitialized(), "LuxTTS is not initialized. Call initialize() first."},
        {LuxTtsError::tokenizerFailed("text produced no tokens"), "LuxTTS tokenizer failure: text produced no tokens"},
        {LuxTtsError::corruptedModel("FmDecoder.mlmodelc", "x"), "LuxTTS model FmDecoder.mlmodelc failed to load: x"},
        {LuxTtsError::inferenceFailed("Vocoder282", "no audio output"), "LuxTTS inference failed at Vocoder282: no audio output"},
        {LuxTtsError::inputTooLong("300 tokens"), "LuxTTS input exceeds the fixed CoreML shape bucket: 300 tokens"},
    };
    for (const auto& [error, text] : cases) EXPECT_STREQ(error.what(), text);
}

}  // namespace
}  // namespace kestrune::tts
