// The forms LuxTtsEnglishNormalizer reads before its number passes: telephone numbers, clock
// times, money in any of its signs, degrees, units, ranges and signs; and the day and month
// abbreviations that stand for words.
#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <map>
#include <optional>

#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "kestrune/tts/shared/english_number_ranges.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/sentence_context.hpp"
#include "verbalith/tn/en/time.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;
using N = LuxTtsEnglishNormalizer;
using Groups = MatchGroups;
using kestrune::parseStrictInteger;

// Every match rewritten by `transform` of its groups, a space on each side of a replacement.
std::string rewrite(const Regex& regex, std::string_view text,
                    const std::function<std::optional<std::string>(const Groups&)>& transform) {
    return rewritingMatches(regex, text, [&](const Groups& groups) -> std::optional<std::string> {
        auto replacement = transform(groups);
        if (replacement) return " " + *replacement + " ";
        return replacement;
    });
}

std::string digitByDigit(std::string_view digits) {
    static constexpr std::array<std::string_view, 10> names = {"oh",   "one", "two",   "three", "four",
                                                               "five", "six", "seven", "eight", "nine"};
    std::string out;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') continue;
        if (!out.empty()) out += ' ';
        out += names[static_cast<std::size_t>(digit - '0')];
    }
    return out;
}

std::string withoutCommas(std::string_view text) {
    std::string out(text);
    std::erase(out, ',');
    return out;
}

// 1,250 -> 1250 when the commas group thousands; none for another use of the comma.
std::optional<std::string> groupedDigits(std::string_view text) {
    if (text.find(',') == std::string_view::npos) return std::string(text);
    static const Regex grouping("^[0-9]{1,3}(,[0-9]{3})+$");
    if (!grouping.firstMatch(text, 0, text.size())) return std::nullopt;
    return withoutCommas(text);
}

struct Currency {
    std::string_view sign, singular, plural, subunit, subunits;
};

constexpr std::array<Currency, 6> currencies = {{
    {"$", "dollar", "dollars", "cent", "cents"},
    {"£", "pound", "pounds", "penny", "pence"},
    {"€", "euro", "euros", "cent", "cents"},
    {"¥", "yen", "yen", "", ""},
    {"₹", "rupee", "rupees", "paisa", "paise"},
    {"¢", "cent", "cents", "", ""},
}};

const Currency* currency(std::string_view sign) {
    for (const Currency& candidate : currencies)
        if (candidate.sign == sign) return &candidate;
    return nullptr;
}

// An amount in words with its unit: "two dollars, fifty cents"; none for an amount this reader
// does not take (a third decimal place, a grouping that is no thousands grouping).
std::optional<std::string> moneyWords(std::string_view amount, std::string_view scale, const Currency& unit) {
    const auto dot = amount.find('.');
    const auto whole = groupedDigits(amount.substr(0, dot));
    if (!whole) return std::nullopt;
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : amount.substr(dot + 1);
    if (!scale.empty()) {
        // $3.5 million: the amount as a number, the scale, then the unit.
        std::string number = whole->empty() ? "zero" : N::numberWords(*whole);
        if (!fraction.empty()) number += " point " + digitByDigit(fraction);
        return number + " " + std::string(scale) + " " + std::string(unit.plural);
    }
    if (fraction.size() > 2 || (unit.subunit.empty() && !fraction.empty())) return std::nullopt;
    const int64_t units = whole->empty() ? 0 : parseStrictInteger(*whole).value_or(-1);
    if (units < 0) return std::nullopt;
    int64_t cents = 0;
    if (!fraction.empty()) cents = parseStrictInteger(fraction).value_or(0) * (fraction.size() == 1 ? 10 : 1);
    const std::string main = N::cardinalWords(units) + " " + std::string(units == 1 ? unit.singular : unit.plural);
    const std::string sub = N::cardinalWords(cents) + " " + std::string(cents == 1 ? unit.subunit : unit.subunits);
    if (units != 0 && cents != 0) return main + ", " + sub;
    if (cents != 0) return sub;
    return main;
}

struct Unit {
    std::string_view singular, plural;
};

// The units Verbalith's English reader knows, with the spellings it lacks; of the one-letter
// ones only m, g, L and, spaced from its number, K ("5778 K"; "4K" is a screen), and "in." only
// with its full stop ("5 in the morning").
bool speaksOfTemperature(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string_view stem : {"temperat", "kelvin", "cool", "cold", "heated", "heating", "warm", "degree", "thermal",
                                        "freez", "melt", "boil", "celsius", "fahrenheit", "\xC2\xB0"})
        if (lower.find(stem) != std::string::npos) return true;
    return false;
}

std::optional<Unit> unitWritten(std::string_view written, bool spaced) {
    static const std::map<std::string_view, Unit, std::less<>> extra = {
        {"in.", {"inch", "inches"}},     {"mL", {"milliliter", "milliliters"}}, {"kB", {"kilobyte", "kilobytes"}},
        {"Mbps", {"megabit per second", "megabits per second"}}, {"Gbps", {"gigabit per second", "gigabits per second"}},
        {"kW", {"kilowatt", "kilowatts"}}, {"kWh", {"kilowatt hour", "kilowatt hours"}},
        {"ms", {"millisecond", "milliseconds"}}, {"m/s", {"meter per second", "meters per second"}}};
    if (const auto found = extra.find(written); found != extra.end()) return found->second;
    if (written == "K" && !spaced) return std::nullopt;
    // A lower-case l set apart from its number is liters, as Verbalith reads it (0.5 l of water);
    // glued to it (5l) it may be a name's letter.
    const bool spacedLiters = written == "l" && spaced;
    if (written == "in" ||
        (written.size() == 1 && !spacedLiters && written != "m" && written != "g" && written != "L" && written != "K"))
        return std::nullopt;
    const auto& units = verbalith::tn::en::measure::UNITS();
    if (const auto found = units.find(written); found != units.end()) return Unit{found->second.singular, found->second.plural};
    return std::nullopt;
}

// A number that is no year: "1,250.5" is "one thousand, two hundred fifty point five".
std::optional<std::string> quantityWords(std::string_view number) {
    const auto dot = number.find('.');
    const auto whole = groupedDigits(number.substr(0, dot));
    if (!whole || whole->empty()) return std::nullopt;
    std::string words = N::numberWords(*whole);
    if (dot != std::string_view::npos) words += " point " + digitByDigit(number.substr(dot + 1));
    return words;
}

bool isOne(std::string_view number) { return number == "1"; }

const std::array<std::pair<std::string_view, std::string_view>, 10>& dayNames() {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> days = {{
        {"Mon", "Monday"}, {"Tue", "Tuesday"}, {"Tues", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
        {"Thur", "Thursday"}, {"Thurs", "Thursday"}, {"Fri", "Friday"}, {"Sat", "Saturday"}, {"Sun", "Sunday"}}};
    return days;
}

const std::array<std::pair<std::string_view, std::string_view>, 13>& monthNames() {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> months = {{
        {"Jan", "January"}, {"Feb", "February"}, {"Mar", "March"}, {"Apr", "April"}, {"Jun", "June"},
        {"Jul", "July"}, {"Aug", "August"}, {"Sep", "September"}, {"Sept", "September"}, {"Oct", "October"},
        {"Nov", "November"}, {"Dec", "December"}, {"May", "May"}}};
    return months;
}

template <std::size_t Size>
std::optional<std::string_view> lookup(const std::array<std::pair<std::string_view, std::string_view>, Size>& table,
                                       std::string_view key) {
    for (const auto& [abbreviation, name] : table)
        if (abbreviation == key) return name;
    return std::nullopt;
}

std::string readSigns(std::string_view text) {
    // Signs read as words where they stand alone or in pairs (C++), not in rules of signs (===),
    // in code (&&, ==, an entity &amp;), in an arrow (=>) or in a face (=), =D) that opens a word.
    static const Regex signs(
        R"((?<![&=+<>!])(&(?![&#]|[a-z]+;)|\+\+?|(?<=[\p{L}\p{N})\]])=(?![>)(\]\[])|=(?=\s))(?![&=+])|(?<=[\p{L}\p{N}])@(?=[\p{L}\p{N}]))");
    return rewrite(signs, text, [](const Groups& g) -> std::optional<std::string> {
        if (g[0] == "&") return "and";
        if (g[0] == "+") return "plus";
        if (g[0] == "++") return "plus plus";
        if (g[0] == "=") return "equals";
        return "at";
    });
}

}  // namespace

std::string LuxTtsEnglishNormalizer::numberWords(std::string_view digits) {
    const auto value = parseStrictInteger(digits);
    if (!value) return digitByDigit(digits);
    return cardinalWords(*value);
}

std::string LuxTtsEnglishNormalizer::normalizeForms(std::string_view text) {
    // Telephone numbers, digit by digit in their groups: 555-0134, (617) 555-0123, +1 617 555 0123.
    static const Regex telephone(
        R"((?<![0-9A-Za-z.,/:-])((?:\+[0-9]{1,3}[ .-]?|1[ .-])?(?:(?:\([0-9]{3}\)[ ]?|[0-9]{3}[ .-])[0-9]{3}[ .-]|[0-9]{3}[.-])[0-9]{4})(?![0-9]|[.,:/-][0-9]))");
    // International numbers: a plus, the country code and two to five groups, the subscriber's
    // written whole in many countries (+49 30 1234567).
    static const Regex international(R"((?<![0-9A-Za-z])(\+[0-9]{1,3}(?:[ .-][0-9]{1,8}){2,5})(?![0-9]|[.,:/-][0-9]))");
    const auto groupsOfDigits = [](const Groups& g) -> std::optional<std::string> {
        std::string spoken = g[1].starts_with('+') ? "plus " : "";
        std::string group;
        auto flush = [&] {
            if (group.empty()) return;
            spoken += (spoken.empty() || spoken == "plus " ? "" : ", ") + digitByDigit(group);
            group.clear();
        };
        for (const char c : g[1]) {
            if (c >= '0' && c <= '9') group += c;
            else flush();
        }
        flush();
        return spoken;
    };
    // British numbers: a trunk code of three to five digits from 0 and two groups, or one group
    // after a mobile's 07 code: 020 7946 0018, 0161 496 0000, 07700 900123.
    static const Regex british(
        R"((?<![0-9A-Za-z.,/:-])(0[0-9]{2,4} [0-9]{3,6}(?: [0-9]{3,4})?)(?![0-9]|[.,:/-][0-9]))");
    // Each pass is a search of the whole text: those whose mark the text lacks are skipped. Most
    // lines hold no digit at all, and every pass but the signs' reads one.
    std::string out(text);
    const auto holds = [&](std::initializer_list<std::string_view> marks) {
        return std::any_of(marks.begin(), marks.end(), [&](std::string_view mark) { return out.find(mark) != std::string::npos; });
    };
    const auto holdsDigit = [&] { return out.find_first_of("0123456789") != std::string::npos; };
    if (!holdsDigit()) return holds({"&", "+", "=", "@"}) ? readSigns(out) : out;
    if (holds({"+"})) out = rewrite(international, out, groupsOfDigits);
    out = rewrite(telephone, out, groupsOfDigits);
    if (holds({" 0", "(0"}) || out.starts_with('0')) out = rewrite(british, out, groupsOfDigits);
    // A range between two numbers or times, once the telephone numbers are read: 9–5 is "nine to
    // five", 9:00-17:00 "nine o'clock to seventeen hundred".
    out = EnglishNumberRanges::spell(out, true);
    // Clock times: 9:05 is "nine oh five", 11:00 "eleven o'clock". Three parts are a duration
    // ("2:01:09" a marathon's time) as Verbalith reads them; before a day half or a time zone
    // (10:27:39 CST, 08:30:15 +0200, as date and mail headers write it) the seconds of a time.
    static const Regex clock(R"((?<![0-9:.,])([01]?[0-9]|2[0-3]):([0-5][0-9])(?::([0-5][0-9]))?(?![0-9]|[:.,][0-9])(\s*[AaPp]\.?[Mm]\.?(?![A-Za-z]))?)");
    const auto zoneAfter = [](std::string_view rest) {
        std::size_t k = 0;
        while (k < rest.size() && rest[k] == ' ') ++k;
        // An offset (+0200, -0500) or a zone's capitals, in brackets too ((UTC+0800)).
        if (k > 0 && k + 4 < rest.size() && (rest[k] == '+' || rest[k] == '-') &&
            std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(k) + 1, rest.begin() + static_cast<std::ptrdiff_t>(k) + 5,
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
        if (k > 0 && k < rest.size() && rest[k] == '(') ++k;
        std::size_t capitals = 0;
        while (k + capitals < rest.size() && rest[k + capitals] >= 'A' && rest[k + capitals] <= 'Z') ++capitals;
        const std::size_t end = k + capitals;
        return k > 0 && capitals >= 2 && capitals <= 5 &&
               (end == rest.size() || !std::isalnum(static_cast<unsigned char>(rest[end])));
    };
    if (holds({":"})) out = rewrite(clock, out, [&](const Groups& g) -> std::optional<std::string> {
        const bool meridiem = !g[4].empty();
        const std::string_view all = out;
        const std::string_view rest = all.substr(static_cast<std::size_t>(g[0].data() - all.data()) + g[0].size());
        if (!g[3].empty() && !meridiem && !zoneAfter(rest))
            return verbalith::tn::en::time::spell_colon_time(std::string(g[1]) + ":" + std::string(g[2]) + ":" + std::string(g[3]), false);
        const int64_t hour = parseStrictInteger(g[1]).value_or(0);
        const int64_t minutes = parseStrictInteger(g[2]).value_or(0);
        std::string spoken = cardinalWords(hour);
        if (minutes == 0 && hour >= 13) spoken += " hundred";
        else if (minutes == 0 && !meridiem && g[3].empty()) spoken += " o'clock";
        else if (minutes > 0 && minutes < 10) spoken += " oh " + cardinalWords(minutes);
        else if (minutes >= 10) spoken += " " + cardinalWords(minutes);
        if (!g[3].empty()) {
            const int64_t seconds = parseStrictInteger(g[3]).value_or(0);
            spoken += " and " + cardinalWords(seconds) + (seconds == 1 ? " second" : " seconds");
        }
        if (meridiem) {
            const bool afternoon = g[4].find_first_of("Pp") != std::string_view::npos;
            spoken += afternoon ? " p.m." : " a.m.";
        }
        return spoken;
    });

    // Money: a sign before the amount, a scale word or letters after it ($3.5 million, £1.2m,
    // €4bn), or the sign after
    // the amount (15 €). A comma after the amount is the sentence's ($100,000, then).
    static const Regex signBefore(
        R"((?<![0-9])([$£€¥₹])[ ]?([0-9](?:[0-9,]*[0-9])?(?:\.[0-9]+)?|\.[0-9]+)(?:[ ]?(thousand|million|billion|trillion|bn|mn|[kKMBm])\b)?(?![0-9]))");
    if (holds({"$", "£", "€", "¥", "₹"})) out = rewrite(signBefore, out, [](const Groups& g) -> std::optional<std::string> {
        const Currency* unit = currency(g[1]);
        std::string_view scale = g[3];
        if (scale == "k" || scale == "K") scale = "thousand";
        else if (scale == "M" || scale == "m" || scale == "mn") scale = "million";
        else if (scale == "B" || scale == "bn") scale = "billion";
        return moneyWords(g[2], scale, *unit);
    });
    static const Regex signAfter(R"((?<![0-9.,])([0-9][0-9,]*(?:\.[0-9]{1,2})?)[ ]?([€¢]))");
    if (holds({"€", "¢"})) out = rewrite(signAfter, out, [](const Groups& g) -> std::optional<std::string> {
        return moneyWords(g[1], {}, *currency(g[2]));
    });

    // Degrees, with the scale when it is written: 97°F, 100 °C, 90°.
    static const Regex degrees(R"((?<![0-9.,])(-|−)?([0-9][0-9,]*(?:\.[0-9]+)?)[ ]?°[ ]?([CF](?![A-Za-z]))?)");
    if (holds({"°"})) out = rewrite(degrees, out, [](const Groups& g) -> std::optional<std::string> {
        const auto number = quantityWords(g[2]);
        if (!number) return std::nullopt;
        std::string spoken = (g[1].empty() ? "" : "minus ") + *number + (isOne(g[2]) ? " degree" : " degrees");
        if (g[3] == "C") spoken += " Celsius";
        if (g[3] == "F") spoken += " Fahrenheit";
        return spoken;
    });

    static const Regex percent(R"((?<![0-9.,])([0-9][0-9,]*(?:\.[0-9]+)?)[ ]?%)");
    if (holds({"%"})) out = rewrite(percent, out, [](const Groups& g) -> std::optional<std::string> {
        const auto number = quantityWords(g[1]);
        if (!number) return std::nullopt;
        return *number + " percent";
    });

    // A date written year first: 2024-05-17 is "May seventeenth, twenty twenty-four".
    static const Regex isoDate(R"((?<![0-9.,:/-])([12][0-9]{3})-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])(?![0-9]|[-:/][0-9]))");
    if (holds({"-"})) out = rewrite(isoDate, out, [](const Groups& g) -> std::optional<std::string> {
        static constexpr std::array<std::string_view, 12> months = {"January", "February", "March",     "April",
                                                                    "May",     "June",     "July",      "August",
                                                                    "September", "October", "November", "December"};
        const auto month = static_cast<std::size_t>(parseStrictInteger(g[2]).value_or(1) - 1);
        return std::string(months[month]) + " " + ordinalize(cardinalWords(parseStrictInteger(g[3]).value_or(1))) + ", " +
               std::string(g[1]);
    });

    // A minus sign before a number, not a hyphen inside a word.
    static const Regex negative(R"((?<![\p{L}\p{N}.,-])(-|−)(?=[0-9]))");
    if (holds({"-", "−"})) out = rewrite(negative, out, [](const Groups&) -> std::optional<std::string> { return "minus"; });

    // Signs read as words.
    static const Regex numberSign(R"(#(?=[0-9]))");
    if (holds({"#"})) out = rewrite(numberSign, out, [](const Groups&) -> std::optional<std::string> { return "number"; });
    if (holds({"&", "+", "=", "@"})) out = readSigns(out);
    static const Regex thousands(R"((?<![0-9.,])([0-9]{1,3}(?:,[0-9]{3})+)(?:\.([0-9]+))?(?![0-9]|,[0-9]))");
    if (!holds({","})) return out;
    return rewrite(thousands, out, [](const Groups& g) -> std::optional<std::string> {
        std::string words = numberWords(withoutCommas(g[1]));
        if (!g[2].empty()) words += " point " + digitByDigit(g[2]);
        return words;
    });
}

std::string LuxTtsEnglishNormalizer::spellUnits(std::string_view text) {
    // Units after a number: 5 km, 2.5 kg, 10MB, 9.8 m/s (its power said before), not after a
    // fraction's slash (1/2 oz is a half) nor after a currency sign (£1.2m is money).
    // A period after the unit stays only where it ends the sentence.
    // Ohms and the micro units with their Greek letters (220 Ω, 4.7 kΩ, 10 µF).
    static const Regex unit(
        R"((?<![0-9.,/A-Za-z\p{Sc}])([0-9][0-9,]*(?:\.[0-9]+)?)([ ]?)(km/h|m/s|[kM]?Ω|[µμ][A-Za-z]|[A-Za-z]{1,4})(\.)?(?![A-Za-z0-9µμΩ])(?=(\s*$|\s+\p{Lu})?))");
    if (text.find_first_of("0123456789") == std::string_view::npos) return std::string(text);
    // Feet and inches by their marks, as Verbalith reads them: 5'11" is a height, 8' only beside
    // a word of size or "by" (10' by 12', 9' high), not a quote's end.
    std::string marked;
    const auto markAfterDigit = [](std::string_view in) {
        for (std::size_t at = in.find('\''); at != std::string_view::npos; at = in.find('\'', at + 1))
            if (at > 0 && in[at - 1] >= '0' && in[at - 1] <= '9') return true;
        return false;
    };
    if (markAfterDigit(text)) {
        static const Regex height(R"re((?<![0-9.,A-Za-z])([0-9]{1,2})'(?:([0-9]{1,2})")?(?=([ ]+(?:tall|long|wide|high|deep|by|x)(?![A-Za-z]))?))re");
        const std::string_view all = text;
        const auto afterBy = [&](std::size_t at) {
            const std::string_view before = all.substr(0, at);
            return before.ends_with("by ") && (before.size() == 3 || !std::isalpha(static_cast<unsigned char>(before[before.size() - 4])));
        };
        marked = rewrite(height, text, [&](const Groups& g) -> std::optional<std::string> {
            if (g[2].empty() && g[3].data() == nullptr && !afterBy(static_cast<std::size_t>(g[0].data() - all.data())))
                return std::nullopt;
            std::string spoken = numberWords(g[1]) + (isOne(g[1]) ? " foot" : " feet");
            if (!g[2].empty()) spoken += " " + numberWords(g[2]) + (isOne(g[2]) ? " inch" : " inches");
            return spoken;
        });
        text = marked;
    }
    const std::string_view all = text;
    return rewrite(unit, text, [&](const Groups& g) -> std::optional<std::string> {
        const std::string written = std::string(g[3]) + (g[4].empty() || g[3] != "in" ? "" : ".");
        // A size in brackets of its own is in kilobytes ("(141 K)", as file dialogs write it).
        const std::size_t at = static_cast<std::size_t>(g[0].data() - all.data());
        if (written == "K" && at > 0 && all[at - 1] == '(' && all.substr(at + g[0].size(), 1) == ")") return std::nullopt;
        // Kelvin only where the sentence speaks of heat (cooled to 77 K); else a 10 K run, 50 K
        // raised, a 10 K resistor keep the letter, as Verbalith keeps it.
        if (written == "K" && !speaksOfTemperature(all)) return std::nullopt;
        const auto candidate = unitWritten(written, !g[2].empty());
        if (!candidate) return std::nullopt;
        const auto number = quantityWords(g[1]);
        if (!number) return std::nullopt;
        const bool endsSentence = !g[4].empty() && g[5].data() != nullptr;
        return *number + " " + std::string(isOne(g[1]) ? candidate->singular : candidate->plural) + (endsSentence ? "." : "");
    });
}

std::string LuxTtsEnglishNormalizer::expandCalendarAbbreviations(std::string_view text) {
    // A range of two days or two months: Mon–Fri, Jan–Mar.
    static const Regex dayRange(R"(\b([A-Z][a-z]{2,4})\.?[ ]?[–—-][ ]?([A-Z][a-z]{2,4})\b\.?)");
    // Each search is a pass over the whole text: one whose mark the text lacks (a dash, a digit,
    // a day's first letters) is skipped.
    const auto holdsDash = [](std::string_view in) {
        return in.find('-') != std::string_view::npos || in.find("–") != std::string_view::npos ||
               in.find("—") != std::string_view::npos;
    };
    std::string out(text);
    if (holdsDash(out)) out = rewrite(dayRange, out, [](const Groups& g) -> std::optional<std::string> {
        auto from = lookup(dayNames(), g[1]);
        auto to = lookup(dayNames(), g[2]);
        if (!from || !to) {
            from = lookup(monthNames(), g[1]);
            to = lookup(monthNames(), g[2]);
        }
        if (!from || !to) return std::nullopt;
        return std::string(*from) + " to " + std::string(*to);
    });
    // A month before a day's number: Jan 5, Sept. 21.
    static const Regex month(R"(\b([A-Z][a-z]{2,3})(\.)?[ ](?=[0-9]))");
    if (out.find_first_of("0123456789") != std::string::npos) out = rewrite(month, out, [](const Groups& g) -> std::optional<std::string> {
        if (g[1] == "May") return std::nullopt;
        const auto name = lookup(monthNames(), g[1]);
        if (!name) return std::nullopt;
        return std::string(*name);
    });
    // A day: those no word spells (Mon, Tue, Thu, Fri) with or without a period; Wed, Sat and Sun
    // with one, before a word in lower case, a number, a comma or a month.
    static const Regex day(
        R"(\b([A-Z][a-z]{2,4})(\.)?(?![A-Za-z])(?=([ ]*[,;]|[ ]+[a-z0-9]|[ ]+(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec))?))");
    const bool namesDay = std::any_of(dayNames().begin(), dayNames().end(), [&](const auto& entry) {
        return out.find(entry.first.substr(0, 3)) != std::string::npos;
    });
    if (namesDay) out = rewrite(day, out, [](const Groups& g) -> std::optional<std::string> {
        const auto name = lookup(dayNames(), g[1]);
        if (!name) return std::nullopt;
        const bool wordOfItsOwn = g[1] == "Wed" || g[1] == "Sat" || g[1] == "Sun";
        if (wordOfItsOwn && (g[2].empty() || g[3].empty())) return std::nullopt;
        return std::string(*name);
    });
    // Wed., Sat. and Sun. ending a sentence after no "the" (open Sat. Closed Sun.; not in the
    // Sun.): the day, its full stop kept.
    static const Regex dayEndingSentence(R"((?<![Tt]he )\b(Wed|Sat|Sun)\.(?=\s*$|\s+\p{Lu}))");
    if (out.find("Wed.") == std::string::npos && out.find("Sat.") == std::string::npos && out.find("Sun.") == std::string::npos)
        return out;
    return rewrite(dayEndingSentence, out, [](const Groups& g) -> std::optional<std::string> {
        return std::string(*lookup(dayNames(), g[1])) + ".";
    });
}

}  // namespace kestrune::tts
