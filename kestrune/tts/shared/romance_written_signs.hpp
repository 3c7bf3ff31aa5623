// Signs the Spanish and French readers drop or misread, written as words before they read the
// text: a score's octave marks (8va), the keyboard's modifier signs (⇧F5), a type size in
// points after its number (14 pt: "14 puntos", "14 points"; the readers say "pt" as letters or
// not at all), and degrees with minutes and seconds of arc, times in hours and minutes and powers
// of ten (50°52′21″, 05h 34m, 6,022×10²³), a rate's unit written alone or one the normalizer
// does not read after its number (en km/h, 175 KB/s); in French a size of data after its number
// (700 Mo: "700 mégaoctets"); in Spanish a title glued to the name after it set apart (Dr.Geo).
// Pure; any thread.
//
//   RomanceWrittenSigns::spanish("Pulsa ⇧F5, letra de 14 pt");  // "Pulsa Mayúsculas F5, letra de 14 puntos"
#pragma once

#include <string>
#include <string_view>

#include "kestrune/tts/shared/bare_rate_units.hpp"
#include "kestrune/tts/shared/keyboard_modifier_signs.hpp"
#include "kestrune/tts/shared/music_octave_marks.hpp"
#include "kestrune/tts/shared/scalar_beside.hpp"
#include "kestrune/tts/shared/sexagesimal_signs.hpp"
#include "kestrune/tts/shared/word_bytes.hpp"
#include "verbalith/tn/es/whitelist.hpp"

namespace kestrune::tts {

struct RomanceWrittenSigns {
    static std::string spanish(std::string_view text) {
        return SexagesimalSigns::say(
            unitAfterNumber(KeyboardModifierSigns::say(MusicOctaveMarks::say(BareRateUnits::say(spanishTitlesApart(text),
                                                                                                BareRateUnits::spanish),
                                                                             MusicOctaveMarks::spanish),
                                                       KeyboardModifierSigns::spanish),
                            "pt", "punto", "puntos", false),
            SexagesimalSigns::spanish);
    }
    static std::string french(std::string_view text) {
        return SexagesimalSigns::say(
            unitAfterNumber(frenchDataSizes(KeyboardModifierSigns::say(
                                MusicOctaveMarks::say(BareRateUnits::say(text, BareRateUnits::french), MusicOctaveMarks::italian),
                                KeyboardModifierSigns::french)),
                            "pt", "point", "points", true),
            SexagesimalSigns::french);
    }

private:
    static bool isDigit(char c) { return word_bytes::isDigit(c); }
    static bool isWordByte(char c) { return word_bytes::isWordByte(c); }

    // A title the reader knows glued to the name after it (Dr.Geo, Dra.López): a blank after its
    // full stop, or the reader spells the title as a word of its letters.
    static std::string spanishTitlesApart(std::string_view text) {
        std::string out;
        std::size_t copied = 0;
        for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
            if (dot + 1 >= text.size() || !ScalarBeside::letter(text, dot + 1, true)) continue;
            std::size_t start = dot;
            while (start > 0 && start + 5 > dot && text[start - 1] >= 'a' && text[start - 1] <= 'z') --start;
            if (start == dot || start == 0 || text[start - 1] < 'A' || text[start - 1] > 'Z') continue;
            --start;
            if (start > 0 && isWordByte(text[start - 1])) continue;
            // Only before a capital: "Dr.geo" may be a name of a file.
            std::size_t next = dot + 1;
            const char32_t after = platform::unicode::decodeNext(text, next);
            if (!platform::unicode::isUppercaseLetter(after) || !verbalith::tn::es::whitelist::parse(text.substr(start, dot + 1 - start)))
                continue;
            out.append(text.substr(copied, dot + 1 - copied)).append(" ");
            copied = dot + 1;
        }
        if (copied == 0) return std::string(text);
        out.append(text.substr(copied));
        return out;
    }

    // French sizes of data after a number (700 Mo, 4,7 Go), which its normalizer leaves as letters.
    static std::string frenchDataSizes(std::string text) {
        static constexpr std::string_view sizes[][3] = {{"ko", "kilooctet", "kilooctets"},
                                                        {"Ko", "kilooctet", "kilooctets"},
                                                        {"Mo", "mégaoctet", "mégaoctets"},
                                                        {"Go", "gigaoctet", "gigaoctets"},
                                                        {"To", "téraoctet", "téraoctets"}};
        for (const auto& [unit, one, many] : sizes) text = unitAfterNumber(std::move(text), unit, one, many, true);
        return text;
    }

    // A unit after a number, glued or a space between, and before no letter or digit: its word
    // in the singular for 1 (French: for less than 2, 1,5 point), in the plural for the rest.
    static std::string unitAfterNumber(std::string text, std::string_view unit, std::string_view one, std::string_view many,
                                       bool belowTwoIsOne) {
        for (std::size_t at = text.find(unit); at != std::string::npos; at = text.find(unit, at + 1)) {
            if (at + unit.size() < text.size() && isWordByte(text[at + unit.size()])) continue;
            std::size_t end = at;
            if (end > 0 && text[end - 1] == ' ') --end;
            if (end == 0 || !isDigit(text[end - 1])) continue;
            std::size_t start = end;
            while (start > 0 && (isDigit(text[start - 1]) || ((text[start - 1] == ',' || text[start - 1] == '.') && start >= 2 &&
                                                              isDigit(text[start - 2]))))
                --start;
            if (start > 0 && isWordByte(text[start - 1])) continue;
            const std::string_view number = std::string_view(text).substr(start, end - start);
            const std::size_t mark = number.find_first_of(",.");
            const std::string_view whole = number.substr(0, mark);
            const bool singular = belowTwoIsOne ? whole == "0" || whole == "1" : whole == "1" && mark == std::string_view::npos;
            std::string word = " ";
            word += singular ? one : many;
            text.replace(end, at + unit.size() - end, word);
            at = end + word.size() - 1;
        }
        return text;
    }
};

}  // namespace kestrune::tts
