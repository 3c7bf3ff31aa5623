#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kestrune::tts {
namespace {

// "zf_" + three digits for every number in the inclusive ranges.
void appendNumbered(std::vector<std::string>& names, const char* prefix,
                    std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [first, last] : ranges) {
        for (int number = first; number <= last; ++number) {
            char digits[4];
            std::snprintf(digits, sizeof digits, "%03d", number);
            names.push_back(std::string(prefix) + digits);
        }
    }
}

}  // namespace

const std::vector<std::string>& KokoroAneConstants::englishVoices() {
    static const std::vector<std::string> names = {
        "af_alloy",   "af_aoede",   "af_bella",    "af_heart",      "af_jessica", "af_kore",     "af_nicole",
        "af_nova",    "af_river",   "af_sarah",    "af_sky",        "am_adam",    "am_echo",     "am_eric",
        "am_fenrir",  "am_liam",    "am_michael",  "am_onyx",       "am_puck",    "am_santa",    "bf_alice",
        "bf_emma",    "bf_isabella", "bf_lily",    "bm_daniel",     "bm_fable",   "bm_george",   "bm_lewis",
        "ef_dora",    "em_alex",    "em_santa",    "ff_siwis",      "hf_alpha",   "hf_beta",     "hm_omega",
        "hm_psi",     "if_sara",    "im_nicola",   "jf_alpha",      "jf_gongitsune", "jf_nezumi", "jf_tebukuro",
        "jm_kumo",    "pf_dora",    "pm_alex",     "pm_santa",      "zf_xiaobei", "zf_xiaoni",   "zf_xiaoxiao",
        "zf_xiaoyi",  "zm_yunjian", "zm_yunxi",    "zm_yunxia",     "zm_yunyang",
    };
    return names;
}

const std::vector<std::string>& KokoroAneConstants::mandarinVoices() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"af_maple", "af_sol", "bf_vale"};
        appendNumbered(all, "zf_",
                       {{1, 8}, {17, 19}, {21, 24}, {26, 28}, {32, 32}, {36, 36}, {38, 40}, {42, 44}, {46, 49},
                        {51, 51}, {59, 60}, {67, 67}, {70, 79}, {83, 88}, {90, 90}, {92, 94}, {99, 99}});
        appendNumbered(all, "zm_",
                       {{9, 16}, {20, 20}, {25, 25}, {29, 31}, {33, 35}, {37, 37}, {41, 41}, {45, 45}, {50, 50},
                        {52, 58}, {61, 66}, {68, 69}, {80, 82}, {89, 89}, {91, 91}, {95, 98}, {100, 100}});
        std::sort(all.begin(), all.end());
        return all;
    }();
    return names;
}

const std::vector<std::string>& KokoroAneConstants::japaneseVoices() {
    static const std::vector<std::string> names = {"jf_alpha", "jf_gongitsune", "jf_nezumi", "jf_tebukuro", "jm_kumo"};
    return names;
}

const std::vector<std::string>& KokoroAneConstants::spanishVoices() {
    static const std::vector<std::string> names = {"ef_dora", "em_alex", "em_santa"};
    return names;
}

const std::vector<std::string>& KokoroAneConstants::frenchVoices() {
    static const std::vector<std::string> names = {"ff_siwis"};
    return names;
}

}  // namespace kestrune::tts
