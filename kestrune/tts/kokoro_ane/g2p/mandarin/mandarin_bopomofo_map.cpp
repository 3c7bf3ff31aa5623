#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_bopomofo_map.hpp"

#include <array>
#include <utility>

namespace kestrune::tts {
namespace {

// Two-letter initials first, so "zh" is not read as "z".
constexpr std::array<std::string_view, 21> initialOrder = {
    "zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x", "r", "z", "c", "s",
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 23> zeroInitialSpellings = {{
    {"yi", "i"}, {"ya", "ia"}, {"ye", "ie"}, {"yao", "iao"}, {"you", "iou"}, {"yan", "ian"}, {"yin", "in"},
    {"yang", "iang"}, {"ying", "ing"}, {"yong", "iong"}, {"wu", "u"}, {"wa", "ua"}, {"wo", "uo"}, {"wai", "uai"},
    {"wei", "uei"}, {"wan", "uan"}, {"wen", "uen"}, {"wang", "uang"}, {"weng", "ueng"}, {"yu", "v"}, {"yue", "ve"},
    {"yuan", "van"}, {"yun", "vn"},
}};

}  // namespace

const std::unordered_map<std::string, std::string>& MandarinBopomofoMap::initial() {
    static const std::unordered_map<std::string, std::string> table = {
        {"b", "ㄅ"}, {"p", "ㄆ"}, {"m", "ㄇ"}, {"f", "ㄈ"}, {"d", "ㄉ"}, {"t", "ㄊ"}, {"n", "ㄋ"},
        {"l", "ㄌ"}, {"g", "ㄍ"}, {"k", "ㄎ"}, {"h", "ㄏ"}, {"j", "ㄐ"}, {"q", "ㄑ"}, {"x", "ㄒ"},
        {"zh", "ㄓ"}, {"ch", "ㄔ"}, {"sh", "ㄕ"}, {"r", "ㄖ"}, {"z", "ㄗ"}, {"c", "ㄘ"}, {"s", "ㄙ"},
    };
    return table;
}

const std::unordered_map<std::string, std::string>& MandarinBopomofoMap::final() {
    static const std::unordered_map<std::string, std::string> table = {
        {"a", "ㄚ"}, {"o", "ㄛ"}, {"e", "ㄜ"}, {"ie", "ㄝ"}, {"ai", "ㄞ"}, {"ei", "ㄟ"}, {"ao", "ㄠ"},
        {"ou", "ㄡ"}, {"an", "ㄢ"}, {"en", "ㄣ"}, {"ang", "ㄤ"}, {"eng", "ㄥ"}, {"er", "ㄦ"}, {"i", "ㄧ"},
        {"u", "ㄨ"}, {"v", "ㄩ"}, {"ii", "ㄭ"},
        {"iii", "十"}, {"ve", "月"}, {"ia", "压"}, {"ian", "言"}, {"iang", "阳"}, {"iao", "要"}, {"in", "阴"},
        {"ing", "应"}, {"iong", "用"}, {"iou", "又"}, {"ong", "中"}, {"ua", "穵"}, {"uai", "外"}, {"uan", "万"},
        {"uang", "王"}, {"uei", "为"}, {"uen", "文"}, {"ueng", "瓮"}, {"uo", "我"}, {"van", "元"}, {"vn", "云"},
    };
    return table;
}

const std::unordered_set<std::string>& MandarinBopomofoMap::allowedPunctuation() {
    static const std::unordered_set<std::string> set = {
        ";", ":", ",", ".", "!", "?", "/", "—", "…", "\"", "(", ")", "“", "”", " ",
    };
    return set;
}

std::string MandarinBopomofoMap::normalizePinyinForLookup(std::string_view syllable) {
    for (const auto& [spelling, final] : zeroInitialSpellings)
        if (syllable == spelling) return std::string(final);
    return std::string(syllable);
}

void MandarinBopomofoMap::sibilantIFix(const std::string& initial, std::string& final) {
    if (final != "i") return;
    if (initial == "z" || initial == "c" || initial == "s") final = "ii";
    else if (initial == "zh" || initial == "ch" || initial == "sh" || initial == "r") final = "iii";
}

std::optional<std::string> MandarinBopomofoMap::encode(std::string_view syllable, int tone, bool erhua) {
    if (syllable.empty()) return std::nullopt;
    const auto spelled = normalizePinyinForLookup(syllable);
    std::string initialLetters;
    for (const auto candidate : initialOrder) {
        if (std::string_view(spelled).starts_with(candidate)) {
            initialLetters = candidate;
            break;
        }
    }
    auto finalLetters = spelled.substr(initialLetters.size());
    sibilantIFix(initialLetters, finalLetters);
    if ((initialLetters == "j" || initialLetters == "q" || initialLetters == "x") && finalLetters.starts_with('u'))
        finalLetters[0] = 'v';

    std::string text;
    if (!initialLetters.empty()) {
        // Written short after an initial: gui, dun, liu.
        if (finalLetters == "ui") finalLetters = "uei";
        else if (finalLetters == "un") finalLetters = "uen";
        else if (finalLetters == "iu") finalLetters = "iou";
        text = initial().at(initialLetters);
    }
    if (!finalLetters.empty()) {
        const auto symbol = final().find(finalLetters);
        if (symbol == final().end()) return std::nullopt;
        text += symbol->second;
    }
    if (erhua) text += final().at("er");
    if (tone >= 1 && tone <= 5) text += static_cast<char>('0' + tone);
    return text;
}

}  // namespace kestrune::tts
