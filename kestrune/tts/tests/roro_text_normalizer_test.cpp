#include <gtest/gtest.h>

#include "kestrune/tts/shared/roro_text_normalizer.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"

namespace kestrune::tts {
namespace {

using Language = RoroTextNormalizer::Language;

TEST(RoroTextNormalizer, LanguageCodesMatchExactly) {
    const std::pair<const char*, Language> known[] = {{"en", Language::english}, {"zh", Language::mandarin},
                                                      {"ja", Language::japanese}, {"fr", Language::french},
                                                      {"es", Language::spanish}, {"de", Language::german},
                                                      {"hi", Language::hindi}};
    for (const auto& [code, language] : known) {
        EXPECT_EQ(RoroTextNormalizer::languageFromRawValue(code), language) << code;
        EXPECT_EQ(RoroTextNormalizer::rawValue(language), code);
    }
    for (const char* code : {"EN", "en ", "eng", "", "pt"}) {
        EXPECT_EQ(RoroTextNormalizer::languageFromRawValue(code), std::nullopt) << code;
    }
    EXPECT_TRUE(RoroTextNormalizer::isAvailable);
}

TEST(RoroTextNormalizer, TextWithoutAnythingToSpeakComesBackEqual) {
    for (Language language : {Language::english, Language::french, Language::german}) {
        EXPECT_EQ(RoroTextNormalizer::normalize("", language), "");
        EXPECT_EQ(RoroTextNormalizer::normalize("hello", language), "hello");
    }
}

// A NUL reads as a space: what stands after it is normalized too, never cut off or left raw.
TEST(RoroTextNormalizer, TextHoldingNulIsNormalizedWhole) {
    const struct {
        std::string text;
        const char* language;
        std::string spoken;
    } cases[] = {
        {std::string("twelve\0 and 13 more", 19), "en", "twelve and thirteen more"},
        {std::string("Tengo 3\0perros", 15), "es", "Tengo tres perros"},
        {std::string("\0" "42", 3), "en", "forty two"},
    };
    for (const auto& c : cases) EXPECT_EQ(verbalithNormalize(c.text, c.language), c.spoken) << c.spoken;
}

TEST(RoroTextNormalizer, HandsTextToVerbalith) {
    // Whatever the grammar says, digits are spelled by it, never left alone.
    const std::string spoken = RoroTextNormalizer::normalize("I have 3 apples", Language::english);
    EXPECT_NE(spoken, "I have 3 apples");
    EXPECT_EQ(verbalithNormalize("x", "xx"), std::nullopt);
}

}  // namespace
}  // namespace kestrune::tts
