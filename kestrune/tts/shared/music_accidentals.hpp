// Music's accidentals said as a language's words, set apart by blanks from the note before them:
// "B♭" is "B flat", "Si♭♭" "Si doble bemol", "F𝄪" "F double sharp", a sign alone ("fewer ♯") its
// word. The readers and the voices have no sound for these signs and drop them. Header-only, for
// the front ends that do not link the synthesis library. Pure; any thread.
//
//   MusicAccidentals::say("Horn in B♭", MusicAccidentals::english);  // "Horn in B flat"
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace kestrune::tts {

struct MusicAccidentals {
    struct Words {
        std::string_view sharp, flat, natural, doubleSharp, doubleFlat;
    };
    static constexpr Words english = {"sharp", "flat", "natural", "double sharp", "double flat"};
    static constexpr Words spanish = {"sostenido", "bemol", "becuadro", "doble sostenido", "doble bemol"};
    static constexpr Words french = {"dièse", "bémol", "bécarre", "double dièse", "double bémol"};

    static std::string say(std::string_view text, const Words& words) {
        // ♭ ♮ ♯ begin with the bytes E2 99, 𝄪 and 𝄫 with F0 9D 84: most text has neither.
        if (text.find("\xE2\x99") == std::string_view::npos && text.find("\xF0\x9D\x84") == std::string_view::npos)
            return std::string(text);
        static constexpr std::string_view sharp = "♯", flat = "♭", natural = "♮", doubleSharp = "𝄪", doubleFlat = "𝄫";
        std::string out;
        out.reserve(text.size() + 16);
        for (std::size_t k = 0; k < text.size();) {
            const std::string_view rest = text.substr(k);
            std::string_view word;
            std::size_t length = 0;
            if (rest.starts_with(doubleSharp) || (rest.starts_with(sharp) && rest.substr(sharp.size()).starts_with(sharp))) {
                word = words.doubleSharp;
                length = rest.starts_with(doubleSharp) ? doubleSharp.size() : 2 * sharp.size();
            } else if (rest.starts_with(doubleFlat) || (rest.starts_with(flat) && rest.substr(flat.size()).starts_with(flat))) {
                word = words.doubleFlat;
                length = rest.starts_with(doubleFlat) ? doubleFlat.size() : 2 * flat.size();
            } else if (rest.starts_with(sharp)) {
                word = words.sharp;
                length = sharp.size();
            } else if (rest.starts_with(flat)) {
                word = words.flat;
                length = flat.size();
            } else if (rest.starts_with(natural)) {
                word = words.natural;
                length = natural.size();
            }
            if (word.empty()) {
                out += text[k++];
                continue;
            }
            if (!out.empty() && out.back() != ' ') out += ' ';
            out += word;
            k += length;
            // Apart from a word or number after it (♯1, Si♭menor), not from a mark (B♭.).
            if (k < text.size() && text[k] != ' ' && (static_cast<unsigned char>(text[k]) >= 0x80 ||
                                                      std::isalnum(static_cast<unsigned char>(text[k])) != 0))
                out += ' ';
        }
        return out;
    }
};

}  // namespace kestrune::tts
