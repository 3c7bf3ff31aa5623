#include <gtest/gtest.h>

#include "kestrune/shared/domain_error.hpp"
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

TEST(RoroTextNormalizer, ReadsTextPieceByPiece) {
    struct Case {
        const char* text;
        const char* language;
        const char* spoken;
    };
    const Case cases[] = {
        {"今日は3月5日です。明日は10時に行きます！", "ja", "今日は三月五日です。明日は十時に行きます！"},
        {"電話は03-1234-5678\r\n住所は2番地", "ja", "電話は〇三、一二三四、五六七八 住所は二番地"},
        {"我有3本书。你呢？\n他有12本", "zh", "我有三本书。你呢？ 他有十二本"},
        {"", "zh", ""},
        // Elsewhere a line break is no end, a blank line is: it no longer glues two paragraphs.
        {"He paid $3 on\nMay 5.\n \nShe paid $4.", "en", "He paid three dollars on may fifth. She paid four dollars."},
        {"Tengo 3 gatos.\r\n\r\nY 2 perros.\n", "es", "Tengo tres gatos. Y dos perros."},
    };
    for (const auto& [text, language, spoken] : cases)
        EXPECT_EQ(verbalithNormalizePieceByPiece(text, language, {}), spoken) << text;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(verbalithNormalizePieceByPiece("我有3本书。", "zh", stop.get_token()), CancellationError);
}

}  // namespace
}  // namespace kestrune::tts
