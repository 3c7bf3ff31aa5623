// The octave marks of a score said as musicians say them: in Italian ("8va" is "ottava", "8vb"
// "ottava bassa", "15ma" "quindicesima", "22mb" "ventiduesima bassa"), and in Spanish as the
// ordinals they also write ("octava", "octava baja", "decimoquinta": la 8va edición). The Spanish
// and French readers say "8va alta" as "ocho va alta". For text before the readers; header-only,
// for the front ends that do not link the synthesis library. Pure; any thread.
//
//   MusicOctaveMarks::say("Línea de 8va alta", MusicOctaveMarks::spanish);  // "Línea de octava alta"
#pragma once

#include <string>
#include <string_view>

#include "kestrune/tts/shared/word_bytes.hpp"

namespace kestrune::tts {

struct MusicOctaveMarks {
    // What 8va, 8vb, 15ma, 15mb, 22ma and 22mb are said as.
    struct Words {
        std::string_view eighth, eighthBelow, fifteenth, fifteenthBelow, twentySecond, twentySecondBelow;
    };
    static constexpr Words italian = {"ottava", "ottava bassa", "quindicesima", "quindicesima bassa", "ventiduesima",
                                      "ventiduesima bassa"};
    static constexpr Words spanish = {"octava", "octava baja", "decimoquinta", "decimoquinta baja", "vigesimosegunda",
                                      "vigesimosegunda baja"};

    static std::string say(std::string_view text, const Words& words) {
        if (!hasMarkAfterDigit(text)) return std::string(text);
        std::string out;
        out.reserve(text.size() + 16);
        std::size_t copied = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (!isDigit(text[at])) continue;
            std::size_t end = at;
            while (end < text.size() && isDigit(text[end])) ++end;
            // A whole number, not the end of a decimal or a name (3.8va, A8va, 8vab).
            const bool alone = (at == 0 || (!isWordByte(text[at - 1]) && text[at - 1] != '.' && text[at - 1] != ',')) &&
                               (end + 2 >= text.size() || !isWordByte(text[end + 2]));
            const std::string_view word = alone ? wordFor(text.substr(at, end - at), text.substr(end, 2), words) : "";
            if (!word.empty()) {
                out.append(text.substr(copied, at - copied));
                out += word;
                copied = end + 2;
            }
            at = end;
        }
        out.append(text.substr(copied));
        return out;
    }

private:
    static bool isDigit(char c) { return word_bytes::isDigit(c); }
    static bool isWordByte(char c) { return word_bytes::isWordByte(c); }

    static std::string_view wordFor(std::string_view number, std::string_view mark, const Words& words) {
        const struct { std::string_view number, mark, word; } marks[] = {
            {"8", "va", words.eighth},          {"8", "vb", words.eighthBelow},
            {"15", "ma", words.fifteenth},      {"15", "mb", words.fifteenthBelow},
            {"22", "ma", words.twentySecond},   {"22", "mb", words.twentySecondBelow}};
        for (const auto& entry : marks)
            if (entry.number == number && entry.mark == mark) return entry.word;
        return {};
    }

    // Whether a digit stands right before a v or an m somewhere: most text has no mark.
    static bool hasMarkAfterDigit(std::string_view text) {
        for (const char letter : {'v', 'm'})
            for (std::size_t at = text.find(letter, 1); at != std::string_view::npos; at = text.find(letter, at + 1))
                if (isDigit(text[at - 1])) return true;
        return false;
    }
};

}  // namespace kestrune::tts
