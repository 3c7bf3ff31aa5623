#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_text_cleaner.hpp"

#include <gtest/gtest.h>

#include "kestrune/tts/style_tts2/style_tts2_error.hpp"

namespace kestrune::tts {
namespace {

using Ids = std::vector<std::int32_t>;

TEST(StyleTTS2TextCleaner, EncodesCharactersByTheirPlaceInTheTable) {
    const struct {
        const char* text;
        bool pad;
        Ids ids;
    } cases[] = {
        {"h\u025b\u02c8lo\u028a", true, {0, 50, 86, 156, 54, 57, 135}},
        {"a1b", false, {43, 44}},
        {"", true, {0}},
        {"", false, {}},
        {"'", false, {175}},
        {"'\u0329", false, {174}},
        {"c\u0327", false, {78}},            // canonically equal to ç
        {"a\u0303(\t\U0001F600", false, {}},  // a letter with a tilde, a parenthesis, a tab, an emoji
        {"Aa \u2026\u1d7b$", false, {17, 43, 16, 10, 176, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(StyleTTS2TextCleaner::encode(c.text, c.pad), c.ids) << c.text;
    EXPECT_EQ(StyleTTS2TextCleaner::vocabularySize(), 177);
    EXPECT_EQ(StyleTTS2TextCleaner::punctuation().size(), 28u);
    EXPECT_EQ(StyleTTS2TextCleaner::symbols()[173], "\u2198");
}

TEST(StyleTTS2Error, DescriptionsReadAsTheEngineWritesThem) {
    const std::pair<StyleTTS2Error, const char*> cases[] = {
        {StyleTTS2Error::noBucketAvailable(257), "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256)."},
        {StyleTTS2Error::textTooLong(70, 64), "Text produced 70 tokens; StyleTTS2 max bucket holds 64."},
        {StyleTTS2Error::invalidTensorShape("bert.d_en", "[1, C, 64]", "[1, 512, 57]"),
         "StyleTTS2 bert.d_en tensor shape mismatch: expected [1, C, 64], got [1, 512, 57]"},
        {StyleTTS2Error::corruptedModel("bert_fp16_t128.mlmodelc", "x"),
         "StyleTTS2 model appears corrupted: bert_fp16_t128.mlmodelc (x)"},
        {StyleTTS2Error::inferenceFailed("bert", "missing output value(s)"),
         "StyleTTS2 bert inference failed: missing output value(s)"},
        {StyleTTS2Error::notInitialized(), "StyleTTS2 manager has not been initialized. Call initialize() first."},
    };
    for (const auto& [error, text] : cases) EXPECT_STREQ(error.what(), text);
    EXPECT_EQ(StyleTTS2Constants::maxPhonemeChunkChars, 255);
}

}  // namespace
}  // namespace kestrune::tts
