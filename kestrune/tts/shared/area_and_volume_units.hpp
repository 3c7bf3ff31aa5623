// Square and cubic units (㎡, ㎥, ㎢, m², cm³) in the words Japanese or Chinese says them with
// (平方メートル, 立方米): the compatibility signs decompose to "m2", which the voices read as a
// metre and a two, and a raised power after a unit is a sign they have no sound for.
//
//   sayingAreaAndVolumeUnits("20㎡", AreaAndVolumeWords::japanese());  // "20平方メートル"
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct AreaAndVolumeWords {
    std::string_view square, cubic;
    std::string_view millimetre, centimetre, metre, kilometre;

    static constexpr AreaAndVolumeWords japanese() {
        return {"平方", "立方", "ミリメートル", "センチメートル", "メートル", "キロメートル"};
    }
    static constexpr AreaAndVolumeWords chinese() { return {"平方", "立方", "毫米", "厘米", "米", "公里"}; }
};

inline std::string sayingAreaAndVolumeUnits(std::string_view text, const AreaAndVolumeWords& words) {
    // Every sign here starts with the bytes E3 8E (㎟ to ㎦; kana are E3 81 to E3 83) or holds the
    // raised two or three (C2 B2, C2 B3).
    if (text.find("\xE3\x8E") == std::string_view::npos && text.find("\xC2\xB2") == std::string_view::npos &&
        text.find("\xC2\xB3") == std::string_view::npos)
        return std::string(text);
    struct Sign {
        std::string_view written;
        bool cubic;
        std::string_view AreaAndVolumeWords::*length;
    };
    using W = AreaAndVolumeWords;
    static constexpr Sign signs[] = {
        {"㎟", false, &W::millimetre}, {"㎠", false, &W::centimetre}, {"㎡", false, &W::metre}, {"㎢", false, &W::kilometre},
        {"㎣", true, &W::millimetre},  {"㎤", true, &W::centimetre},  {"㎥", true, &W::metre},  {"㎦", true, &W::kilometre},
        {"mm²", false, &W::millimetre}, {"cm²", false, &W::centimetre}, {"km²", false, &W::kilometre}, {"m²", false, &W::metre},
        {"mm³", true, &W::millimetre},  {"cm³", true, &W::centimetre},  {"km³", true, &W::kilometre},  {"m³", true, &W::metre},
    };
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t k = 0; k < text.size();) {
        const Sign* found = nullptr;
        // A unit in letters is one only where no letter stands before it (not the power of x²m²).
        if ((text[k] == '\xE3' && k + 1 < text.size() && text[k + 1] == '\x8E') ||
            ((text[k] == 'm' || text[k] == 'c' || text[k] == 'k') && !(k > 0 && letter(text[k - 1]))))
            for (const Sign& sign : signs)
                if (text.substr(k).starts_with(sign.written)) {
                    found = &sign;
                    break;
                }
        if (found == nullptr) {
            out += text[k++];
            continue;
        }
        out += found->cubic ? words.cubic : words.square;
        out += words.*(found->length);
        k += found->written.size();
    }
    return out;
}

}  // namespace kestrune::tts
