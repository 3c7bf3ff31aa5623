// Music's accidentals said as a language's words, set apart by blanks from the note before them:
// "B♭" is "B flat", "Si♭♭" "Si doble bemol", "F𝄪" "F double sharp", a sign alone ("fewer ♯") its
// word. The readers and the voices have no sound for these signs and drop them. A note's name
// with a number sign for its sharp, as keyboards write it, is said so too, or a language named
// after one (C#, F#; in Spanish and French also Do#, Fa#, ré#; there C#, F# and J# away from
// music are the programming languages, said by their English name). Header-only, for the front ends
// that do not link the synthesis library. Pure; any thread.
//
//   MusicAccidentals::say("Horn in B♭", MusicAccidentals::english);  // "Horn in B flat"
//   MusicAccidentals::say("Programa en C#", MusicAccidentals::spanish);  // "Programa en C sharp"
//   MusicAccidentals::say("El acorde de C#", MusicAccidentals::spanish);  // "El acorde de C sostenido"
#pragma once

#include <cctype>
#include <span>
#include <string>
#include <string_view>

#include "kestrune/tts/shared/scalar_beside.hpp"

namespace kestrune::tts {

struct MusicAccidentals {
    struct Words {
        std::string_view sharp, flat, natural, doubleSharp, doubleFlat;
        bool solfege;  // the notes also named Do, Re, Mi, Fa, Sol, La, Si
        // The words a chord, key or playing names near a letter note; elsewhere C#, F# and J#
        // are the programming languages, said by their English name. Empty: always the note.
        std::span<const std::string_view> music;
    };
    static constexpr Words english = {"sharp", "flat", "natural", "double sharp", "double flat", false, {}};
    static constexpr std::string_view spanishMusic[] = {"acorde", "acordes", "tono", "tonalidad", "escala", "nota", "notas", "clave", "toca",
                                       "tocar", "toque", "mayor", "menor", "cuerda"};
    static constexpr std::string_view frenchMusic[] = {"accord",
 "accords", "ton", "tonalité", "gamme", "note", "notes", "clé", "jouez",
                                      "jouer", "joue", "majeur", "mineur", "corde"};
    static constexpr Words spanish = {"sostenido", "bemol", "becuadro", "doble sostenido", "doble bemol", true, spanishMusic};
    static constexpr Words french = {"dièse", "bémol", "bécarre", "double dièse", "double bémol", true, frenchMusic};

    static std::string say(std::string_view text, const Words& words) {
        std::string out = signs(text, words);
        return out.find('#') == std::string::npos ? out : numberSignSharps(out, words);
    }

private:
    static std::string signs(std::string_view text, const Words& words) {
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

    // "C#" standing apart from letters and digits (not C#5, #C#, F#m): the note's name and the
    // sharp's word, which the readers after drop with the sign or say as a hash.
    // Whether a word near `name` (the one after, the four before) is one of music's, or a note
    // written with its sign.
    static bool musicNear(std::string_view text, std::size_t name, std::size_t end, const Words& words) {
        const auto isWordByte = [](char c) { return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '#'; };
        const auto lower = [](std::string_view word) {
            std::string out(word);
            for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return out;
        };
        const auto musical = [&](std::string_view word) {
            // Another note with its sign, but not another of the languages (J# y F#).
            if (word.find('#') != std::string_view::npos) return word != "C#" && word != "F#" && word != "J#";
            const std::string lowered = lower(word);
            for (const std::string_view known : words.music)
                if (lowered == known) return true;
            return false;
        };
        std::size_t at = name;
        for (int count = 0; count < 4 && at > 0; ++count) {
            while (at > 0 && !isWordByte(text[at - 1])) --at;
            std::size_t start = at;
            while (start > 0 && isWordByte(text[start - 1])) --start;
            if (start < at && musical(text.substr(start, at - start))) return true;
            at = start;
        }
        at = end;
        for (int count = 0; count < 1 && at < text.size(); ++count) {
            while (at < text.size() && !isWordByte(text[at])) ++at;
            std::size_t stop = at;
            while (stop < text.size() && isWordByte(text[stop])) ++stop;
            if (stop > at && musical(text.substr(at, stop - at))) return true;
            at = stop;
        }
        return false;
    }

    static std::string numberSignSharps(std::string_view text, const Words& words) {
        static constexpr std::string_view solfege[] = {"Do", "Re", "R\u00E9", "Mi", "Fa", "Sol", "La", "Si",
                                                       "do", "re", "r\u00E9", "mi", "fa", "sol", "la", "si"};
        const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
        std::string out;
        std::size_t copied = 0;
        for (std::size_t sign = text.find('#'); sign != std::string_view::npos; sign = text.find('#', sign + 1)) {
            const std::size_t end = sign + 1;
            if (end < text.size() && (text[end] == '#' || digit(end) || ScalarBeside::letter(text, end, true))) continue;
            std::size_t name = sign;
            const bool language = words.music.size() > 0 && sign >= 1 && std::string_view("CFJ").find(text[sign - 1]) != std::string_view::npos;
            if (sign >= 1 && ((text[sign - 1] >= 'A' && text[sign - 1] <= 'G') || language)) name = sign - 1;
            for (const std::string_view note : solfege)
                if (words.solfege && name == sign && text.substr(0, sign).ends_with(note)) name = sign - note.size();
            if (name == sign || name < copied ||
                (name > 0 && (digit(name - 1) || text[name - 1] == '#' || ScalarBeside::letter(text, name, false))))
                continue;
            const bool programming = language && (text[name] == 'J' || !musicNear(text, name, end, words));
            out.append(text.substr(copied, sign - copied)).append(" ").append(programming ? std::string_view("sharp") : words.sharp);
            copied = end;
        }
        out.append(text.substr(copied));
        return out;
    }
};

}  // namespace kestrune::tts
