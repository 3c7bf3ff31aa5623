#include <gtest/gtest.h>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_bopomofo_map.hpp"

namespace kestrune::tts {
namespace {

struct EncodeCase {
    const char* syllable;
    int tone;
    bool erhua;
    const char* expected;  // nullptr: cannot be written
};

TEST(MandarinBopomofoMapTest, EncodesSyllables) {
    const EncodeCase cases[] = {
        {"zhong", 1, false, "ㄓ中1"}, {"shi", 4, false, "ㄕ十4"}, {"zi", 3, false, "ㄗㄭ3"},
        {"ci", 1, false, "ㄘㄭ1"}, {"si", 1, false, "ㄙㄭ1"}, {"zhi", 1, false, "ㄓ十1"}, {"chi", 1, false, "ㄔ十1"},
        {"ri", 4, false, "ㄖ十4"}, {"ji", 1, false, "ㄐㄧ1"}, {"qi", 1, false, "ㄑㄧ1"}, {"xi", 1, false, "ㄒㄧ1"},
        {"li", 3, false, "ㄌㄧ3"}, {"gui", 4, false, "ㄍ为4"}, {"qiu", 1, false, "ㄑ又1"}, {"jue", 2, false, "ㄐ月2"},
        {"ju", 1, false, "ㄐㄩ1"}, {"qu", 1, false, "ㄑㄩ1"}, {"xu", 1, false, "ㄒㄩ1"}, {"lu", 4, false, "ㄌㄨ4"},
        {"juan", 3, false, "ㄐ元3"}, {"jun", 1, false, "ㄐ云1"}, {"lv", 3, false, "ㄌㄩ3"}, {"lve", 4, false, "ㄌ月4"},
        {"dui", 4, false, "ㄉ为4"}, {"dun", 1, false, "ㄉ文1"}, {"liu", 2, false, "ㄌ又2"},
        {"wei", 4, false, "为4"}, {"wen", 2, false, "文2"}, {"you", 3, false, "又3"}, {"yu", 2, false, "ㄩ2"},
        {"yi", 1, false, "ㄧ1"}, {"er", 2, false, "ㄦ2"}, {"hua", 1, true, "ㄏ穵ㄦ1"}, {"m", 2, false, "ㄇ2"},
        {"m", 2, true, "ㄇㄦ2"}, {"zhong", 0, false, "ㄓ中"}, {"ma", 5, false, "ㄇㄚ5"}, {"ma", 6, false, "ㄇㄚ"},
        {"ma", -1, false, "ㄇㄚ"},
        {"", 1, false, nullptr}, {"ng", 2, false, nullptr}, {"lü", 5, false, nullptr}, {"yo", 1, false, nullptr},
        {"ê", 1, false, nullptr}, {"Zhong", 1, false, nullptr},
    };
    for (const auto& c : cases) {
        const auto text = MandarinBopomofoMap::encode(c.syllable, c.tone, c.erhua);
        if (c.expected == nullptr) {
            EXPECT_FALSE(text.has_value()) << c.syllable;
        } else {
            ASSERT_TRUE(text.has_value()) << c.syllable;
            EXPECT_EQ(*text, c.expected) << c.syllable << " " << c.tone;
        }
    }
}

TEST(MandarinBopomofoMapTest, RewritesZeroInitialSpellingsOnlyWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"yi", "i"}, {"ying", "ing"}, {"wu", "u"}, {"weng", "ueng"}, {"yuan", "van"}, {"yun", "vn"},
        {"", ""}, {"yuu", "yuu"}, {"zhong", "zhong"},
    };
    for (const auto& [spelling, expected] : cases)
        EXPECT_EQ(MandarinBopomofoMap::normalizePinyinForLookup(spelling), expected) << spelling;
}

TEST(MandarinBopomofoMapTest, KnowsTheTablesAndPunctuation) {
    EXPECT_EQ(MandarinBopomofoMap::initial().size(), 21u);
    EXPECT_EQ(MandarinBopomofoMap::final().size(), 38u);
    EXPECT_EQ(MandarinBopomofoMap::allowedPunctuation().size(), 15u);
    EXPECT_TRUE(MandarinBopomofoMap::allowedPunctuation().contains("—"));
    EXPECT_FALSE(MandarinBopomofoMap::allowedPunctuation().contains("。"));
}

}  // namespace
}  // namespace kestrune::tts
