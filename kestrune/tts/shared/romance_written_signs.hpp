// Signs the Spanish and French readers drop or misread, written as words before they read the
// text: a score's octave marks (8va), the keyboard's modifier signs (⇧F5), a type size in
// points after its number (14 pt: "14 puntos", "14 points"; the readers say "pt" as letters or
// not at all), and degrees with minutes and seconds of arc, times in hours and minutes and powers
// of ten (50°52′21″, 05h 34m, 6,022×10²³), a rate's unit written alone or one the normalizer
// does not read after its number (en km/h, 175 KB/s); in French a size of data after its number
// (700 Mo: "700 mégaoctets"); the sign of dollars, pounds or yen after an amount (20 $: "20
// dólares"); a street written short in an address (C/ Mayor, 12, av. des Ternes); in Spanish a title glued to the name after it set apart (Dr.Geo).
// Pure; any thread.
//
//   RomanceWrittenSigns::spanish("Pulsa ⇧F5, letra de 14 pt");  // "Pulsa Mayúsculas F5, letra de 14 puntos"
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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
        // Most of the signs below follow a number: a text without a digit is not searched for them.
        const bool digits = std::any_of(text.begin(), text.end(), [](char c) { return isDigit(c); });
        std::string out = spanishStreets(wordsBeforeNumber(spanishTitlesApart(text), spanishBeforeNumber));
        out = BareRateUnits::say(out, BareRateUnits::spanish);
        out = KeyboardModifierSigns::say(MusicOctaveMarks::say(out, MusicOctaveMarks::spanish), KeyboardModifierSigns::spanish);
        if (digits) out = unitAfterNumber(currenciesAfterNumber(std::move(out), spanishCurrencies, false), "pt", "punto", "puntos", false);
        out = SexagesimalSigns::say(out, SexagesimalSigns::spanish);
        return digits ? timesBetweenNumbers(std::move(out), "por") : out;
    }
    static std::string french(std::string_view text) {
        const bool digits = std::any_of(text.begin(), text.end(), [](char c) { return isDigit(c); });
        std::string out = frenchEras(wordsBeforeNumber(std::string(text), frenchBeforeNumber));
        if (digits) out = frenchStreets(std::move(out));
        out = BareRateUnits::say(out, BareRateUnits::french);
        out = KeyboardModifierSigns::say(MusicOctaveMarks::say(out, MusicOctaveMarks::italian), KeyboardModifierSigns::french);
        if (digits) {
            out = currenciesAfterNumber(wordsAfterNumber(std::move(out), frenchDataSizes, true), frenchCurrencies, true);
            out = unitAfterNumber(std::move(out), "pt", "point", "points", true);
        }
        out = SexagesimalSigns::say(out, SexagesimalSigns::french);
        return digits ? timesBetweenNumbers(std::move(out), "fois") : out;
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

    // A street written short in a Spanish address, which the reader leaves (C/ Mayor: "ce
    // Mayor"): "C/" or "c/" before a capital, glued or a blank between, as "calle".
    static std::string spanishStreets(std::string text) {
        if (text.find('/') == std::string::npos) return text;
        for (const std::string_view written : {"C/", "c/"}) text = streetWord(std::move(text), written, "calle");
        return text;
    }

    // French "av." and "bld" after a house number (12, av. des Ternes; 4 bld Raspail), which the
    // reader leaves: "av." ends a sentence for it, and "bld" is said by its letters.
    static std::string frenchStreets(std::string out) {
        for (const auto& [written, said] : {std::pair<std::string_view, std::string_view>{"av.", "avenue"}, {"bld", "boulevard"}})
            for (std::size_t at = out.find(written); at != std::string::npos; at = out.find(written, at + 1)) {
                std::size_t before = at;
                if (before > 0 && out[before - 1] == ' ') --before;
                if (before > 0 && out[before - 1] == ',') --before;
                if (before == at || before == 0 || !isDigit(out[before - 1]) || !blankThenLetter(out, at + written.size()))
                    continue;
                out.replace(at, written.size(), said);
            }
        return out;
    }

    static bool capitalAt(std::string_view text, std::size_t at) {
        return at < text.size() && platform::unicode::isUppercaseLetter(platform::unicode::decodeNext(text, at));
    }

    // A capital and a letter of no case or a small one: a name (Alcalá), not C++ or CD.
    static bool nameAt(std::string_view text, std::size_t at) {
        if (!capitalAt(text, at)) return false;
        platform::unicode::decodeNext(text, at);
        if (at >= text.size()) return false;
        const char32_t next = platform::unicode::decodeNext(text, at);
        return platform::unicode::isAlphabetic(next) && !platform::unicode::isUppercaseLetter(next);
    }

    // A blank and a letter at `at`.
    static bool blankThenLetter(std::string_view text, std::size_t at) {
        return at + 1 < text.size() && text[at] == ' ' && ScalarBeside::letter(text, at + 1, true);
    }

    // `written` at the start of a word and before a blank and a capital, or glued to a name, as
    // `said`.
    static std::string streetWord(std::string text, std::string_view written, std::string_view said) {
        for (std::size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) {
            if (ScalarBeside::letterOrDigit(text, at, false)) continue;
            const std::size_t end = at + written.size();
            const bool glued = nameAt(text, end);
            if (!glued && !(blankThenLetter(text, end) && capitalAt(text, end + 1))) continue;
            text.replace(at, written.size(), std::string(said) + (glued ? " " : ""));
        }
        return text;
    }

    struct UnitWords {
        std::string_view written, one, many;
    };

    // Words written short before a number (art. 5, fig. 2, máx. 3, s. XX), which the normalizers
    // leave, the full stop then ending a sentence for them; also capitalised (Art. 5). A roman
    // numeral counts as a number after "s." only, the century.
    // Spanish streets written short (la Pza. Mayor, la Ctra. de Burgos) before any word.
    enum class Before { number, romanNumeral, word };
    struct ShortWord {
        std::string_view written, said;
        Before before;
    };
    static constexpr ShortWord spanishBeforeNumber[] = {
        {"art.", "artículo", Before::number},   {"arts.", "artículos", Before::number},
        {"fig.", "figura", Before::number},     {"figs.", "figuras", Before::number},
        {"máx.", "máximo", Before::number},     {"mín.", "mínimo", Before::number},
        {"p.", "página", Before::number},       {"pp.", "páginas", Before::number},
        {"pág.", "página", Before::number},     {"págs.", "páginas", Before::number},
        {"cap.", "capítulo", Before::number},   {"vol.", "volumen", Before::number},
        {"s.", "siglo", Before::romanNumeral},  {"pza.", "plaza", Before::word},
        {"ctra.", "carretera", Before::word}};
    static constexpr ShortWord frenchBeforeNumber[] = {
        {"art.", "article", Before::number}, {"fig.", "figure", Before::number},  {"vol.", "volume", Before::number},
        {"max.", "maximum", Before::number}, {"min.", "minimum", Before::number}, {"p.", "page", Before::number},
        {"pp.", "pages", Before::number},    {"chap.", "chapitre", Before::number}};

    static std::string wordsBeforeNumber(std::string text, std::span<const ShortWord> words) {
        for (std::size_t dot = text.find(". "); dot != std::string::npos; dot = text.find(". ", dot + 1)) {
            std::size_t start = dot;
            while (start > 0 && dot - start < 5 && word_bytes::isWordByte(text[start - 1])) --start;
            if (start == dot || ScalarBeside::letterOrDigit(text, start, false)) continue;
            const bool capital = text[start] >= 'A' && text[start] <= 'Z';
            std::string written = text.substr(start, dot + 1 - start);
            if (capital) written[0] = static_cast<char>(written[0] - 'A' + 'a');
            const auto found = std::find_if(words.begin(), words.end(), [&](const ShortWord& w) { return w.written == written; });
            if (found == words.end()) continue;
            const bool follows = found->before == Before::number         ? isDigit(text[dot + 2])
                                 : found->before == Before::romanNumeral ? !capital && romanNumeralAt(text, dot + 2)
                                                                         : ScalarBeside::letter(text, dot + 2, true);
            if (!follows) continue;
            std::string word(found->said);
            // A street is written with its capital (Pza.) and said as the common word.
            if (capital && found->before != Before::word) word[0] = static_cast<char>(word[0] - 'a' + 'A');
            text.replace(start, written.size(), word);
            dot = start + word.size();
        }
        return text;
    }

    // Capitals of a roman numeral and then no letter or digit (XX, III).
    static bool romanNumeralAt(std::string_view text, std::size_t at) {
        std::size_t end = at;
        while (end < text.size() && std::string_view("IVXLCDM").find(text[end]) != std::string_view::npos) ++end;
        return end > at && !ScalarBeside::letterOrDigit(text, end, true);
    }

    // A French century or year written short after its number (XXe s., 300 av. J.-C.), which
    // the normalizer leaves: siècle, avant and après Jésus-Christ.
    static std::string frenchEras(std::string text) {
        // "e s." looked for from its "s.", as most French words hold an e.
        const auto century = [&] {
            for (std::size_t at = text.find("s.", 2); at != std::string::npos; at = text.find("s.", at + 1))
                if (text[at - 2] == 'e' && text[at - 1] == ' ') return true;
            return false;
        };
        if (text.find("J.-C.") == std::string::npos && !century()) return text;
        static constexpr std::pair<std::string_view, std::string_view> eras[] = {
            {"av. J.-C.", "avant Jésus-Christ"}, {"apr. J.-C.", "après Jésus-Christ"}, {"e s.", "e siècle"}};
        for (const auto& [written, said] : eras)
            for (std::size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) {
                const std::size_t end = at + written.size();
                // The century's "e" ends an ordinal (XXe, 3e), and its "s." no word.
                const bool century = written == "e s.";
                if ((century && (at == 0 || !(isDigit(text[at - 1]) || std::string_view("IVXLCDM").find(text[at - 1]) != std::string_view::npos))) ||
                    (!century && ScalarBeside::letterOrDigit(text, at, false)) || ScalarBeside::letterOrDigit(text, end, true))
                    continue;
                // Its full stop may be the sentence's too.
                std::string word(said);
                if (end == text.size() || text[end] == '\n' || (text[end] == ' ' && capitalAt(text, end + 1))) word += '.';
                text.replace(at, written.size(), word);
                at += word.size() - 1;
            }
        return text;
    }
    // The signs of dollars, pounds and yen after an amount (20 $, 5 £), as Spanish and French
    // write them, which their normalizers leave (they read the sign before, and € after): said
    // as the currency's word, and before an amount with cents.
    static constexpr UnitWords spanishCurrencies[] = {
        {"$", "dólar", "dólares"}, {"£", "libra", "libras"}, {"¥", "yen", "yenes"}};
    static constexpr UnitWords frenchCurrencies[] = {
        {"$", "dollar", "dollars"}, {"£", "une livre", "livres"}, {"¥", "yen", "yens"}};
    // French sizes of data after a number (700 Mo, 4,7 Go), which its normalizer leaves as letters.
    static constexpr UnitWords frenchDataSizes[] = {{"ko", "kilooctet", "kilooctets"},
                                                    {"Ko", "kilooctet", "kilooctets"},
                                                    {"Mo", "mégaoctet", "mégaoctets"},
                                                    {"Go", "gigaoctet", "gigaoctets"},
                                                    {"To", "téraoctet", "téraoctets"}};

    // The currencies after an amount, said (20 $: "20 dólares"), or the sign put before an amount
    // with cents, where the normalizers read the cents as such (2,50 $: dos dólares con cincuenta
    // centavos).
    static std::string currenciesAfterNumber(std::string text, std::span<const UnitWords> currencies, bool belowTwoIsOne) {
        for (const auto& [sign, one, many] : currencies) {
            const std::size_t first = text.find(sign);
            if (first == std::string::npos) continue;
            for (std::size_t at = first; at != std::string::npos; at = text.find(sign, at + 1)) {
                std::size_t end = at;
                if (end > 0 && text[end - 1] == ' ') --end;
                if (end < 4 || !isDigit(text[end - 1]) || !isDigit(text[end - 2]) || text[end - 3] != ',' ||
                    !isDigit(text[end - 4]) || (at + sign.size() < text.size() && isWordByte(text[at + sign.size()])))
                    continue;
                std::size_t start = end - 3;
                while (start > 0 && (isDigit(text[start - 1]) || (text[start - 1] == '.' && start >= 2 && isDigit(text[start - 2]))))
                    --start;
                if (start > 0 && isWordByte(text[start - 1])) continue;
                const std::string amount = text.substr(start, end - start);
                text.replace(start, at + sign.size() - start, std::string(sign) + amount);
                at = start + sign.size() + amount.size() - 1;
            }
            text = unitAfterNumber(std::move(text), sign, one, many, belowTwoIsOne);
        }
        return text;
    }

    static std::string wordsAfterNumber(std::string text, std::span<const UnitWords> units, bool belowTwoIsOne) {
        for (const auto& [written, one, many] : units) text = unitAfterNumber(std::move(text), written, one, many, belowTwoIsOne);
        return text;
    }

    // A unit after a number, glued or a space between, and before no letter or digit: its word
    // in the singular for 1 (French: for less than 2, 1,5 point), in the plural for the rest.
    // The multiplication sign between numbers (4 × 5, 3×4 metros), which the readers and the
    // phonemizers say as nothing; a power of ten's (6,022×10²³) is read before.
    static std::string timesBetweenNumbers(std::string text, std::string_view word) {
        static constexpr std::string_view sign = "\u00D7";
        for (std::size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + 1)) {
            std::size_t start = at, end = at + sign.size();
            while (start > 0 && text[start - 1] == ' ') --start;
            while (end < text.size() && text[end] == ' ') ++end;
            if (start == 0 || end == text.size() || !isDigit(text[start - 1]) || !isDigit(text[end])) continue;
            const std::string spoken = " " + std::string(word) + " ";
            text.replace(start, end - start, spoken);
            at = start + spoken.size() - 1;
        }
        return text;
    }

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
            // A feminine unit given with its article (une livre) is said so for 1 itself: the
            // normalizer reads 1 as "un" before any word.
            if (singular && number == "1" && one.starts_with("une ")) {
                text.replace(start, at + unit.size() - start, one);
                at = start + one.size() - 1;
                continue;
            }
            std::string word = " ";
            word += singular ? std::string(one.substr(one.starts_with("une ") ? 4 : 0)) : std::string(many);
            text.replace(end, at + unit.size() - end, word);
            at = end + word.size() - 1;
        }
        return text;
    }
};

}  // namespace kestrune::tts
