#include <gtest/gtest.h>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"

namespace kestrune::tts {
namespace {

using Syllable = MandarinPinyinNormalizer::Syllable;

TEST(MandarinPinyinNormalizerTest, NormalizesToneMarkedSyllables) {
    const std::pair<const char*, Syllable> cases[] = {
        {"zhōng", {"zhong", 1}}, {"ma", {"ma", 5}}, {"nǚ", {"nv", 3}}, {"lü", {"lv", 5}}, {"ńg", {"ng", 2}},
        {"ḿ", {"m", 2}}, {"Zhōng", {"Zhong", 1}}, {"zhong1", {"zhong1", 5}}, {"", {"", 5}}, {"àá", {"aa", 2}},
        {"nǎr", {"nar", 3}}, {"lǘe", {"lve", 2}}, {"ê", {"ê", 5}}, {"Ā", {"Ā", 5}},
        // A plain vowel with a combining mark reads like the precomposed letter.
        {"zho\u0304ng", {"zhong", 1}}, {"nu\u0308\u030C", {"nv", 3}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(MandarinPinyinNormalizer::normalize(text), expected) << text;
}

TEST(MandarinPinyinNormalizerTest, ParsesToneDigitSyllables) {
    const std::pair<const char*, Syllable> cases[] = {
        {"zhong1", {"zhong", 1}}, {"LV4", {"lv", 4}}, {"lü4", {"lv", 4}}, {"LÜ2", {"lv", 2}},
        {"ma5", {"ma", 5}}, {"nar3", {"nar", 3}},
    };
    for (const auto& [text, expected] : cases) {
        const auto syllable = MandarinPinyinNormalizer::parseDigitForm(text);
        ASSERT_TRUE(syllable.has_value()) << text;
        EXPECT_EQ(*syllable, expected) << text;
    }
    for (const auto* text : {"", "1", "ma", "ma0", "ma6", "ma12", "nu:3", "zhōng1", "ma 1", "ma１"})
        EXPECT_FALSE(MandarinPinyinNormalizer::parseDigitForm(text).has_value()) << text;
}

}  // namespace
}  // namespace kestrune::tts
