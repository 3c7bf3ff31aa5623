// Turns one pinyin syllable, tone-marked as the dictionaries write it ("zhōng") or with a tone
// digit as people type it ("zhong1"), into a syllable record: the toneless base (ü written v),
// the tone (1 to 4, 5 for the neutral tone) and the erhua flag that the erhua merge sets later.
//
//   MandarinPinyinNormalizer::normalize("nǚ");          // {"nv", 3, false}
//   MandarinPinyinNormalizer::parseDigitForm("LV4");    // {"lv", 4, false}
//
// Pure functions over a table built once; any thread may call them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

struct MandarinPinyinNormalizer {
    struct Syllable {
        std::string base;
        int tone = 5;
        bool erhua = false;
        // Set on a syllable that no tone change touches: another character read bu4 or yi1 (步骤,
        // 依赖), or 一 where it counts nothing.
        bool keepsTone = false;
        bool operator==(const Syllable&) const = default;
    };

    // Replaces tone-marked letters by plain ones and takes the tone of the last mark. Never
    // lower-cases or validates: other characters (digits included) are kept as they are.
    static Syllable normalize(std::string_view text);

    // Letters a–z (ü read as v, any case) followed by one tone digit 1–5; nothing otherwise.
    static std::optional<Syllable> parseDigitForm(std::string_view text);
};

}  // namespace kestrune::tts
