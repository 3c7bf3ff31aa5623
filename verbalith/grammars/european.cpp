// The German, Spanish and French grammars: pass-through words, punctuation split off
// words, cardinals (digit runs with the language's separators and sign), whitelist
// entries, telephone numbers, decimals with scale words, money and ordinals. The
// verbalizers enumerate the taggers' own word functions, so both routes speak alike.
#include "verbalith/grammars/language_grammars.hpp"

#include <fst/arcsort.h>
#include <fst/difference.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "verbalith/grammars/european_measures.hpp"
#include "verbalith/grammars/european_money.hpp"
#include "verbalith/tn/de/date.hpp"
#include "verbalith/tn/de/decimal.hpp"
#include "verbalith/tn/de/measure.hpp"
#include "verbalith/tn/de/money.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/de/time.hpp"
#include "verbalith/tn/de/whitelist.hpp"
#include "verbalith/tn/es/decimal.hpp"
#include "verbalith/tn/es/date.hpp"
#include "verbalith/tn/es/measure.hpp"
#include "verbalith/tn/es/money.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/es/ordinal.hpp"
#include "verbalith/tn/es/roman.hpp"
#include "verbalith/tn/es/time.hpp"
#include "verbalith/tn/es/whitelist.hpp"
#include "verbalith/tn/fr/decimal.hpp"
#include "verbalith/tn/fr/date.hpp"
#include "verbalith/tn/fr/measure.hpp"
#include "verbalith/tn/fr/money.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/fr/time.hpp"
#include "verbalith/tn/fr/whitelist.hpp"

namespace verbalith::grammars {

namespace {

using Words = std::function<std::string(int)>;

// Every number word function below writes a space before each piece; the driver
// trims and collapses the spaces.
std::string spaced(const std::string& words) {
    return words.empty() ? words : " " + words;
}

Transducer lead(const Words& words) {
    return groupWords(false, words);
}

Transducer full(const Words& words) {
    return groupWords(true, words);
}

// "001" to "999".
Transducer fullNonzero(const Words& words) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q = 1; q < 1000; ++q) pairs.emplace_back(threeDigits(q), words(q));
    return rewrites(pairs);
}

// German: digits without leading zeros (or "0"), below 10^18, to words.
Transducer germanNumberWords() {
    using namespace tn::de;
    const Words chunk = [](int q) { return spaced(chunk_to_words(q)); };
    const Words thousands = [](int q) { return q == 1 ? std::string(" eintausend") : " " + chunk_to_words(q) + "tausend"; };
    // A remainder below 100 is joined to its thousands ("zweitausendfuenf").
    const Words joined = [](int r) { return r > 0 && r < 100 ? two_digit_to_words(r) : spaced(chunk_to_words(r)); };
    const auto scale = [](const char* one, const char* plural) -> Words {
        return [=](int c) { return c == 0 ? std::string() : c == 1 ? std::string(" ") + one : " " + chunk_to_words(c) + " " + plural; };
    };
    const Transducer fullThousands =
        unionOf({concat({erase("000"), full(chunk)}),
                 concat({fullNonzero(thousands), full(joined)})});
    const Transducer leadThousands = concat({lead(thousands), full(joined)});
    const Transducer millions = full(scale("eine million", "millionen"));
    const Transducer milliards = full(scale("eine milliarde", "milliarden"));
    return optimize(unionOf({
        cross("0", " null"),
        lead(chunk),
        leadThousands,
        concat({lead(scale("eine million", "millionen")), fullThousands}),
        concat({lead(scale("eine milliarde", "milliarden")), millions, fullThousands}),
        concat({lead(scale("eine billion", "billionen")), milliards, millions, fullThousands}),
        // From 10^15 the count of billions passes 999 and is spoken whole.
        concat({leadThousands, insert(" billionen"), milliards, millions, fullThousands}),
    }));
}

// Spanish, long scale: a count of millions or billions may reach 999 999. With
// `shortened`, a final "uno" is "un" (before a noun); a count never is.
Transducer spanishNumberWords(bool shortened = false) {
    using namespace tn::es;
    const Words chunk = [](int q) { return spaced(chunk_to_words(q)); };
    const Words last = [shortened](int q) { return spaced(shortened ? apocope_uno(chunk_to_words(q)) : chunk_to_words(q)); };
    const Words mil = [](int c) { return c == 0 ? std::string() : c == 1 ? std::string(" mil") : " " + chunk_to_words(c) + " mil"; };
    const auto big = [&](const std::string& singular, const std::string& plural, bool leading) {
        const Words alone = [=](int c) {
            return c == 0 ? std::string() : c == 1 ? " un " + singular : " " + chunk_to_words(c) + " " + plural;
        };
        const Transducer counted = concat({leading ? lead(mil) : fullNonzero(mil), full(chunk), insert(" " + plural)});
        if (leading) return unionOf({lead(alone), counted});
        return unionOf({concat({erase("000"), full(alone)}), counted});
    };
    const Transducer tail = concat({full(mil), full(last)});
    return optimize(unionOf({
        cross("0", " cero"),
        lead(last),
        concat({lead(mil), full(last)}),
        concat({big("millon", "millones", true), tail}),
        concat({big("billon", "billones", true), big("millon", "millones", false), tail}),
    }));
}

// French: every group speaks for itself; "cents" only for a number below 1000.
Transducer frenchNumberWords(bool feminine = false) {
    using namespace tn::fr;
    // A feminine count ends "une" ("vingt et une heures"); a group before a scale word keeps "un".
    const auto last = [feminine](std::string words) { return feminine ? feminine_number(std::move(words)) : words; };
    static const char* const scales[] = {"", "mille", "million", "milliard", "billion", "billiard"};
    const auto group = [last](int scale) -> Words {
        return [=](int c) {
            if (c == 0) return std::string();
            if (scale == 0) return " " + last(chunk_to_words(c, false));
            const std::string word = scales[scale];
            if (c == 1) return scale == 1 ? " mille" : " un " + word;
            return " " + chunk_to_words(c, false) + " " + word + (scale == 1 ? "" : "s");
        };
    };
    std::vector<Transducer> lengths = {cross("0", " zero"), lead([last](int q) { return " " + last(chunk_to_words(q, true)); })};
    for (int groups = 1; groups <= 5; ++groups) {
        std::vector<Transducer> parts = {lead(group(groups))};
        for (int scale = groups - 1; scale >= 0; --scale) parts.push_back(full(group(scale)));
        lengths.push_back(concat(std::move(parts)));
    }
    return optimize(unionOf(std::move(lengths)));
}

struct Language {
    std::string negative;  // "minus"
    Transducer numberWords;
    WhitelistEntries whitelist;
    // Decimals: the word for the point ("" for none), the scale words and digit words.
    std::string point;
    const std::vector<std::string_view>* scaleWords;
    const tn::DigitWords* digitWords = nullptr;
    const tn::DigitWords* phoneDigits = nullptr;
    std::string phonePlus = "plus ";  // a leading "+", with its space
    // Clock times: the language's words for hour and minute, and its written forms.
    std::string (*clockWords)(std::uint32_t hour, std::uint32_t minute) = nullptr;
    std::string hourWord;  // "uhr" after the hour, "h" glued to it, or "" for none
    bool hourWordGlued = false;
    bool spanishOrdinals = false;  // "3o", "1.a", "12as"
    const tn::DateLanguage* dates = nullptr;
    enum class DayFirst { german, spanish, french } dayFirst = DayFirst::german;
    std::optional<MeasureGrammar> measure;
    std::optional<MoneyGrammar> money;
    Transducer (*ordinal)(const Transducer& numberWords) = nullptr;  // "7.", "1er"
    bool spacesGroupDigits = true;  // "1 000 000" is a number, not a telephone number
    std::string (*numberSpeller)(std::int64_t) = nullptr;
    std::string scoreWord{};  // " zu " in "2:1"
    std::string (*secondsWords)(std::uint32_t second) = nullptr;  // " und dreiundzwanzig sekunden"
    bool spanishDotTimes = false;  // "a las 9.30", "12.15 h", "1.00 a.m."
    bool spanishRomans = false;    // "Carlos V", "siglo XXI"
    // "4600 - 5400": two numbers of four or five digits, as many on each side, a range.
    bool spacedRanges = false;
    // Words joined by hyphens stay one word ("Jean-Pierre", "vingt-trois"): the number
    // words the grammar writes have hyphens of their own, so a hyphen split off a word
    // would not find its place again.
    bool hyphenatedWords = false;
    bool keepsGluedDigits = false;  // "9.8.5", "UTF-8", "#12345", "25:00" stay as written
    bool smallCompounds = false;    // "64-bit" is a number and a word, "7-Zip" a name
    // "01,31": a decimal's integer part with a leading zero is said digit by digit.
    bool spellLeadingZeros = false;
};

WhitelistEntries entriesOf(const tn::WhitelistTable& table) {
    WhitelistEntries out;
    for (const auto& [written, spoken] : table) out.emplace_back(written, spoken);
    return out;
}

std::vector<int> asciiSpaces() {
    return {' ', '\t', '\n', '\v', '\f', '\r'};
}

// "-"? a decimal number, then optionally white space and a scale word:
// `decimal { value: "-12,34 millones" }` with the integer's significant digits.
Transducer decimalNumber(const Language& language) {
    std::vector<Transducer> scales;
    for (const std::string_view word : *language.scaleWords) scales.push_back(accept(std::string(word)));
    const Transducer scale = concat({star(deleteAnyOf(asciiSpaces())), insert(" "), unionOf(std::move(scales))});
    Transducer number = europeanNumber(false, true);
    if (language.spellLeadingZeros) {
        // "007,5" is kept as written, the value's reading ("7,5") left to other numbers.
        std::vector<int> all, notZero, notDigit, notDigitOrComma;
        for (int b = 1; b < 256; ++b) {
            all.push_back(b);
            if (b != '0') notZero.push_back(b);
            if (b < '0' || b > '9') notDigit.push_back(b);
            if ((b < '0' || b > '9') && b != ',') notDigitOrComma.push_back(b);
        }
        const Transducer digit = anyOf(digitBytes()), any = star(anyOf(all));
        const Transducer otherNumbers = unionOf({concat({anyOf(notZero), any}), concat({accept("0"), anyOf(notDigit), any}),
                                                 concat({accept("0"), plus(digit), anyOf(notDigitOrComma), any}),
                                                 concat({accept("0"), star(digit)})});
        const Transducer zeroLed = concat({accept("0"), plus(digit), accept(","), plus(digit)});
        number = unionOf({compose(optimize(otherNumbers), number), zeroLed});
    }
    return concat({insert("decimal { value: \""), optional(accept("-")), number, optional(scale), insert("\" }")});
}

Transducer spokenDecimal(const Language& language) {
    std::vector<std::pair<std::string, std::string>> digits;
    for (int d = 0; d < 10; ++d) digits.emplace_back(std::string(1, char('0' + d)), " " + std::string((*language.digitWords)[d]));
    std::vector<Transducer> scales;
    for (const std::string_view word : *language.scaleWords) scales.push_back(accept(std::string(word)));
    Transducer integer = language.numberWords;
    if (language.spellLeadingZeros) {
        integer = unionOf({std::move(integer),
                           concat({cross("0", " " + std::string((*language.digitWords)[0])), plus(rewrites(digits))})});
    }
    return concat({erase(" tokens {  decimal { value: \""), optional(cross("-", language.negative)), integer,
                   cross(",", language.point), plus(rewrites(digits)), optional(concat({accept(" "), unionOf(std::move(scales))})),
                   erase("\"  }  } ")});
}

// Digits worth `0` to `largest`, leading zeros allowed, to two digits ("007" is "07").
Transducer paddedValue(int largest) {
    std::vector<std::pair<std::string, std::string>> values;
    for (int v = 0; v <= largest; ++v) values.emplace_back(std::to_string(v), (v < 10 ? "0" : "") + std::to_string(v));
    return concat({star(erase("0")), rewrites(values)});
}

// A letter in either case, written as nothing.
Transducer eraseEitherCase(char lower) {
    return unionOf({erase(std::string(1, lower)), erase(std::string(1, char(lower - 'a' + 'A')))});
}

// "14:30" (blanks around the colon allowed), "24:00", "14:05:23" and the language's
// hour-word form ("14 Uhr 30", "14h30"): `time { value: "..." }` with the spoken time.
// With `hourSign`, only the Spanish times written with "h" after them ("12.15 h",
// "a las 12.15 h"), which must weigh less than the measure "12.15 h".
Transducer clockTime(const Language& language, bool hourSign = false) {
    std::vector<std::pair<std::string, std::string>> spoken;
    for (std::uint32_t h = 0; h < 24; ++h) {
        for (std::uint32_t m = 0; m < 60; ++m) {
            const std::string digits = threeDigits(static_cast<int>(h)).substr(1) + threeDigits(static_cast<int>(m)).substr(1);
            spoken.emplace_back(digits, language.clockWords(h, m));
        }
    }
    // The end of a day is a time only at the full hour.
    spoken.emplace_back("2400", language.clockWords(24, 0));
    const Transducer speak = rewrites(spoken);
    const Transducer hour = unionOf({paddedValue(23), accept("24")});
    const Transducer blanks = star(erase(" "));
    std::vector<std::pair<std::string, std::string>> twoDigitMinutes;
    for (int m = 0; m < 60; ++m) twoDigitMinutes.emplace_back(threeDigits(m).substr(1), threeDigits(m).substr(1));
    const Transducer colon = concat({hour, blanks, erase(":"), blanks, rewrites(twoDigitMinutes)});
    std::vector<Transducer> forms = {colon};
    std::vector<Transducer> word;
    for (const char c : language.hourWord) word.push_back(eraseEitherCase(c));
    if (!language.hourWord.empty()) {
        const Transducer minute = unionOf({paddedValue(59), insert("00")});
        std::vector<Transducer> form = {hour};
        if (!language.hourWordGlued) form.push_back(plus(erase(" ")));
        form.push_back(concat(word));
        form.push_back(blanks);
        form.push_back(minute);
        forms.push_back(concat(std::move(form)));
        if (!language.hourWordGlued) {
            // "08:00 Uhr", "2.30 Uhr": a whole clock time, then the hour word.
            forms.push_back(concat({hour, unionOf({erase(":"), erase(".")}), rewrites(twoDigitMinutes), plus(erase(" ")),
                                    concat(word)}));
        }
    }
    std::vector<Transducer> times = {compose(optimize(unionOf(std::move(forms))), speak)};
    if (language.secondsWords) {
        std::vector<std::pair<std::string, std::string>> seconds;
        for (std::uint32_t sec = 0; sec < 60; ++sec) {
            seconds.emplace_back(threeDigits(static_cast<int>(sec)).substr(1), language.secondsWords(sec));
        }
        std::vector<Transducer> form = {compose(optimize(colon), speak), blanks, erase(":"), blanks, rewrites(seconds)};
        // "14:05:23 Uhr" says its hour word once.
        if (!language.hourWord.empty() && !language.hourWordGlued) form.push_back(optional(concat({plus(erase(" ")), concat(word)})));
        times.push_back(concat(std::move(form)));
    }
    if (language.spanishDotTimes) {
        // A full stop parts hour and minute only where the text says it is a time.
        std::vector<std::pair<std::string, std::string>> hours;
        for (int h = 0; h <= 24; ++h) {
            hours.emplace_back(std::to_string(h), threeDigits(h).substr(1));
            if (h < 10) hours.emplace_back(threeDigits(h).substr(1), threeDigits(h).substr(1));
        }
        const Transducer dot = compose(optimize(concat({rewrites(hours), erase("."), rewrites(twoDigitMinutes)})), speak);
        const Transducer article = unionOf({accept("las "), accept("Las "), accept("la "), accept("La ")});
        const Transducer colonSpoken = compose(optimize(colon), speak);
        const Transducer sign = concat({blanks, erase("h")});
        if (hourSign) {
            const Transducer signed_ = concat({unionOf({dot, colonSpoken}), sign});
            return concat({insert("time { value: \""), optimize(unionOf({signed_, concat({article, blanks, signed_})})),
                           insert("\" }")});
        }
        times.push_back(concat({article, blanks, dot}));
        // "1.00 a.m.": the sentence's full stop may be the mark's, so it stays out.
        times.push_back(concat({dot, plus(erase(" ")), insert(" "), unionOf({accept("a.m"), accept("p.m")})}));
    }
    return concat({insert("time { value: \""), optimize(unionOf(std::move(times))), insert("\" }")});
}

// "2:1": one or two digits, a colon and one digit are a score, `score { value: "..." }`.
Transducer score(const Language& language) {
    std::vector<std::pair<std::string, std::string>> scores;
    for (int first = 0; first < 100; ++first) {
        std::vector<std::string> forms = {std::to_string(first)};
        if (first < 10) forms.push_back("0" + std::to_string(first));
        for (const std::string& form : forms) {
            for (int second = 0; second < 10; ++second) {
                scores.emplace_back(form + ":" + std::to_string(second),
                                    language.numberSpeller(first) + language.scoreWord + language.numberSpeller(second));
            }
        }
    }
    return concat({insert("score { value: \""), rewrites(scores), insert("\" }")});
}

// Spanish written ordinals: digits (grouped by threes or not) and an ending of gender
// ("3o", "1.a", "2as", "1er", "21.º", "1 000.ª", "1.ᵉʳ") to the ordinal words of the
// tagger, the cardinal words from 10^9 on. `ordinal { value: "..." }`.
Transducer spanishOrdinal(const Transducer& numberWords) {
    const Transducer digit = anyOf(digitBytes());
    const Transducer significant = optimize(unionOf({compose(optimize(plus(digit)), significantUpTo18()),
                                                     europeanGroupedInteger(true)}));
    const auto words = [](bool feminine) {
        const Words below = [=](int q) { return q == 0 ? std::string() : spaced(tn::es::ordinal::ordinal_words(q, feminine)); };
        // The count of thousands or millions as the tagger joins it to its scale word.
        const auto scale = [=](int unit) -> Words {
            return [=](int c) {
                if (c == 0) return std::string();
                const std::string whole = tn::es::ordinal::ordinal_words(std::int64_t{c} * unit, feminine);
                return spaced(whole);
            };
        };
        return optimize(unionOf({lead(below), concat({lead(scale(1000)), full(below)}),
                                 concat({lead(scale(1000000)), full(scale(1000)), full(below)})}));
    };
    const Transducer fromBillion = compose(optimize(concat({anyOf(nonzeroDigitBytes()), repeat(digit, 9), star(digit)})),
                                           numberWords);
    const auto endings = [](std::initializer_list<const char*> list) {
        std::vector<Transducer> out;
        for (const char* ending : list) out.push_back(erase(ending));
        return unionOf(std::move(out));
    };
    // Superscript letters: "ᵒ", "ᵃ", "ᵉʳ", "ᵒˢ", "ᵃˢ".
    const Transducer masculine = endings({".\xC2\xBA", "\xC2\xBA", ".o", ".os", ".er", "er", "os", "o",
                                          ".\xE1\xB5\x92", "\xE1\xB5\x92", ".\xE1\xB5\x89\xCA\xB3",
                                          "\xE1\xB5\x89\xCA\xB3", ".\xE1\xB5\x92\xCB\xA2", "\xE1\xB5\x92\xCB\xA2"});
    const Transducer feminine = endings({".\xC2\xAA", "\xC2\xAA", ".a", ".as", "as", "a", ".\xE1\xB5\x83", "\xE1\xB5\x83",
                                         ".\xE1\xB5\x83\xCB\xA2", "\xE1\xB5\x83\xCB\xA2"});
    const Transducer number = unionOf({concat({compose(significant, words(false)), masculine}),
                                       concat({compose(significant, words(true)), feminine}),
                                       concat({compose(significant, fromBillion), unionOf({masculine, feminine})})});
    return concat({insert("ordinal { value: \""), optimize(number), insert("\" }")});
}

// A capital and lower-case letters ("Carlos", "Ramón"), but no article or preposition
// that starts a sentence ("La V República"), no noun of an action ("Posición X"), no
// word ending like a verb ("Utilice IV") and none of the listed names and parts, which
// have their own readings.
Transducer spanishName() {
    std::vector<int> upper, lower, continuation;
    for (int b = 'A'; b <= 'Z'; ++b) upper.push_back(b);
    for (int b = 'a'; b <= 'z'; ++b) lower.push_back(b);
    for (int b = 0xA0; b <= 0xBF; ++b) continuation.push_back(b);
    std::vector<Transducer> accentedUpper;
    for (const char* letter : {"\xC3\x81", "\xC3\x89", "\xC3\x8D", "\xC3\x93", "\xC3\x9A", "\xC3\x91"}) {
        accentedUpper.push_back(accept(letter));
    }
    const Transducer lowerLetter = unionOf({anyOf(lower), concat({accept("\xC3"), anyOf(continuation)})});
    Transducer name = optimize(concat({unionOf({anyOf(upper), unionOf(std::move(accentedUpper))}), plus(lowerLetter)}));
    std::vector<Transducer> stops;
    for (const std::string_view word : tn::es::roman::function_words()) stops.push_back(accept(std::string(word)));
    for (const auto* list : {&tn::es::roman::ruler_names(), &tn::es::roman::feminine_names(),
                             &tn::es::roman::part_nouns(false), &tn::es::roman::part_nouns(true)}) {
        for (const std::string_view word : *list) stops.push_back(accept(std::string(word)));
    }
    std::vector<int> letterBytes = upper;
    letterBytes.insert(letterBytes.end(), lower.begin(), lower.end());
    letterBytes.insert(letterBytes.end(), continuation.begin(), continuation.end());
    letterBytes.push_back(0xC3);
    for (const std::string_view ending : tn::es::roman::noun_endings()) {
        stops.push_back(concat({plus(anyOf(letterBytes)), accept(std::string(ending))}));
    }
    stops.push_back(concat({plus(anyOf(letterBytes)), anyOf({'a', 'e'})}));
    Transducer stop = optimize(unionOf(std::move(stops)));
    ::fst::ArcSort(&name, ::fst::OLabelCompare<Arc>());
    ::fst::ArcSort(&stop, ::fst::ILabelCompare<Arc>());
    Transducer out;
    ::fst::Difference(name, stop, &out);
    return optimize(out);
}

// Roman numerals of I, V and X (1 to 39) after a name ("Carlos V", "Isabel II"), a part
// of a work ("Parte II") or "siglo" ("siglo XXI", "siglos XIX y XX"), in the tagger's
// words: `roman { value: "..." }`.
Transducer spanishRoman() {
    // A numeral of one letter ("X") follows only a listed name or part; longer ones any name.
    const auto numerals = [](const std::function<std::string(int)>& words, bool oneLetter = true, bool longer = true) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int v = 1; v < 40; ++v) {
            const std::string numeral = tn::es::roman::roman_numeral(v);
            if (numeral.size() == 1 ? oneLetter : longer) pairs.emplace_back(numeral, words(v));
        }
        return rewrites(pairs);
    };
    const auto afterName = [&](bool feminine, bool oneLetter = true, bool longer = true) {
        return numerals([=](int v) { return tn::es::roman::after_name(v, feminine); }, oneLetter, longer);
    };
    const Transducer cardinals = numerals([](int v) { return tn::es::number_to_words(v); });
    const auto wordsOf = [](const std::vector<std::string_view>& list) {
        std::vector<Transducer> out;
        for (const std::string_view word : list) out.push_back(accept(std::string(word)));
        return unionOf(std::move(out));
    };
    std::vector<Transducer> centuries;
    for (const char* word : {"siglo", "Siglo", "siglos", "Siglos"}) centuries.push_back(accept(word));
    const Transducer blank = concat({plus(erase(" ")), insert(" ")});
    const Transducer masculine = unionOf({wordsOf(tn::es::roman::ruler_names()), wordsOf(tn::es::roman::part_nouns(false))});
    const Transducer feminine = unionOf({wordsOf(tn::es::roman::feminine_names()), wordsOf(tn::es::roman::part_nouns(true))});
    const Transducer named = unionOf({weighted(concat({spanishName(), blank, afterName(false, false, true)}), 0.01f),
                                      weighted(concat({masculine, blank, afterName(false)}), 0.01f),
                                      concat({feminine, blank, afterName(true)})});
    const Transducer century = concat({unionOf(std::move(centuries)), blank, cardinals,
                                       optional(concat({blank, accept("y"), blank, cardinals}))});
    return concat({insert("roman { value: \""), optimize(unionOf({named, century})), insert("\" }")});
}

// A word in either case of its ASCII letters, read and written as nothing.
Transducer eraseWordEitherCase(std::string_view word) {
    std::vector<Transducer> letters;
    for (const char c : word) letters.push_back(c >= 'a' && c <= 'z' ? eraseEitherCase(c) : erase(std::string(1, c)));
    return concat(std::move(letters));
}

// Written dates: decades ("1990s"), the day-first form of the language ("5. Mai 2020",
// "5 de mayo de 2020", "1er mai 2020"), English month first ("January 5th, 2020") and
// numeric dates ("05.03.2020", "5/3/2020", "5-3-2020"), spoken in the date tagger's
// words: `date { value: "..." }`.
Transducer writtenDate(const Language& language) {
    const tn::DateLanguage& dates = *language.dates;
    const Transducer digit = anyOf(digitBytes());
    const auto valued = [](int first, int last, const std::function<std::string(int)>& words) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int v = first; v <= last; ++v) pairs.emplace_back(std::to_string(v), words(v));
        return concat({star(erase("0")), rewrites(pairs)});
    };
    const Transducer day = valued(1, 31, [&](int d) { return dates.dayWords(static_cast<std::uint32_t>(d)); });
    std::vector<Transducer> monthNames, monthNumbers;
    for (int m = 1; m <= 12; ++m) {
        const std::string name(dates.months[static_cast<std::size_t>(m - 1)]);
        monthNames.push_back(concat({eraseWordEitherCase(name), insert(name)}));
        monthNumbers.push_back(concat({star(erase("0")), cross(std::to_string(m), name)}));
    }
    // Years as whole numbers, at most nine digits after leading zeros.
    Transducer upToNine = digit;
    for (int i = 2; i <= 9; ++i) upToNine = unionOf({upToNine, repeat(digit, i)});
    const Transducer year = compose(compose(optimize(plus(digit)), significantUpTo18()), concat({optimize(upToNine)}));
    const Transducer yearWords = compose(year, language.numberWords);
    const Transducer fourDigitYear = compose(optimize(repeat(digit, 4)), yearWords);
    const Transducer joiner = insert(std::string(dates.joiner));
    const Transducer blanks = plus(erase(" "));

    std::vector<Transducer> forms;
    std::vector<std::pair<std::string, std::string>> decades;
    for (int n = 1000; n <= 9990; n += 10) {
        decades.emplace_back(std::to_string(n) + "s", dates.decadeWords(static_cast<std::uint32_t>(n)));
    }
    forms.push_back(rewrites(decades));
    const Transducer month = unionOf(monthNames);
    switch (language.dayFirst) {
    case Language::DayFirst::german:
        forms.push_back(concat({day, erase("."), blanks, joiner, month, optional(concat({blanks, fourDigitYear}))}));
        break;
    case Language::DayFirst::spanish: {
        const Transducer de = concat({blanks, eraseWordEitherCase("de"), blanks});
        forms.push_back(concat({day, de, joiner, month, optional(concat({de, joiner, fourDigitYear}))}));
        break;
    }
    case Language::DayFirst::french: {
        const Transducer suffixes = concat({star(eraseEitherCase('e')), star(eraseWordEitherCase("eme")), star(eraseWordEitherCase("er"))});
        forms.push_back(concat({day, suffixes, blanks, joiner, month, optional(concat({blanks, fourDigitYear}))}));
        break;
    }
    }
    // English month first: "January 5th, 2020", "march 15 2024.", "May 1st".
    constexpr const char* english[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};
    const Transducer daySuffixes = concat({star(eraseWordEitherCase("th")), star(eraseWordEitherCase("rd")),
                                           star(eraseWordEitherCase("nd")), star(eraseWordEitherCase("st"))});
    const Transducer spaces = star(erase(" "));
    // A comma with no year after it stays a mark.
    const Transducer afterComma = concat({spaces, erase(","), spaces, joiner, yearWords});
    const Transducer afterSpace = optional(concat({erase(" "), joiner, fourDigitYear}));
    for (int m = 1; m <= 12; ++m) {
        std::vector<std::pair<std::string, std::string>> days;
        for (int d = 1; d <= 31; ++d) {
            days.emplace_back(std::to_string(d), dates.dayWords(static_cast<std::uint32_t>(d)) + std::string(dates.joiner) +
                                                     std::string(dates.months[static_cast<std::size_t>(m - 1)]));
        }
        forms.push_back(concat({eraseWordEitherCase(english[m - 1]), plus(deleteAnyOf({' ', ','})), star(erase("0")),
                                rewrites(days), daySuffixes, unionOf({afterComma, afterSpace})}));
    }
    std::vector<char> separators = {'/', '-'};
    if (dates.dotSeparates) separators.push_back('.');
    for (const char separator : separators) {
        const Transducer cut = erase(std::string(1, separator));
        forms.push_back(concat({day, cut, joiner, unionOf(monthNumbers), cut, joiner, yearWords}));
    }
    // ISO 8601 ("2003-03-02"): the fields in written order, spoken day first.
    std::vector<std::pair<std::string, std::string>> isoMonths, isoDays;
    for (int m = 1; m <= 12; ++m) isoMonths.emplace_back(threeDigits(m).substr(1), std::string(dates.months[static_cast<std::size_t>(m - 1)]));
    for (int d = 1; d <= 31; ++d) isoDays.emplace_back(threeDigits(d).substr(1), dates.dayWords(static_cast<std::uint32_t>(d)));
    const Transducer iso = concat({insert("date { year: \""), fourDigitYear, erase("-"), insert("\" month: \""), rewrites(isoMonths),
                                   erase("-"), insert("\" day: \""), rewrites(isoDays), insert("\" }")});
    return unionOf({concat({insert("date { value: \""), optimize(unionOf(std::move(forms))), insert("\" }")}), optimize(iso)});
}

// The bytes of a spoken value: lower-case words, the "Las" and "a.m" a time keeps and
// the brackets of a range.
std::vector<int> spokenBytes() {
    std::vector<int> bytes = {' ', ',', '-', '.', '(', ')'};
    for (int b = 'a'; b <= 'z'; ++b) bytes.push_back(b);
    for (int b = 'A'; b <= 'Z'; ++b) bytes.push_back(b);
    // The letters of a name a roman numeral follows ("Ramón").
    for (int b = 0x80; b <= 0xF4; ++b) bytes.push_back(b);
    return bytes;
}

// Speaks a record whose value holds the spoken words already.
// A word whose digits are glued to marks that no reader takes stays as written, as the
// sentence route leaves it: a section or version with two points or more ("9.8.5"),
// digits after letters and a hyphen, colon, plus or equals sign ("UTF-8", "V:38",
// "UTC+2", "C++11", "PID=1"), after a letter and a point ("A.4"), before a hyphen and
// letters ("7-Zip"), before letters that no measure reads ("5G", "0ms", "1080p", "1ères"), a
// version with its revision ("1.1-1"), digits after "#" ("#12345", "#1:#2") and colons
// between digits that are no clock time ("25:00", "1:2:3").
// `letterLed` takes the words that begin with a letter, otherwise those that do not.
// Where `smallCompounds` holds, a number before a hyphen and a small letter is a compound
// the number reader says ("64-bit", "10-jährige", "842-ca."), so only a capital keeps it.
Transducer gluedDigits(bool letterLed, bool smallCompounds) {
    std::vector<int> capitals, letters, alnum = letterBytes();
    for (int b = 'A'; b <= 'Z'; ++b) capitals.push_back(b);
    letters = capitals;
    for (int b = 'a'; b <= 'z'; ++b) letters.push_back(b);
    std::vector<int> accentedSmall;
    for (int b = 0x9F; b <= 0xBF; ++b) {
        if (b != 0xB7) accentedSmall.push_back(b);
    }
    const std::vector<int> digits = digitBytes();
    alnum.insert(alnum.end(), digits.begin(), digits.end());
    const std::vector<int> joiners = {'-', '_', '.', '/', ':', '+', '#', '='};
    std::vector<int> allowed = alnum;
    allowed.insert(allowed.end(), joiners.begin(), joiners.end());
    const Transducer run = plus(anyOf(alnum));
    const Transducer shape = concat({optional(accept("#")), run, star(concat({plus(anyOf(joiners)), run}))});
    const Transducer digit = anyOf(digits), any = star(anyOf(allowed));
    const Transducer number = plus(digit);
    const Transducer glue = unionOf({
        concat({number, accept("."), number, accept("."), number}),
        concat({anyOf(letters), plus(anyOf({'-', ':', '+', '='})), digit}),
        concat({anyOf(letters), accept("."), digit}),
        concat({digit, optional(accept("-")), anyOf(capitals)}),
        concat({digit, smallCompounds ? accept("") : optional(accept("-")), anyOf(letters)}),
        // An accented small letter too ("1ères", "3èmes"), but no "×" or "÷" ("3×4").
        concat({digit, accept("\xC3"), anyOf(accentedSmall)}),
        concat({number, accept("."), number, accept("-"), number}),
        concat({accept("#"), digit}),
        concat({digit, accept(":"), digit}),
    });
    const Transducer lead = letterLed ? anyOf(letterBytes()) : unionOf({anyOf(digits), accept("#")});
    return compose(compose(optimize(shape), optimize(concat({any, glue, any}))), optimize(concat({lead, any})));
}

Transducer spokenValue(const std::string& record) {
    return concat({erase(" tokens {  " + record + " { value: \""), plus(anyOf(spokenBytes())), erase("\"  }  } ")});
}

// Speaks an ISO date ("2003-03-02"), tagged year first, in the language's order.
Transducer spokenIsoDate(const tn::DateLanguage& dates) {
    const Transducer words = plus(anyOf(spokenBytes()));
    const std::string joiner(dates.joiner);
    return concat({erase(" tokens {  date { day: \""), words, erase("\" month: \""), insert(joiner), words,
                   erase("\" year: \""), insert(joiner), words, erase("\"  }  } ")});
}


LanguageGrammars grammarsOf(const Language& language) {
    const Transducer cardinal = europeanNumber(true, false);
    const auto record = [](const Transducer& digits, bool negative) {
        if (negative) return concat({insert("cardinal { integer: \""), accept("-"), digits, insert("\" }")});
        return concat({insert("cardinal { integer: \""), digits, insert("\" }")});
    };
    std::vector<Transducer> pieces = {
        // A piece costs 1, so the fewest pieces win: whole runs, whole numbers.
        // A word led by letters whose digits are glued to marks is one name with them.
        weighted(token(name(language.keepsGluedDigits
                                ? unionOf({plus(anyOf(letterBytes())), gluedDigits(true, language.smallCompounds)})
                                : plus(anyOf(letterBytes())))),
                 1.0f),
        weighted(token(name(anyOf(punctuationBytes()))), 1.0f),
        weighted(token(name(accept("..."))), 1.0f),
        weighted(token(record(cardinal, false)), 1.0f),
        // Digits no cardinal takes (too large) stay as written.
        weighted(token(name(plus(anyOf(digitBytes())))), 2.0f),
        // A name with digits glued to its letters stays as written, as one piece.
        weighted(token(name(gluedName())), 1.0f),
    };
    // Above one number, below a number and its marks: "1.000.000" and "14:30" are still read.
    if (language.keepsGluedDigits)
        pieces.push_back(weighted(token(name(gluedDigits(false, language.smallCompounds))), 1.5f));
    // Each further part costs a little less than a hyphen and a word apart, so a
    // whitelist entry before a hyphen ("St-Denis") is still read.
    if (language.hyphenatedWords) {
        const Transducer letters = plus(anyOf(letterBytes()));
        pieces.push_back(
            weighted(token(name(concat({letters, plus(weighted(concat({accept("-"), letters}), 1.9f))}))), 1.0f));
    }
    // The decimal tagger comes before the cardinal tagger: "1.000" and "-1,5" are
    // decimals, so one decimal costs less than a cardinal, but two cost more.
    if (!language.point.empty()) pieces.push_back(weighted(token(decimalNumber(language)), 0.6f));
    std::vector<Transducer> wholeWords = {
        weighted(token(whitelistKeys(language.whitelist)), 0.5f),
        weighted(token(record(cardinal, true)), 0.7f),
        weighted(printfConversion(), 0.4f),
    };
    // The telephone tagger comes before the number taggers: "030 1234567" is told digit
    // by digit, so it weighs less than any cardinal or decimal reading; but digits
    // grouped by threes ("1.234.567") are a number, lighter still.
    if (language.phoneDigits) {
        wholeWords.push_back(weighted(token(telephoneNumber(*language.phoneDigits, language.phonePlus)), 0.3f));
        wholeWords.push_back(weighted(token(record(europeanGroupedInteger(language.spacesGroupDigits), false)), 0.28f));
    }
    // A life's span of two years ("1749-1832", also "2011 - 2022") is no telephone number.
    if (language.phoneDigits) {
        const Transducer digit = anyOf(digitBytes());
        const Transducer year = compose(optimize(unionOf({concat({accept("1"), repeat(digit, 3)}),
                                                          concat({accept("20"), repeat(digit, 2)})})),
                                        language.numberWords);
        // The second year's words start right after the hyphen; the brackets around are
        // read too, as the telephone reading would take them.
        const Transducer glued = compose(year, concat({erase(" "), identity()}));
        const Transducer between = unionOf({concat({accept("-"), glued}), concat({accept(" - "), year})});
        const Transducer range = concat({insert("range { value: \""), optional(accept("(")), year, between,
                                         optional(accept(")")), insert("\" }")});
        wholeWords.push_back(weighted(token(range), 0.25f));
        if (language.spacedRanges) {
            std::vector<Transducer> sides;
            for (const int length : {4, 5}) {
                const Transducer side = compose(concat({anyOf(nonzeroDigitBytes()), repeat(digit, length - 1)}), language.numberWords);
                sides.push_back(concat({side, accept(" - "), side}));
            }
            wholeWords.push_back(weighted(token(concat({insert("range { value: \""), optimize(unionOf(sides)), insert("\" }")})), 0.25f));
        }
    }
    // The time tagger comes before the number taggers too.
    if (language.clockWords) wholeWords.push_back(weighted(token(clockTime(language)), 0.35f));
    if (language.spanishDotTimes) wholeWords.push_back(weighted(token(clockTime(language, true)), 0.15f));
    if (language.numberSpeller) wholeWords.push_back(weighted(token(score(language)), 0.35f));
    if (language.spanishOrdinals) wholeWords.push_back(weighted(token(spanishOrdinal(language.numberWords)), 0.45f));
    if (language.ordinal) wholeWords.push_back(weighted(token(language.ordinal(language.numberWords)), 0.45f));
    if (language.spanishRomans) wholeWords.push_back(weighted(token(spanishRoman()), 0.45f));
    // The money tagger comes before the measure tagger.
    if (language.money) wholeWords.push_back(weighted(token(writtenMoney(*language.money)), 0.15f));
    // The date tagger comes before the time and number taggers.
    if (language.dates) wholeWords.push_back(weighted(token(writtenDate(language)), 0.25f));
    // The measure tagger comes before the date tagger.
    if (language.measure) wholeWords.push_back(weighted(token(writtenMeasure(*language.measure)), 0.2f));
    // A word holding printf conversions beside marks or letters stays as written: it
    // costs more than a conversion with marks around it, less than its pieces. Its
    // input comes first: a word is not given its name token before it shows a conversion.
    const Transducer conversionWord = weighted(printfWord(), 2.5f);
    const Transducer conversionWordInputFirst = inputFirst(conversionWord);
    std::vector<Transducer> readings = pieces;
    readings.insert(readings.end(), wholeWords.begin(), wholeWords.end());
    readings.push_back(conversionWord);
    // Marks glued to a whole word stay marks: "(5 km).", "1.000.000,"; an ellipsis is one
    // mark, so "No..." holds no abbreviation "No.".
    const Transducer ellipsis = weighted(token(name(accept("..."))), 1.0f);
    const Transducer mark = star(unionOf({weighted(token(name(anyOf(punctuationBytes()))), 1.0f), ellipsis}));
    const Transducer inPieces = wholeRuns(unionOf(std::move(pieces)));
    const Transducer word = unionOf({inputFirst(concat({mark, unionOf(wholeWords), mark})), conversionWordInputFirst, inPieces});

    std::vector<Transducer> spoken = {
        verbalizeName(),
        concat({erase(" tokens {  cardinal { integer: \""), optional(cross("-", language.negative)), language.numberWords,
                erase("\"  }  } ")}),
        concat({erase(" tokens {  whitelist { value: \""), whitelistSpoken(language.whitelist), erase("\"  }  } ")}),
    };
    if (!language.point.empty()) spoken.push_back(spokenDecimal(language));
    if (language.phoneDigits) spoken.push_back(spokenTelephone());
    if (language.clockWords) spoken.push_back(spokenValue("time"));
    if (language.numberSpeller) spoken.push_back(spokenValue("score"));
    if (language.spanishOrdinals || language.ordinal) spoken.push_back(spokenValue("ordinal"));
    if (language.spanishRomans) spoken.push_back(spokenValue("roman"));
    if (language.phoneDigits) spoken.push_back(spokenValue("range"));
    if (language.money) spoken.push_back(spokenMoney(*language.money));
    if (language.dates) spoken.push_back(spokenValue("date"));
    if (language.dates) spoken.push_back(spokenIsoDate(*language.dates));
    if (language.measure) spoken.push_back(spokenValue("measure"));
    return {sentence(word), optimize(unionOf(spoken)), std::nullopt,
            optimize(unionOf(std::move(readings))), spoken};
}

}  // namespace

LanguageGrammars germanGrammars() {
    Language german{"minus", germanNumberWords(), entriesOf(tn::de::whitelist::WHITELIST()), " komma",
                    &tn::de::decimal::scale_words(), &tn::de::digit_words(),
                    &tn::de::digit_words(), "plus ", &tn::de::time::format_time, "uhr", false, false,
                    &tn::de::date::date_language(), Language::DayFirst::german, std::nullopt, std::nullopt, nullptr, true};
    german.measure = MeasureGrammar{&tn::de::measure::UNITS(), german.numberWords, german.numberWords, " ein",
                                    &tn::de::digit_words(), " komma", "", "minus"};
    german.measure->feminineWholeWords = german.numberWords;
    german.measure->feminineOne = " eine";
    german.money = MoneyGrammar{&tn::de::money::style(), german.numberWords, std::nullopt};
    german.ordinal = &germanOrdinal;
    german.numberSpeller = &tn::de::number_to_words;
    german.scoreWord = " zu ";
    german.secondsWords = &tn::de::time::seconds_words;
    german.keepsGluedDigits = true;
    german.smallCompounds = true;
    german.spellLeadingZeros = true;
    return grammarsOf(german);
}

LanguageGrammars spanishGrammars() {
    Language spanish{"menos", spanishNumberWords(), entriesOf(tn::es::whitelist::WHITELIST()), " coma",
                     &tn::es::decimal::scale_words(), &tn::es::digit_words(), &tn::es::digit_words(), "mas ",
                     &tn::es::time::format_time, "", false, true, &tn::es::date::date_language(),
                     Language::DayFirst::spanish, std::nullopt, std::nullopt, nullptr, false};
    spanish.measure = MeasureGrammar{&tn::es::measure::UNITS(), spanish.numberWords, spanishNumberWords(true), " un",
                                     &tn::es::digit_words(), " coma", " punto", "menos", false};
    spanish.spacedRanges = true;
    spanish.money = MoneyGrammar{&tn::es::money::style(), spanish.numberWords, spanish.measure->wholeWords, "menos"};
    spanish.numberSpeller = &tn::es::number_to_words;
    spanish.scoreWord = " a ";
    spanish.secondsWords = &tn::es::time::seconds_words;
    spanish.spanishDotTimes = true;
    spanish.spanishRomans = true;
    spanish.keepsGluedDigits = true;
    return grammarsOf(spanish);
}

LanguageGrammars frenchGrammars() {
    // The grammar reads a word alone; the context step before it reads "M" and "no"
    // where the word after them says they are "monsieur" and "numero".
    WhitelistEntries whitelist = entriesOf(tn::fr::whitelist::WHITELIST());
    whitelist.erase(std::remove_if(whitelist.begin(), whitelist.end(),
                                   [](const auto& entry) { return tn::fr::whitelist::read_by_neighbour(entry.first); }),
                    whitelist.end());
    Language french{"moins", frenchNumberWords(), std::move(whitelist), " virgule",
                    &tn::fr::decimal::scale_words(), &tn::fr::digit_words(), &tn::fr::digit_words(), "plus ",
                    &tn::fr::time::format_time, "h", true, false, &tn::fr::date::date_language(),
                    Language::DayFirst::french, std::nullopt, std::nullopt, nullptr, true};
    french.measure = MeasureGrammar{&tn::fr::measure::UNITS(), french.numberWords, french.numberWords, " un",
                                    &tn::fr::digit_words(), " virgule", "", "moins"};
    french.measure->feminineWholeWords = frenchNumberWords(true);
    french.measure->feminineOne = " une";
    french.money = MoneyGrammar{&tn::fr::money::style(), french.numberWords, std::nullopt};
    french.ordinal = &frenchOrdinal;
    french.numberSpeller = &tn::fr::number_to_words;
    french.scoreWord = " a ";
    french.secondsWords = &tn::fr::time::seconds_words;
    french.hyphenatedWords = true;
    french.keepsGluedDigits = true;
    french.spellLeadingZeros = true;
    return grammarsOf(french);
}

}  // namespace verbalith::grammars
