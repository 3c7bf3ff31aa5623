// The English grammars: tagging of pass-through words, punctuation split off words,
// cardinals (digit runs read digit by digit where the cardinal tagger would) and
// whitelist entries; their verbalizer speaks exactly as the English TN taggers do,
// since it enumerates their own word functions.
#include "verbalith/grammars/language_grammars.hpp"

#include <array>
#include <cctype>
#include <string_view>
#include <string>

#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/money.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/ordinal.hpp"
#include "verbalith/tn/en/time.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::grammars {

namespace {

const char* const scaleWords[] = {"", "thousand", "million", "billion", "trillion", "quadrillion"};
constexpr int largestScale = 5;  // 18 digits: values below 10^18

// How a number's last group and a number below 1000 are said: with "and" (cardinals,
// measures), without it (decimals), or with "and" after the thousands (money).
enum class NumberStyle { withAnd, plain, amount };

std::string lastGroupWords(NumberStyle style, int r) {
    if (r == 0) return "";
    if (style == NumberStyle::plain) return " " + tn::en::chunk_to_words(r);
    if (style == NumberStyle::amount && r < 100) return " and " + tn::en::chunk_to_words(r);
    return " " + *tn::en::number_to_words_and(r);
}

std::string belowThousand(NumberStyle style, int q) {
    return " " + (style == NumberStyle::plain ? tn::en::chunk_to_words(q) : *tn::en::number_to_words_and(q));
}

// A full group of three digits before a scale word; "000" says nothing.
Transducer fullGroup(int scale) {
    return groupWords(true, [scale](int q) {
        return q == 0 ? std::string() : " " + tn::en::chunk_to_words(q) + " " + scaleWords[scale];
    });
}

// The leading group: one to three digits without a leading zero.
Transducer leadGroup(int scale, NumberStyle style) {
    return groupWords(false, [scale, style](int q) {
        return scale == 0 ? belowThousand(style, q) : " " + tn::en::chunk_to_words(q) + " " + scaleWords[scale];
    });
}

// Digits without leading zeros (or "0"), below 10^18, to words with a space before
// each group; the driver trims and collapses the spaces.
Transducer numberWords(NumberStyle style = NumberStyle::withAnd) {
    std::vector<Transducer> lengths = {cross("0", " zero")};
    const Transducer last = groupWords(true, [style](int r) { return lastGroupWords(style, r); });
    std::vector<Transducer> full(largestScale + 1);
    for (int scale = 1; scale < largestScale; ++scale) full[scale] = fullGroup(scale);
    for (int groups = 0; groups <= largestScale; ++groups) {
        std::vector<Transducer> parts = {leadGroup(groups, style)};
        for (int scale = groups - 1; scale >= 1; --scale) parts.push_back(full[scale]);
        if (groups > 0) parts.push_back(last);
        lengths.push_back(concat(std::move(parts)));
    }
    return optimize(unionOf(std::move(lengths)));
}

std::vector<int> capitalBytes() {
    std::vector<int> out;
    for (int b = 'A'; b <= 'Z'; ++b) out.push_back(b);
    return out;
}

// An unsigned digit run (commas only between digits) as the cardinal tagger reads
// it: a cardinal where it speaks a number, digit by digit where it spells.
Transducer unsignedNumber() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    const Transducer cardinal = insert("cardinal { integer: \"");
    const Transducer digits = insert("digits { value: \"");
    const Transducer close = insert("\" }");

    // No comma: one digit, or two to four without a leading zero, is a cardinal.
    const Transducer shortNumber = unionOf({digit, concat({nonzero, digit}), concat({nonzero, repeat(digit, 2)}),
                                            concat({nonzero, repeat(digit, 3)})});
    // No comma: a leading zero or five digits and more are spelled.
    const Transducer spelled =
        unionOf({concat({accept("0"), plus(digit)}), concat({nonzero, repeat(digit, 4), star(digit)})});

    // With commas: commas dropped, leading zeros dropped, at most 18 digits left.
    const Transducer withCommas = concat({plus(digit), plus(concat({erase(","), plus(digit)}))});
    const Transducer commaCardinal = compose(withCommas, significantUpTo18());
    const Transducer longDigits = concat({star(accept("0")), nonzero, repeat(digit, 18), star(digit)});
    const Transducer commaSpelled = compose(withCommas, optimize(longDigits));

    return unionOf({
        concat({cardinal, shortNumber, close}),
        concat({digits, spelled, close}),
        concat({cardinal, commaCardinal, close}),
        concat({digits, commaSpelled, close}),
    });
}

// "-" before a number with optional commas: a negative cardinal.
Transducer negativeNumber() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer body = concat({plus(digit), star(concat({erase(","), plus(digit)}))});
    return concat({insert("cardinal { integer: \""), accept("-"), compose(body, significantUpTo18()), insert("\" }")});
}

// "1,234.56", "-12,345.6": a decimal with its thousands marked, which the sentence route
// keeps as written. Read in pieces, its first group and a digit after the comma made one
// number and the rest a decimal ("twelve thirty four point five six").
Transducer groupedDecimal() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer lead = concat({anyOf(nonzeroDigitBytes()), optional(digit), optional(digit)});
    return name(concat({optional(accept("-")), lead, plus(concat({accept(","), repeat(digit, 3)})), accept("."), plus(digit)}));
}

// A machine's numeric address, four groups of one to three digits between full stops
// ("192.168.0.1"): said digit by digit with "dot" between the groups, as the sentence
// route says it, in a telephone record, whose value holds the spoken words. Read as a
// telephone number it came back with hyphens.
Transducer numericAddress() {
    std::vector<std::pair<std::string, std::string>> first, next;
    for (char d = '0'; d <= '9'; ++d) {
        first.emplace_back(std::string(1, d), tn::en::spell_digits(std::string(1, d)));
        next.emplace_back(std::string(1, d), " " + tn::en::spell_digits(std::string(1, d)));
    }
    const Transducer group = concat({rewrites(first), optional(rewrites(next)), optional(rewrites(next))});
    const Transducer address = concat({group, repeat(concat({cross(".", " dot "), group}), 3)});
    return concat({insert("telephone { number_part: \""), address, insert("\" }")});
}

// Initials written with periods: "U.S.A." is the name "USA".
Transducer initials() {
    const Transducer capital = anyOf(capitalBytes());
    const Transducer dots = plus(erase("."));
    return concat({insert("name: \""), star(erase(".")), plus(concat({capital, dots})), capital, star(erase(".")),
                   insert("\"")});
}

Transducer spellDigits() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (char d = '0'; d <= '9'; ++d) {
        pairs.emplace_back(std::string(1, d), " " + tn::en::spell_digits(std::string(1, d)));
    }
    return plus(rewrites(pairs));
}

// A bare year, 1000 to 2099 but no full hundred, as the date tagger reads it.
std::vector<std::pair<std::string, std::string>> bareYears() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::uint32_t year = 1000; year < 2100; ++year) {
        if (year % 100 != 0) pairs.emplace_back(std::to_string(year), " " + tn::en::verbalize_year(year));
    }
    return pairs;
}

Transducer yearKeys() {
    std::vector<Transducer> keys;
    for (const auto& entry : bareYears()) keys.push_back(accept(entry.first));
    return concat({insert("date { year: \""), optimize(unionOf(std::move(keys))), insert("\" }")});
}


// Classes beyond cardinals ------------------------------------------------------
// Each class writes one record `<class> { value: "..." }` holding a canonical form of
// the span, and its verbalizer speaks that form in the tagger's words.

struct Class {
    Transducer tag;
    Transducer spoken;
};

Class recordClass(const std::string& record, const Transducer& value, const Transducer& spoken) {
    return {token(concat({insert(record + " { value: \""), value, insert("\" }")})),
            concat({erase(" tokens {  " + record + " { value: \""), spoken, erase("\"  }  } ")})};
}

Transducer digit() {
    return anyOf(digitBytes());
}

Transducer acceptAny(const std::vector<std::string>& texts) {
    std::vector<Transducer> parts;
    for (const std::string& text : texts) parts.push_back(accept(text));
    return optimize(unionOf(std::move(parts)));
}

// Digits with commas anywhere between them, to their significant digits (at most 18).
Transducer significantWithCommas() {
    return compose(optimize(concat({plus(digit()), star(concat({erase(","), plus(digit())}))})), significantUpTo18());
}

Transducer significantPlain() {
    return compose(optimize(plus(digit())), significantUpTo18());
}

Transducer spokenDigits() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (char d = '0'; d <= '9'; ++d) pairs.emplace_back(std::string(1, d), " " + tn::en::spell_digits(std::string(1, d)));
    return plus(rewrites(pairs));
}

Transducer spaces() {
    return star(deleteAnyOf({' '}));
}

// The span in every letter case: lower, Capitalised and UPPER.
std::vector<std::string> caseForms(const std::string& lower) {
    std::string capital = lower, upper = lower;
    if (!capital.empty()) capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {lower, capital, upper};
}

// "3.14", "-.5", "1.5 billion", "1.5 K", "5 million".
Class decimalClass() {
    const std::vector<std::string> scales = {"billion", "million", "trillion", "quadrillion", "quintillion", "thousand"};
    const Transducer letters = anyOf({'K', 'M', 'B', 'G', 'T'});
    const Transducer suffix = unionOf({concat({spaces(), insert(" "), acceptAny(scales)}), concat({accept(" "), letters})});
    const Transducer sign = optional(accept("-"));
    const Transducer value = unionOf({
        concat({sign, optional(significantPlain()), accept("."), plus(digit()), optional(suffix)}),
        concat({sign, significantPlain(), suffix}),
    });
    const Transducer spoken = concat({optional(cross("-", "minus")), optional(numberWords(NumberStyle::plain)),
                                      optional(concat({cross(".", " point"), spokenDigits()})),
                                      optional(concat({accept(" "), unionOf({acceptAny(scales), letters})}))});
    return recordClass("decimal", value, spoken);
}

// Digit runs followed by a suffix that is (or is not) the one their value expects.
Transducer suffixAgreement(bool agrees) {
    std::vector<Transducer> parts;
    for (const char* suffix : {"st", "nd", "rd", "th"}) {
        for (int n = 0; n < 100; ++n) {
            for (const std::string& ending : {std::to_string(n), threeDigits(n).substr(1)}) {
                if ((tn::en::expected_suffix(std::stoi(ending)) == std::string(suffix)) != agrees) continue;
                const Transducer head = ending.size() == 2 ? star(digit()) : Transducer(accept(""));
                parts.push_back(concat({head, accept(ending), accept(suffix)}));
            }
        }
    }
    return optimize(unionOf(std::move(parts)));
}

// Digits without leading zeros (or "0"), below 10^18, to the words of the number with
// the last non-zero group's last word ordinal: "21" is " twenty first".
Transducer ordinalWords() {
    const auto ordinalGroup = [](bool full, int scale) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int c = 1; c < 1000; ++c) {
            const std::string words = tn::en::chunk_to_words(c) + (scale == 0 ? "" : std::string(" ") + scaleWords[scale]);
            pairs.emplace_back(full ? threeDigits(c) : std::to_string(c), " " + tn::en::cardinal_to_ordinal(words));
        }
        return rewrites(pairs);
    };
    std::vector<Transducer> lengths = {cross("0", " zeroth")};
    for (int groups = 0; groups <= largestScale; ++groups) {
        for (int last = groups; last >= 0; --last) {
            std::vector<Transducer> parts = {last == groups ? ordinalGroup(false, groups) : leadGroup(groups, NumberStyle::plain)};
            for (int scale = groups - 1; scale > last; --scale) parts.push_back(fullGroup(scale));
            if (last < groups) parts.push_back(ordinalGroup(true, last));
            for (int scale = last - 1; scale >= 0; --scale) parts.push_back(erase("000"));
            lengths.push_back(concat(std::move(parts)));
        }
    }
    return optimize(unionOf(std::move(lengths)));
}

// Ordinals with commas, as the ordinal tagger reads them: "1,000,000th" is "one
// millionth"; a suffix that does not fit reads the number and the suffix.
Class ordinalClass(const Transducer& ordinal) {
    const std::vector<std::string> suffixes = {"st", "nd", "rd", "th"};
    const Transducer written = concat({plus(digit()), star(concat({erase(","), plus(digit())})), acceptAny(suffixes)});
    std::vector<Transducer> suffixErasers;
    for (const std::string& suffix : suffixes) suffixErasers.push_back(erase(suffix));
    // "50ths" is the ordinal's plural, "fiftieths"; only a fitting suffix takes the "s".
    const Transducer fitting = concat({compose(compose(optimize(written), suffixAgreement(true)),
                                               optimize(concat({significantUpTo18(), unionOf(std::move(suffixErasers))}))),
                                       optional(accept("s"))});
    const Transducer wrong = compose(optimize(written), suffixAgreement(false));
    const Transducer value = unionOf({fitting, concat({insert("~"), wrong})});

    // Wrong suffixes: below 100 the number, from 100 on the digits as written.
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    const Transducer significantSmall = unionOf({concat({star(erase("0")), nonzero, optional(digit())}),
                                                 concat({star(erase("0")), accept("0")})});
    const Transducer small = optimize(concat({significantSmall, acceptAny(suffixes)}));
    std::vector<std::pair<std::string, std::string>> smallWords;
    for (int n = 0; n < 100; ++n) smallWords.emplace_back(std::to_string(n), " " + tn::en::number_to_words(n));
    std::vector<std::pair<std::string, std::string>> suffixSpoken;
    for (const std::string& suffix : suffixes) suffixSpoken.emplace_back(suffix, " " + suffix);
    const Transducer wrongSmall = compose(small, optimize(concat({rewrites(smallWords), rewrites(suffixSpoken)})));
    const Transducer wrongLarge = concat({star(accept("0")), nonzero, digit(), plus(digit())});
    const Transducer spoken = unionOf({
        concat({ordinal, optional(accept("s"))}),
        concat({erase("~"), unionOf({wrongSmall, concat({compose(optimize(wrongLarge), spokenDigits()), rewrites(suffixSpoken)})})}),
    });
    return recordClass("ordinal", value, spoken);
}

// Fractions and mixed numbers as the fraction tagger reads them: "3/8", "1 / 2",
// "1/4th", "-1/2", "2 3/4". The value is canonical ("1/4", "2 3/4") and the
// verbalizer speaks it in the tagger's words ("one and a half", "three eighths").
Class fractionClass(const Transducer& ordinal) {
    // A signed whole number below 10^18 without leading zeros; "+" is dropped.
    const Transducer sign = optional(unionOf({accept("-"), erase("+")}));
    const Transducer number = concat({sign, significantPlain()});
    std::vector<std::string> suffixes;
    for (const char* suffix : {"st", "nd", "rd", "th"}) {
        for (int mask = 0; mask < 4; ++mask) {
            std::string cased = suffix;
            for (int i = 0; i < 2; ++i) {
                if ((mask >> i) & 1) cased[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(cased[i])));
            }
            suffixes.push_back(cased);
        }
    }
    std::vector<Transducer> suffixErasers;
    for (const std::string& suffix : suffixes) suffixErasers.push_back(erase(suffix));
    const Transducer denominator = concat({significantPlain(), optional(unionOf(std::move(suffixErasers)))});
    // One space on each side of the slash is dropped.
    const Transducer slash = concat({optional(erase(" ")), accept("/"), optional(erase(" "))});
    const Transducer simple = concat({number, slash, denominator});
    const Transducer value = unionOf({simple, concat({number, plus(erase(" ")), insert(" "), simple})});

    const Transducer numberWordsPlain = numberWords(NumberStyle::plain);
    // "-0" is "zero", as the tagger reads the value.
    const Transducer nonzeroNumber = optimize(concat({anyOf(nonzeroDigitBytes()), star(digit())}));
    const Transducer signedWords = unionOf({numberWordsPlain, cross("-0", " zero"),
                                            concat({cross("-", " minus"), compose(nonzeroNumber, numberWordsPlain)})});
    // Numerators other than exactly 1 take the plural.
    const Transducer notOne = optimize(unionOf({concat({accept("-"), plus(digit())}), accept("0"),
                                                anyOf({'2', '3', '4', '5', '6', '7', '8', '9'}),
                                                concat({anyOf(nonzeroDigitBytes()), plus(digit())})}));
    const Transducer pluralWords = compose(notOne, optimize(signedWords));
    const Transducer notSmall = optimize(unionOf({accept("0"), anyOf({'5', '6', '7', '8', '9'}),
                                                  concat({anyOf(nonzeroDigitBytes()), plus(digit())})}));
    const Transducer largeDenominator = compose(notSmall, ordinal);
    const Transducer fraction = unionOf({
        concat({signedWords, erase("/"), cross("1", " over one")}),
        concat({cross("1", " one"), erase("/"),
                unionOf({cross("2", " half"), cross("3", " third"), cross("4", " quarter"), largeDenominator})}),
        concat({pluralWords, erase("/"),
                unionOf({cross("2", " halves"), cross("3", " thirds"), cross("4", " quarters"),
                         concat({largeDenominator, insert("s")})})}),
    });
    // In a mixed number "1/2" is "a half".
    const Transducer part = unionOf({cross("1/2", " a half"), weighted(fraction, 0.1f)});
    const Transducer spoken = unionOf({fraction, concat({signedWords, erase(" "), insert(" and"), part})});
    return recordClass("fraction", value, spoken);
}

// Decades ("1980s", "1980 s", "'80s", "80s") as the date tagger reads them.
Class decadeClass() {
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto add = [&](const std::string& written) {
        if (const std::optional<std::string> spoken = tn::en::date::parse(written)) pairs.emplace_back(written, " " + *spoken);
    };
    for (int year = 1000; year < 10000; year += 10) {
        add(std::to_string(year) + "s");
        add(std::to_string(year) + " s");
    }
    for (int decade = 10; decade < 100; decade += 10) {
        add(std::to_string(decade) + "s");
        add("'" + std::to_string(decade) + "s");
    }
    std::vector<std::string> keys;
    for (const auto& entry : pairs) keys.push_back(entry.first);
    return recordClass("decade", acceptAny(keys), rewrites(pairs));
}

// Clock times: "10:30", "10:30 p.m. est", "9am", "7.15 pm", "12:30:00"; the value is
// canonical ("10:30 PM EST") and the verbalizer speaks it as the time tagger does.
Class timeClass() {
    std::vector<std::pair<std::string, std::string>> hours, minutes;
    for (int h = 0; h < 24; ++h) {
        hours.emplace_back(std::to_string(h), std::to_string(h));
        if (h < 10) hours.emplace_back("0" + std::to_string(h), std::to_string(h));
    }
    for (int m = 0; m < 60; ++m) {
        minutes.emplace_back(threeDigits(m).substr(1), threeDigits(m).substr(1));
        if (m < 10) minutes.emplace_back(std::to_string(m), threeDigits(m).substr(1));
    }
    const Transducer hour = rewrites(hours), minute = rewrites(minutes);
    std::vector<std::pair<std::string, std::string>> halves, zones;
    for (const char* form : {"a.m.", "a.m", "am", "p.m.", "p.m", "pm"}) {
        for (const std::string& written : caseForms(form)) halves.emplace_back(written, form[0] == 'a' ? " AM" : " PM");
    }
    for (const char* zone : {"est", "pst", "cst", "mst", "gmt", "utc"}) {
        const std::string upper = caseForms(zone)[2];
        const std::string dotted = {zone[0], '.', zone[1], '.', zone[2]};
        for (const std::string& written : caseForms(zone)) zones.emplace_back(written, " " + upper);
        for (const std::string& written : caseForms(dotted)) zones.emplace_back(written, " " + upper);
    }
    const Transducer half = concat({spaces(), rewrites(halves)});
    const Transducer zone = optional(concat({spaces(), rewrites(zones)}));
    const Transducer value = unionOf({
        concat({hour, accept(":"), minute, optional(half), zone}),
        concat({hour, accept(":"), minute, accept(":"), minute, optional(half), zone}),
        concat({hour, optional(concat({accept("."), minute})), half, zone}),
    });

    std::vector<std::pair<std::string, std::string>> clock, clockWithHalf, bareHour, duration;
    for (int h = 0; h < 24; ++h) {
        bareHour.emplace_back(std::to_string(h), " " + tn::en::number_to_words(h));
        for (int m = 0; m < 60; ++m) {
            const std::string written = std::to_string(h) + ":" + threeDigits(m).substr(1);
            clock.emplace_back(written, " " + tn::en::spell_hour_minute(h, m, true));
            clockWithHalf.emplace_back(written, " " + tn::en::spell_hour_minute(h, m, false));
            clockWithHalf.emplace_back(std::to_string(h) + "." + threeDigits(m).substr(1),
                                       " " + tn::en::spell_hour_minute(h, m, false));
        }
    }
    const auto unit = [](const char* singular, const char* before) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int n = 0; n < 60; ++n) {
            const std::string words = tn::en::number_to_words(n) + " " + singular + (n == 1 ? "" : "s");
            pairs.emplace_back(n < 24 && std::string(singular) == "hour" ? std::to_string(n) : threeDigits(n).substr(1),
                               before + words);
        }
        if (std::string(singular) == "hour") pairs.resize(24);
        return rewrites(pairs);
    };
    const Transducer halves2 = unionOf({accept(" AM"), accept(" PM")});
    const Transducer zones2 = optional(acceptAny({" EST", " PST", " CST", " MST", " GMT", " UTC"}));
    const Transducer spoken = unionOf({
        concat({rewrites(clock), zones2}),
        concat({unionOf({rewrites(clockWithHalf), rewrites(bareHour)}), halves2, zones2}),
        concat({unit("hour", " "), erase(":"), unit("minute", " "), erase(":"), unit("second", " and "),
                optional(halves2), zones2}),
    });
    return recordClass("time", value, spoken);
}

const char* const monthNames[] = {"january", "february", "march",     "april",   "may",      "june",
                                  "july",    "august",   "september", "october", "november", "december"};

// Word dates: "January 5, 2020", "Jan 5th", "5 January 2020", "5-Jan-2020". The value
// is "january 5, 2020" or "5 january 2020"; four-digit years only.
Class wordDateClass() {
    std::vector<std::pair<std::string, std::string>> months;
    for (const char* name : monthNames) {
        std::vector<std::string> written = {name, std::string(name).substr(0, 3)};
        if (std::string(name) == "september") written.push_back("sept");
        for (const std::string& form : written) {
            for (const std::string& cased : caseForms(form)) {
                months.emplace_back(cased, name);
                months.emplace_back(cased + ".", name);
            }
        }
    }
    std::vector<std::pair<std::string, std::string>> days, ordinals, years;
    for (int d = 1; d <= 31; ++d) {
        for (const std::string& number : {std::to_string(d), threeDigits(d).substr(1)}) {
            for (const char* suffix : {"", "st", "nd", "rd", "th"}) days.emplace_back(number + suffix, std::to_string(d));
        }
        ordinals.emplace_back(std::to_string(d), " " + tn::en::number_to_ordinal_words(d));
    }
    for (int y = 0; y < 10000; ++y) {
        const std::string digits = std::to_string(y);
        years.emplace_back(std::string(4 - digits.size(), '0') + digits, " " + tn::en::verbalize_year(y));
    }
    const Transducer month = rewrites(months), day = rewrites(days);
    const Transducer year4 = repeat(digit(), 4);
    const Transducer gap = unionOf({concat({deleteAnyOf({' '}), spaces()}), erase("-")});
    const Transducer join = concat({insert(" "), gap});
    // A comma before the year puts one in the spoken date.
    const Transducer yearPart = unionOf({concat({join, year4}), concat({accept(","), spaces(), insert(" "), year4})});
    const Transducer value = unionOf({
        concat({month, join, day, optional(yearPart)}),
        concat({day, join, month, optional(yearPart)}),
    });
    const Transducer yearSpoken = concat({optional(accept(",")), erase(" "), rewrites(years)});
    const Transducer monthCopy = acceptAny({std::begin(monthNames), std::end(monthNames)});
    const Transducer spoken = unionOf({
        concat({monthCopy, erase(" "), rewrites(ordinals), optional(yearSpoken)}),
        concat({insert("the"), rewrites(ordinals), erase(" "), insert(" of "), monthCopy, optional(yearSpoken)}),
    });
    return recordClass("date", value, spoken);
}

struct Currency {
    const char* symbol;
    const char* singular;
    const char* plural;
    const char* subunit;
    const char* subunits;
};
constexpr Currency currencies[] = {
    {"US$", "us dollar", "us dollars", "cent", "cents"}, {"$", "dollar", "dollars", "cent", "cents"},
    {"\xE2\x82\xAC", "euro", "euros", "cent", "cents"},   {"\xC2\xA3", "pound", "pounds", "penny", "pence"},
    {"\xC2\xA5", "yen", "yen", "sen", "sen"},             {"\xE2\x82\xA9", "won", "won", "jeon", "jeon"},
};

// Money after a currency symbol: whole amounts, cents of one or two digits, scale
// words and letters ("$5k", "$2.5M", "$150 million") and rates ("$12/hr").
Class moneyClass() {
    const std::vector<std::pair<std::string, std::string>> scaleLetters = {
        {"k", " thousand"}, {"K", " thousand"}, {"m", " million"}, {"M", " million"},
        {"b", " billion"},  {"B", " billion"},  {"t", " trillion"}, {"T", " trillion"}};
    const std::vector<std::string> scaleWordList = {"trillion", "billion", "million", "thousand"};
    const Transducer scale = unionOf({rewrites(scaleLetters), concat({spaces(), insert(" "), acceptAny(scaleWordList)})});
    const std::vector<std::pair<std::string, std::string>> rates = {
        {"/d", " per day"}, {"/mo", " per month"}, {"/yr", " per year"}, {"/wk", " per week"},
        {"/hr", " per hour"}, {"/sec", " per second"}, {"/min", " per minute"}};
    std::vector<std::string> rateKeys;
    for (const auto& rate : rates) rateKeys.push_back(rate.first);
    // Up to two significant digits are subunits ("$1.120" is twelve cents); more are
    // read with "point" ("$1.001").
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    const Transducer fraction = concat({unionOf({digit(), concat({digit(), nonzero})}), star(erase("0"))});
    const Transducer longFraction = concat({repeat(digit(), 2), star(digit()), nonzero, star(digit())});
    const Transducer amount = unionOf({
        concat({significantWithCommas(), optional(concat({accept("."), fraction}))}),
        concat({insert("0"), accept("."), fraction}),
        concat({optional(significantWithCommas()), accept("."), longFraction}),
        concat({significantWithCommas(), scale}),
        concat({significantPlain(), accept("."), plus(digit()), scale}),
    });
    std::vector<Transducer> values, spokens;
    const Transducer amountNumber = numberWords(NumberStyle::amount);
    const Transducer plainNumber = numberWords(NumberStyle::plain);
    // "0" to "99" as subunits: one or two fraction digits, one digit meaning tens.
    std::vector<std::pair<std::string, std::string>> zeroCents, someCents;
    for (const Currency& c : currencies) {
        zeroCents.clear();
        someCents.clear();
        for (const std::string written : {"0", "00"}) zeroCents.emplace_back(written, "");
        for (int sub = 1; sub < 100; ++sub) {
            const std::string words = sub == 1 ? std::string(" one ") + c.subunit
                                               : " " + tn::en::amount_words(sub) + " " + c.subunits;
            someCents.emplace_back(threeDigits(sub).substr(1), words);
            if (sub % 10 == 0) someCents.emplace_back(std::to_string(sub / 10), words);
        }
        // "1" is "one dollar": the plural reading of it weighs more.
        const Transducer main = unionOf({cross("1", std::string(" one ") + c.singular),
                                         weighted(concat({amountNumber, insert(std::string(" ") + c.plural)}), 0.1f)});
        const Transducer plural = insert(std::string(" ") + c.plural);
        const Transducer cents = concat({erase("."), rewrites(someCents)});
        const Transducer noCents = optional(concat({erase("."), rewrites(zeroCents)}));
        values.push_back(concat({accept(c.symbol), spaces(), amount}));
        spokens.push_back(concat({erase(c.symbol),
                                  unionOf({
                                      concat({main, noCents}),
                                      concat({erase("0"), cents}),
                                      concat({cross("0", std::string(" zero ") + c.plural), erase("."), rewrites(zeroCents)}),
                                      concat({main, cents}),
                                      // Only fractions the subunits cannot take come this way.
                                      weighted(concat({optional(amountNumber), cross(".", " point"), spokenDigits(), plural}), 0.5f),
                                      concat({plainNumber, optional(concat({cross(".", " point"), spokenDigits()})),
                                              accept(" "), acceptAny(scaleWordList), plural}),
                                  })}));
    }
    const Transducer rate = optional(acceptAny(rateKeys));
    return recordClass("money", concat({unionOf(std::move(values)), rate}),
                       concat({unionOf(std::move(spokens)), optional(rewrites(rates))}));
}

// Quantities with a unit key: "5 km", "25°C", "1.5 km", "-2 kg", "60 km/min", "5m". A
// one-letter key needs a space before it (but those that glue), any other key a
// space or nothing.
Class measureClass() {
    std::vector<Transducer> values, spokens;
    std::vector<std::string> keys;
    for (const auto& [key, unit] : tn::en::measure::UNITS()) keys.emplace_back(key);
    const Transducer perUnit = [&] {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [key, unit] : tn::en::measure::UNITS()) pairs.emplace_back("/" + std::string(key), " per " + std::string(unit.singular));
        return optional(rewrites(pairs));
    }();
    const Transducer integer = significantWithCommas();
    // Its thousands marked or not ("1,234.56 km"), as the sentence route reads it.
    const Transducer decimal = concat({unionOf({integer, insert("0")}), accept("."), plus(digit())});
    const Transducer number = concat({optional(concat({accept("-"), spaces()})), unionOf({integer, decimal})});
    const Transducer andWords = numberWords(NumberStyle::withAnd);
    const Transducer decimalWords = concat({unionOf({andWords, cross("0", " zero")}), cross(".", " point"), spokenDigits()});
    // "5-10 km", as the range tagger says it: "five to ten kilometers", never a minus.
    const Transducer range = concat({unionOf({integer, decimal}), accept("-"), unionOf({integer, decimal})});
    const Transducer rangeWords = concat({unionOf({andWords, decimalWords}), cross("-", " to"), unionOf({andWords, decimalWords})});
    for (const auto& [key, unit] : tn::en::measure::UNITS()) {
        const std::string k(key);
        const bool oneLetter = k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0])) && !tn::unit_glues_to_digits(k);
        const Transducer gap = oneLetter ? concat({erase(" "), insert(" ")}) : unionOf({concat({erase(" "), insert(" ")}), insert(" ")});
        values.push_back(concat({unionOf({number, range}), gap, accept(k)}));
        const Transducer sign = optional(cross("-", "minus"));
        spokens.push_back(unionOf({
            concat({sign, cross("1", " one"), erase(" " + k), insert(" " + std::string(unit.singular))}),
            weighted(concat({sign, andWords, erase(" " + k), insert(" " + std::string(unit.plural))}), 0.1f),
            concat({sign, decimalWords, erase(" " + k), insert(" " + std::string(unit.plural))}),
            concat({rangeWords, erase(" " + k), insert(" " + std::string(unit.plural))}),
        }));
    }
    // "5 million km": a scale word (any letter case) always takes the plural.
    std::vector<std::pair<std::string, std::string>> scales;
    for (const char* word : {"thousand", "million", "billion", "trillion"}) {
        for (const std::string& cased : caseForms(word)) scales.emplace_back(cased, word);
    }
    for (const auto& [key, unit] : tn::en::measure::UNITS()) {
        const std::string k(key);
        values.push_back(concat({integer, plus(erase(" ")), insert(" "), rewrites(scales), plus(erase(" ")), insert(" "), accept(k)}));
        spokens.push_back(concat({andWords, accept(" "), acceptAny({"thousand", "million", "billion", "trillion"}),
                                  erase(" " + k), insert(" " + std::string(unit.plural))}));
    }
    // "3x4 m2": two integers and an area or volume suffix.
    const std::vector<std::pair<std::string, std::string>> dimensions = {
        {"m2", " square meters"},       {"m\xC2\xB2", " square meters"},       {"km2", " square kilometers"},
        {"km\xC2\xB2", " square kilometers"}, {"cm2", " square centimeters"}, {"cm\xC2\xB2", " square centimeters"},
        {"mm2", " square millimeters"}, {"mm\xC2\xB2", " square millimeters"}, {"ft2", " square feet"},
        {"m3", " cubic meters"},        {"m\xC2\xB3", " cubic meters"},        {"km3", " cubic kilometers"},
        {"km\xC2\xB3", " cubic kilometers"}};
    std::vector<std::string> dimensionKeys;
    for (const auto& entry : dimensions) dimensionKeys.push_back(entry.first);
    values.push_back(concat({significantPlain(), cross("X", "x"), significantPlain(), accept(" "), acceptAny(dimensionKeys)}));
    values.push_back(concat({significantPlain(), accept("x"), significantPlain(), accept(" "), acceptAny(dimensionKeys)}));
    spokens.push_back(concat({andWords, cross("x", " by"), andWords, erase(" "), rewrites(dimensions)}));
    // "2.5-inch", "1.5x": a decimal and letters as written.
    std::vector<int> asciiLetters;
    for (int b = 'A'; b <= 'Z'; ++b) asciiLetters.push_back(b);
    for (int b = 'a'; b <= 'z'; ++b) asciiLetters.push_back(b);
    const Transducer hyphenDecimal = concat({significantWithCommas(), accept("."), plus(digit())});
    values.push_back(concat({hyphenDecimal, unionOf({concat({accept("-"), plus(anyOf(asciiLetters))}), cross("X", "-x"), cross("x", "-x")})}));
    spokens.push_back(concat({andWords, cross(".", " point"), spokenDigits(), cross("-", " "), plus(anyOf(asciiLetters))}));
    return recordClass("measure", concat({unionOf(std::move(values)), optional(acceptAny([&] {
                           std::vector<std::string> per;
                           for (const std::string& key : keys) per.push_back("/" + key);
                           return per;
                       }()))}),
                       concat({unionOf(std::move(spokens)), perUnit}));
}

// Numbers 1 to `largest` written with one or two digits, to their canonical digits.
Transducer smallNumber(int smallest, int largest) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n = smallest; n <= largest; ++n) {
        pairs.emplace_back(std::to_string(n), std::to_string(n));
        if (n < 10) pairs.emplace_back("0" + std::to_string(n), std::to_string(n));
    }
    return rewrites(pairs);
}

// Years as the date tagger says them: `field` for numeric dates (two digits spoken as
// a number, or digit by digit after a "0"), otherwise the year's value.
Transducer spokenYears(bool field) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int y = 0; y < 10000; ++y) {
        const std::string digits = std::to_string(y);
        pairs.emplace_back(std::string(4 - digits.size(), '0') + digits, " " + tn::en::verbalize_year(y));
    }
    for (int y = 0; y < 100; ++y) {
        const std::string written = threeDigits(y).substr(1);
        pairs.emplace_back(written, " " + (field ? (written[0] == '0' ? tn::en::spell_digits(written) : tn::en::number_to_words(y))
                                                 : tn::en::verbalize_year(y)));
    }
    return rewrites(pairs);
}

// Numeric dates ("25/12/2020", "12/25/20", "2020-01-05", "Jan/05/2020"), quarters
// ("3 Q 21") and eras ("1066 a.d."). Values: "m 12/25/2020", "d 25/12/2020",
// "q 3 21", "e 1066 AD".
Class numericDateClass() {
    std::vector<std::pair<std::string, std::string>> monthWords, monthNumbers, dayOrdinals, quarters;
    for (int m = 1; m <= 12; ++m) {
        const std::string name = monthNames[m - 1];
        std::vector<std::string> forms = {name, name.substr(0, 3)};
        if (name == "september") forms.push_back("sept");
        for (const std::string& form : forms) {
            for (const std::string& cased : caseForms(form)) monthWords.emplace_back(cased, std::to_string(m));
        }
        monthNumbers.emplace_back(std::to_string(m), " " + name);
    }
    for (int d = 1; d <= 31; ++d) dayOrdinals.emplace_back(std::to_string(d), " " + tn::en::number_to_ordinal_words(d));
    for (int q = 1; q <= 4; ++q) quarters.emplace_back(std::to_string(q), " the " + tn::en::number_to_ordinal_words(q) + " quarter of");
    const Transducer year = unionOf({repeat(digit(), 2), repeat(digit(), 4)});
    std::vector<Transducer> shapes;
    for (const char* separator : {"/", "-", "."}) {
        const Transducer sep = cross(separator, "/");
        shapes.push_back(concat({insert("m "), rewrites(monthWords), sep, smallNumber(1, 31), sep, year}));
        shapes.push_back(concat({insert("m "), smallNumber(1, 12), sep, smallNumber(1, 31), sep, year}));
        shapes.push_back(concat({insert("d "), smallNumber(13, 31), sep, smallNumber(1, 12), sep, year}));
    }
    shapes.push_back(concat({insert("q "), smallNumber(1, 4), spaces(), erase("Q"), spaces(), insert(" "), year}));
    shapes.push_back(concat({insert("q "), smallNumber(1, 4), spaces(), erase("q"), spaces(), insert(" "), year}));
    std::vector<std::pair<std::string, std::string>> eras;
    for (const char* era : {"ad", "bc"}) {
        for (int mask = 0; mask < 16; ++mask) {
            std::string written;
            for (int i = 0; i < 2; ++i) {
                const char letter = era[i];
                written += (mask >> i) & 1 ? static_cast<char>(std::toupper(letter)) : letter;
                if ((mask >> (i + 2)) & 1) written += '.';
            }
            eras.emplace_back(written, caseForms(era)[2]);
        }
    }
    const Transducer eraYear = compose(optimize(plus(digit())), optimize(unionOf({digit(), repeat(digit(), 2), repeat(digit(), 3), repeat(digit(), 4)})));
    shapes.push_back(concat({insert("e "), eraYear, plus(accept(" ")), rewrites(eras)}));

    const Transducer fieldYear = spokenYears(true);
    std::vector<std::pair<std::string, std::string>> shortYears;
    for (int y = 0; y < 10000; ++y) shortYears.emplace_back(std::to_string(y), " " + tn::en::verbalize_year(y));
    const Transducer spoken = unionOf({
        concat({erase("m "), rewrites(monthNumbers), erase("/"), rewrites(dayOrdinals), erase("/"), fieldYear}),
        concat({erase("d "), insert(" the"), rewrites(dayOrdinals), erase("/"), insert(" of"), rewrites(monthNumbers),
                erase("/"), fieldYear}),
        concat({erase("q "), rewrites(quarters), erase(" "), spokenYears(false)}),
        concat({erase("e "), rewrites(shortYears), plus(accept(" ")), acceptAny({"AD", "BC"})}),
    });
    return recordClass("numeric_date", optimize(unionOf(std::move(shapes))), spoken);
}

// Year-first dates ("2020-01-05") are spoken month, day, year: the record holds three
// fields and the driver offers the verbalizer every order of them.
Class yearFirstDateClass() {
    std::vector<std::pair<std::string, std::string>> monthNumbers, dayOrdinals;
    for (int m = 1; m <= 12; ++m) monthNumbers.emplace_back(std::to_string(m), " " + std::string(monthNames[m - 1]));
    for (int d = 1; d <= 31; ++d) dayOrdinals.emplace_back(std::to_string(d), " " + tn::en::number_to_ordinal_words(d));
    std::vector<Transducer> shapes;
    for (const char* separator : {"/", "-", "."}) {
        shapes.push_back(concat({insert("year_first_date { year: \""), repeat(digit(), 4), erase(separator),
                                 insert("\" month: \""), smallNumber(1, 12), erase(separator), insert("\" day: \""),
                                 smallNumber(1, 31), insert("\" }")}));
    }
    const Transducer spoken = concat({erase(" tokens {  year_first_date { month: \""), rewrites(monthNumbers),
                                      erase("\" day: \""), rewrites(dayOrdinals), erase("\" year: \""),
                                      spokenYears(false), erase("\"  }  } ")});
    return {token(optimize(unionOf(std::move(shapes)))), spoken};
}

std::vector<int> asciiLetterBytes() {
    std::vector<int> out;
    for (int b = 'A'; b <= 'Z'; ++b) out.push_back(b);
    for (int b = 'a'; b <= 'z'; ++b) out.push_back(b);
    return out;
}

// Codes of ASCII letters and digits ("BA123", "B52s", "COVID19") as the serial tagger
// reads a word holding both: letter runs as written, a digit run as a number when it
// has at most two digits or a digit and zeros, otherwise digit by digit (and always
// after a leading zero). Capitals and one final digit 0 to 2 ("A1") are no code.
Class serialClass() {
    const Transducer letter = anyOf(asciiLetterBytes()), lower = anyOf(std::vector<int>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
                                                                                        'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'});
    const Transducer d = digit(), nonzero = anyOf(nonzeroDigitBytes());
    const Transducer any = star(unionOf({letter, d}));
    const Transducer hasLetter = concat({any, letter, any}), hasDigit = concat({any, d, any});
    const Transducer noName = unionOf({concat({any, lower, any}), concat({any, d, any, d, any}), concat({any, letter}),
                                       concat({any, anyOf({'3', '4', '5', '6', '7', '8', '9'})})});
    const Transducer code = compose(compose(optimize(hasLetter), optimize(hasDigit)), optimize(noName));

    std::vector<std::pair<std::string, std::string>> small;
    for (int n = 1; n < 100; ++n) small.emplace_back(std::to_string(n), " " + tn::en::number_to_words(n));
    const Transducer zeros = compose(optimize(concat({nonzero, accept("0"), plus(accept("0"))})), numberWords(NumberStyle::plain));
    const Transducer spelledRun = compose(optimize(unionOf({concat({accept("0"), star(d)}), concat({nonzero, plus(d), nonzero, star(d)}),
                                                            concat({nonzero, nonzero, plus(d)})})),
                                          spokenDigits());
    const Transducer digitRun = unionOf({rewrites(small), zeros, spelledRun});
    const Transducer letterRun = concat({insert(" "), plus(letter)});
    const Transducer runs = concat({optional(digitRun), plus(concat({letterRun, digitRun})), optional(letterRun)});
    return recordClass("serial", code, unionOf({runs, concat({digitRun, letterRun})}));
}

// An appendix's section ("B.4.7", "D.3.4.2"), as the sentence route reads it: the
// capital, "point", the first number in words and each further one digit by digit.
Class appendixSectionClass() {
    std::vector<int> capitals;
    for (int b = 'A'; b <= 'Z'; ++b) capitals.push_back(b);
    const Transducer capital = anyOf(capitals), d = digit(), nonzero = anyOf(nonzeroDigitBytes());
    const Transducer first = unionOf({nonzero, concat({nonzero, d})});
    const Transducer numbers = concat({first, plus(concat({accept("."), plus(d)}))});
    std::vector<std::pair<std::string, std::string>> small;
    for (int n = 1; n < 100; ++n) small.emplace_back(std::to_string(n), " " + tn::en::number_to_words(n));
    const Transducer spoken = concat({insert(" "), capital, cross(".", " point"), rewrites(small),
                                      plus(concat({cross(".", " point"), spokenDigits()}))});
    Class section = recordClass("appendix_section", optimize(concat({capital, accept("."), numbers})), optimize(spoken));
    // The record is written only once the capital and its point are read: written
    // first, it was spelled out at every capital that starts a word, and then dropped.
    std::vector<Transducer> led;
    for (const int c : capitals) {
        const std::string head = std::string(1, static_cast<char>(c)) + ".";
        led.push_back(cross(head, "tokens { appendix_section { value: \"" + head));
    }
    section.tag = concat({unionOf(std::move(led)), optimize(numbers), insert("\" } } ")});
    return section;
}

// An identifier's, a file's or a folder's name with digits glued to its letters and a
// "_", "/" or an extension's "." in it ("BZ2_bzRead", "sha1.h", "exim4.conf.d", "m4/"), or
// with digits before an extension ("1.txt"): kept as written, one piece. Read by its runs it came out half said ("sha one.h"), which
// neither reads as text nor comes back.
Transducer fileOrIdentifierName() {
    std::vector<int> allowed = letterBytes(), digits = digitBytes();
    allowed.insert(allowed.end(), digits.begin(), digits.end());
    for (const int joiner : {'_', '-', '.', '/'}) allowed.push_back(joiner);
    const Transducer any = star(anyOf(allowed));
    // A dot before a letter: "v1.2.3" and "python3.11" are versions, which are read.
    const Transducer joined = concat({any, unionOf({anyOf({'_', '/'}), concat({accept("."), anyOf(asciiLetterBytes())})}), any});
    const Transducer glued = compose(optimize(concat({gluedName(), optional(accept("/"))})), optimize(joined));
    // Digits before an extension make a file's name too ("1.txt", "hello-8.txt").
    std::vector<int> alnum = letterBytes();
    alnum.insert(alnum.end(), digits.begin(), digits.end());
    const Transducer run = plus(anyOf(alnum));
    const Transducer shape = concat({run, star(concat({anyOf({'_', '-', '.', '/'}), run}))});
    std::vector<int> lower;
    for (int b = 'a'; b <= 'z'; ++b) lower.push_back(b);
    const Transducer extension = concat({any, anyOf(digits), accept("."), anyOf(lower), any});
    // A package's name with its version glued to it and a part after a hyphen
    // ("liblua5.1-dev", "gstreamer1.0-plugins-good"), as the sentence route keeps it.
    const Transducer d = anyOf(digits);
    const Transducer packageName = concat({plus(anyOf(lower)), plus(d), plus(concat({accept("."), plus(d)})),
                                           plus(concat({accept("-"), run}))});
    return unionOf({glued, compose(optimize(shape), optimize(extension)), optimize(packageName)});
}

}  // namespace

LanguageGrammars englishGrammars() {
    const Transducer ordinal = ordinalWords();
    const Class classes[] = {moneyClass(), measureClass(), decadeClass(), wordDateClass(),
                             timeClass(),  ordinalClass(ordinal), decimalClass(), numericDateClass(),
                             yearFirstDateClass(), fractionClass(ordinal)};
    const std::vector<Transducer> pieces = {
        // A piece costs 1, so the fewest pieces win: whole runs, whole numbers.
        weighted(token(name(plus(anyOf(letterBytes())))), 1.0f),
        weighted(token(name(anyOf(punctuationBytes()))), 1.0f),
        weighted(token(unsignedNumber()), 1.0f),
        // The date tagger comes before the cardinal tagger: "2024" is a year.
        weighted(token(yearKeys()), 0.9f),
        // One piece of a class costs less than a cardinal; the chain's order breaks
        // ties (money, measure, date, time, ordinal, decimal), except that "1990 s" is
        // a decade: the measure tagger leaves it alone. Word dates come before
        // numeric ones ("May-1-2020").
        weighted(classes[0].tag, 0.80f),
        weighted(classes[1].tag, 0.82f),
        weighted(classes[2].tag, 0.79f),
        weighted(classes[3].tag, 0.84f),
        weighted(classes[4].tag, 0.86f),
        weighted(classes[5].tag, 0.88f),
        weighted(classes[6].tag, 0.89f),
        weighted(classes[7].tag, 0.845f),
        weighted(classes[8].tag, 0.84f),
        // The fraction tagger comes after the time tagger and before the ordinal one.
        weighted(classes[9].tag, 0.87f),
        weighted(token(name(fileOrIdentifierName())), 1.0f),
    };
    static constexpr std::array<std::string_view, 10> digitWords = {"zero", "one", "two",   "three", "four",
                                                                    "five", "six", "seven", "eight", "nine"};
    const Class serial = serialClass();
    const Class appendixSection = appendixSectionClass();
    const std::vector<Transducer> wholeWords = {
        weighted(token(whitelistKeys(tn::en::whitelist::entries())), 0.5f),
        weighted(token(initials()), 0.5f),
        weighted(token(negativeNumber()), 0.5f),
        weighted(token(groupedDecimal()), 0.5f),
        // The telephone tagger comes after the date tagger ("2020-01-05") and before the
        // number taggers; a code of letters and digits after every other class.
        weighted(token(telephoneNumber(digitWords, "plus ")), 0.9f),
        weighted(token(numericAddress()), 0.85f),
        weighted(serial.tag, 1.5f),
        weighted(appendixSection.tag, 0.85f),
        weighted(printfConversion(), 0.4f),
    };
    std::vector<Transducer> readings = pieces;
    readings.insert(readings.end(), wholeWords.begin(), wholeWords.end());
    // Marks glued to a whole word stay marks: "(Dr.", "555-1234567.".
    const Transducer marks = star(weighted(token(name(anyOf(punctuationBytes()))), 1.0f));
    const Transducer word = unionOf({inputFirst(concat({marks, unionOf(wholeWords), marks})), wholeRuns(unionOf(pieces))});

    const Transducer number = concat({optional(cross("-", "minus")), numberWords()});
    const std::vector<Transducer> spokenParts = {
        verbalizeName(),
        concat({erase(" tokens {  cardinal { integer: \""), number, erase("\"  }  } ")}),
        concat({erase(" tokens {  digits { value: \""), spellDigits(), erase("\"  }  } ")}),
        concat({erase(" tokens {  date { year: \""), rewrites(bareYears()), erase("\"  }  } ")}),
        classes[0].spoken, classes[1].spoken, classes[2].spoken, classes[3].spoken,
        classes[4].spoken, classes[5].spoken, classes[6].spoken, classes[7].spoken, classes[8].spoken,
        classes[9].spoken,
        concat({erase(" tokens {  whitelist { value: \""), whitelistSpoken(tn::en::whitelist::entries()), erase("\"  }  } ")}),
        spokenTelephone(),
        serial.spoken,
        appendixSection.spoken,
    };
    return {sentence(word), optimize(unionOf(spokenParts)), identity(),
            optimize(unionOf(std::move(readings))), spokenParts};
}

}  // namespace verbalith::grammars
