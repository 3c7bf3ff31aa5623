#include <gtest/gtest.h>

#include <sstream>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_erhua.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_tone_sandhi.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_tone_sandhi_pos.hpp"

namespace kestrune::tts {
namespace {

using Syllable = MandarinPinyinNormalizer::Syllable;

// "na3 er2" <-> syllables; an erhua syllable is written with an "r" after its tone ("na3r").
std::vector<Syllable> syllables(const std::string& text) {
    std::vector<Syllable> out;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        Syllable syllable;
        syllable.erhua = word.size() > 1 && word.back() == 'r';
        if (syllable.erhua) word.pop_back();
        syllable.tone = word.back() - '0';
        syllable.base = word.substr(0, word.size() - 1);
        out.push_back(syllable);
    }
    return out;
}

std::string written(const std::vector<Syllable>& list) {
    std::string out;
    for (const auto& syllable : list)
        out += (out.empty() ? "" : " ") + syllable.base + std::to_string(syllable.tone) + (syllable.erhua ? "r" : "");
    return out;
}

TEST(MandarinErhuaTest, MergesTheSuffixIntoThePreviousSyllable) {
    const std::pair<const char*, const char*> cases[] = {
        {"na3 r5", "na3r"}, {"wan2 r2", "wan2r"}, {"", ""},
        // A syllable er is the numeral, a conjunction or 儿 in full, never the suffix.
        {"na3 er2", "na3 er2"}, {"shi2 er4 sui4", "shi2 er4 sui4"}, {"yi1 er4 san1", "yi1 er4 san1"},
        // A suffix with nothing to merge into is said in full.
        {"r5", "er2"}, {"er4 r5", "er4 er2"}, {"ta1 r5 r5", "ta1r er2"}, {"5 r5", "5 er2"},
    };
    for (const auto& [input, expected] : cases) {
        auto list = syllables(input);
        MandarinErhua::merge(list);
        EXPECT_EQ(written(list), expected) << input;
    }
}

TEST(MandarinToneSandhiTest, ChangesBuYiAndThirdTones) {
    const std::pair<const char*, const char*> cases[] = {
        {"ni3 hao3", "ni2 hao3"}, {"zhan3 lan3 guan3", "zhan2 lan2 guan3"},
        {"hao3 ma5 ni3 hao3", "hao3 ma5 ni2 hao3"}, {"bu4 shi4", "bu2 shi4"}, {"bu4 hao3", "bu4 hao3"},
        {"hao3 bu4", "hao3 bu4"}, {"yi1 ge4", "yi2 ge4"}, {"yi1 tian1", "yi4 tian1"}, {"yi1 nian2", "yi4 nian2"},
        {"yi1 qi3", "yi4 qi3"}, {"yi1 ma5", "yi1 ma5"}, {"shi2 yi1", "shi2 yi1"}, {"bu4 yi1 ding4", "bu4 yi2 ding4"},
        {"yi1 yi1", "yi4 yi1"}, {"ni3", "ni3"}, {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        auto list = syllables(input);
        MandarinToneSandhi::apply(list);
        EXPECT_EQ(written(list), expected) << input;
    }
}

TEST(MandarinToneSandhiTest, RunsAfterTheErhuaMerge) {
    auto list = syllables("dian3 r5 hao3");
    MandarinErhua::merge(list);
    MandarinToneSandhi::apply(list);
    EXPECT_EQ(written(list), "dian2r hao3");
}

TEST(MandarinToneSandhiPOSTest, UsesWordsAndTags) {
    struct Case {
        const char* input;
        std::vector<MandarinToneSandhiPOS::WordRange> words;
        std::vector<std::string> tags;
        const char* expected;
    };
    const Case cases[] = {
        {"shi4 bu4 shi4", {{0, 1}, {1, 2}, {2, 3}}, {"v", "d", "v"}, "shi4 bu4 shi4"},
        {"bu4 shi4", {{0, 2}}, {"v"}, "bu2 shi4"},
        {"yi1 ge4", {{0, 1}, {1, 2}}, {"m", "q"}, "yi1 ge4"},
        {"yi1 ding4", {{0, 2}}, {"d"}, "yi2 ding4"},
        {"yi1 tian1", {{0, 2}}, {"m"}, "yi4 tian1"},
        {"yi1 tian1", {}, {}, "yi4 tian1"},
        {"ni3 hao3 ma3", {{0, 2}, {2, 3}}, {"r", "y"}, "ni2 hao2 ma3"},
        {"ma3 ni3 hao3", {{0, 1}, {1, 3}}, {"n", "v"}, "ma3 ni2 hao3"},
        // Runs stop at word bounds; no word list leaves the third tones alone.
        {"ni3 hao3 ma3", {{0, 1}, {1, 3}}, {"r", "v"}, "ni3 hao2 ma3"},
        {"ni3 hao3", {}, {}, "ni3 hao3"},
        {"ni3 hao3", {{0, 5}}, {"v"}, "ni3 hao3"},
        {"ni3 hao3", {{0, 2}, {2, 2}}, {"v", "x"}, "ni2 hao3"},
    };
    for (const auto& c : cases) {
        auto list = syllables(c.input);
        MandarinToneSandhiPOS::apply(list, c.words, c.tags);
        EXPECT_EQ(written(list), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace kestrune::tts
