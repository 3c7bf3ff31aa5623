#include "verbalith/tn/en/measure.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::tn::en::measure {

namespace {

struct Suffix {
    std::string_view written, phrase;
};
constexpr Suffix dimensionSuffixes[] = {
    {"m2", "square meters"},       {"m\xC2\xB2", "square meters"},       {"km2", "square kilometers"},
    {"km\xC2\xB2", "square kilometers"}, {"cm2", "square centimeters"}, {"cm\xC2\xB2", "square centimeters"},
    {"mm2", "square millimeters"}, {"mm\xC2\xB2", "square millimeters"}, {"ft2", "square feet"},
    {"m3", "cubic meters"},        {"m\xC2\xB3", "cubic meters"},        {"km3", "cubic kilometers"},
    {"km\xC2\xB3", "cubic kilometers"}};
constexpr std::string_view scaleWords[] = {"thousand", "million", "billion", "trillion"};

bool isAsciiLetters(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Non-empty ASCII digits, spoken with "and"; nothing past the word range.
std::optional<std::string> integerWords(std::string_view digits) {
    if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value) return std::nullopt;
    return number_to_words_and(*value);
}

std::optional<std::string> hyphenOrFactor(std::string_view span) {
    std::string_view number, unit;
    if (const std::size_t hyphen = span.find('-'); hyphen != std::string_view::npos) {
        number = span.substr(0, hyphen);
        unit = span.substr(hyphen + 1);
        if (unit.empty()) return std::nullopt;
    } else if (span.ends_with('x') || span.ends_with('X')) {
        number = span.substr(0, span.size() - 1);
        unit = "x";
    } else {
        return std::nullopt;
    }
    if (!isAsciiLetters(unit)) return std::nullopt;
    const std::size_t point = number.find('.');
    if (point == std::string_view::npos) return std::nullopt;
    const std::string_view fraction = number.substr(point + 1);
    if (fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
    const std::optional<std::string> integer = integerWords(remove_commas(number.substr(0, point)));
    if (!integer) return std::nullopt;
    return *integer + " point " + spell_digits(fraction) + " " + std::string(unit);
}

std::optional<std::string> withUnit(std::string_view span, std::string_view key, const UnitInfo& unit) {
    std::string_view number = trim(span.substr(0, span.size() - key.size()));
    // A comma after the number parts it from the word after it: "1963, in" is a year and
    // the preposition, "17, a girl" no amperes.
    if (number.empty() || number.ends_with(',')) return std::nullopt;
    // "1990 s" is a decade, not seconds.
    if (key == "s" && number.size() == 4 && isAsciiDigits(number) && (number[3] == '0')) return std::nullopt;
    const std::string plural(unit.plural);
    std::size_t lastSpace = std::string_view::npos;
    forEachCharacter(number, [&](std::size_t begin, std::size_t, char32_t c) {
        if (isWhiteSpace(c)) lastSpace = begin;
    });
    if (lastSpace != std::string_view::npos) {
        const std::string_view last = trim(number.substr(lastSpace));
        for (const std::string_view scale : scaleWords) {
            if (!equalsIgnoringAsciiCase(last, scale)) continue;
            if (const std::optional<std::string> words = integerWords(remove_commas(number.substr(0, lastSpace)))) {
                return *words + " " + std::string(scale) + " " + plural;
            }
        }
    }
    const bool negative = number.starts_with('-');
    if (negative) number = trim(number.substr(1));
    const std::string rest = remove_commas(number);
    if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    const std::string sign = negative ? "minus " : "";
    if (const std::size_t point = rest.find('.'); point != std::string::npos) {
        const std::string_view integer = std::string_view(rest).substr(0, point);
        const std::string fraction = spell_digits(std::string_view(rest).substr(point + 1));
        if (fraction.empty()) return std::nullopt;  // "5. km": nothing to say after "point"
        const std::optional<Int128> value = integer.empty() ? Int128(0) : parseSigned128(integer);
        if (!value || *value > INT64_MAX) return std::nullopt;
        const std::optional<std::string> words = number_to_words_and(static_cast<UInt128>(*value));
        return sign + *words + " point " + fraction + " " + plural;
    }
    const std::optional<UInt128> value = parseUnsigned128(rest);
    if (!value) return std::nullopt;
    const std::optional<std::string> words = number_to_words_and(*value);
    if (!words) return std::nullopt;  // 10^21 and more: past the word range
    return sign + *words + " " + std::string(*value == 1 ? unit.singular : unit.plural);
}

// The unit keys by their last byte, longest first (in the table's order among equals):
// every measure window asks for the keys it may end with, and most share no last byte
// with the window.
using KeysEndingIn = std::array<std::vector<std::pair<std::string_view, const UnitInfo*>>, 256>;
const KeysEndingIn& keysByLastByte() {
    static const KeysEndingIn index = [] {
        KeysEndingIn out;
        for (const auto& [key, unit] : UNITS()) {
            if (!key.empty()) out[static_cast<unsigned char>(key.back())].emplace_back(key, &unit);
        }
        for (auto& keys : out) {
            std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        }
        return out;
    }();
    return index;
}

std::optional<std::string> perUnit(std::string_view span) {
    const std::size_t slash = span.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view left = trim(span.substr(0, slash));
    const auto right = UNITS().find(trim(span.substr(slash + 1)));
    if (right == UNITS().end()) return std::nullopt;
    std::optional<std::string> spoken = left.empty() ? std::nullopt : parse(left);
    if (!spoken) spoken = integerWords(remove_commas(left));
    if (!spoken) return std::nullopt;
    return *spoken + " per " + std::string(right->second.singular);
}

}  // namespace

const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
    static const std::unordered_map<std::string_view, UnitInfo> units = {
        {"mm", {"millimeter", "millimeters"}},   {"cm", {"centimeter", "centimeters"}},
        {"m", {"meter", "meters"}},              {"km", {"kilometer", "kilometers"}},
        {"in", {"inch", "inches"}},              {"ft", {"foot", "feet"}},
        {"yd", {"yard", "yards"}},               {"mi", {"mile", "miles"}},
        {"ly", {"light year", "light years"}},   {"pc", {"parsec", "parsecs"}},
        // Astronomy's distance between the Sun and the Earth, angles on the sky (in words a
        // speaker's lexicon holds) and a year ("11 yr").
        {"AU", {"astronomical unit", "astronomical units"}}, {"arcsec", {"arc second", "arc seconds"}},
        {"arcmin", {"arc minute", "arc minutes"}}, {"yr", {"year", "years"}},
        // The rates as networks write them, with a capital.
        {"Mbps", {"megabit per second", "megabits per second"}}, {"Gbps", {"gigabit per second", "gigabits per second"}},
        {"mg", {"milligram", "milligrams"}},     {"g", {"gram", "grams"}},
        {"kg", {"kilogram", "kilograms"}},       {"lb", {"pound", "pounds"}},
        {"lbs", {"pound", "pounds"}},            {"oz", {"ounce", "ounces"}},
        {"t", {"ton", "tons"}},                  {"ml", {"milliliter", "milliliters"}},
        {"l", {"liter", "liters"}},              {"L", {"liter", "liters"}},
        {"gal", {"gallon", "gallons"}},          {"km/h", {"kilometer per hour", "kilometers per hour"}},
        {"kmh", {"kilometer per hour", "kilometers per hour"}}, {"kph", {"kilometer per hour", "kilometers per hour"}},
        {"mph", {"mile per hour", "miles per hour"}}, {"m/s", {"meter per second", "meters per second"}},
        {"mbps", {"megabit per second", "megabits per second"}}, {"gbps", {"gigabit per second", "gigabits per second"}},
        {"kbps", {"kilobit per second", "kilobits per second"}}, {"s", {"second", "seconds"}},
        {"sec", {"second", "seconds"}},          {"min", {"minute", "minutes"}},
        {"h", {"hour", "hours"}},                {"hr", {"hour", "hours"}},
        {"hrs", {"hour", "hours"}},              {"\xC2\xB0" "C", {"degree Celsius", "degrees Celsius"}},
        {"C", {"degree Celsius", "degrees Celsius"}}, {"\xC2\xB0" "F", {"degree Fahrenheit", "degrees Fahrenheit"}},
        {"F", {"degree Fahrenheit", "degrees Fahrenheit"}}, {"\xC2\xB0" "K", {"kelvin", "kelvin"}},
        // Spaced from its number, as a temperature is written ("5778 K"); "4K" is no kelvin.
        {"K", {"kelvin", "kelvin"}},
        // An angle or a temperature without its scale: "90°" is "ninety degrees".
        {"\xC2\xB0", {"degree", "degrees"}},
        {"KB", {"kilobyte", "kilobytes"}},       {"MB", {"megabyte", "megabytes"}},
        {"GB", {"gigabyte", "gigabytes"}},       {"TB", {"terabyte", "terabytes"}},
        {"sq ft", {"square foot", "square feet"}}, {"sq m", {"square meter", "square meters"}},
        {"sq km", {"square kilometer", "square kilometers"}}, {"mm\xC2\xB3", {"cubic millimeter", "cubic millimeters"}},
        {"cm\xC2\xB3", {"cubic centimeter", "cubic centimeters"}}, {"m\xC2\xB3", {"cubic meter", "cubic meters"}},
        {"km\xC2\xB3", {"cubic kilometer", "cubic kilometers"}}, {"Hz", {"hertz", "hertz"}},
        {"kHz", {"kilohertz", "kilohertz"}},     {"MHz", {"megahertz", "megahertz"}},
        {"GHz", {"gigahertz", "gigahertz"}},     {"psi", {"p s i", "p s i"}},
        {"atm", {"atmosphere", "atmospheres"}},  {"%", {"percent", "percent"}},
        {"tbsp", {"tablespoon", "tablespoons"}}, {"tbsps", {"tablespoon", "tablespoons"}},
        {"Tbsp", {"tablespoon", "tablespoons"}}, {"tsp", {"teaspoon", "teaspoons"}},
        {"tsps", {"teaspoon", "teaspoons"}},     {"doz", {"dozen", "dozen"}},
        {"pcs", {"piece", "pieces"}},            {"qt", {"quart", "quarts"}},
        {"mins", {"minute", "minutes"}},         {"secs", {"second", "seconds"}},
        // Electrical units, as circuits and appliances are rated; "F" stays Fahrenheit.
        {"V", {"volt", "volts"}},                {"mV", {"millivolt", "millivolts"}},
        {"kV", {"kilovolt", "kilovolts"}},       {"A", {"amp", "amps"}},
        {"mA", {"milliamp", "milliamps"}},       {"\xC2\xB5" "A", {"microamp", "microamps"}},
        {"\xCE\xBC" "A", {"microamp", "microamps"}}, {"W", {"watt", "watts"}},
        {"mW", {"milliwatt", "milliwatts"}},     {"kW", {"kilowatt", "kilowatts"}},
        {"MW", {"megawatt", "megawatts"}},       {"\xCE\xA9", {"ohm", "ohms"}},
        {"k\xCE\xA9", {"kilohm", "kilohms"}},   {"M\xCE\xA9", {"megohm", "megohms"}},
        {"pF", {"picofarad", "picofarads"}},     {"nF", {"nanofarad", "nanofarads"}},
        {"\xC2\xB5" "F", {"microfarad", "microfarads"}}, {"\xCE\xBC" "F", {"microfarad", "microfarads"}},
        {"uF", {"microfarad", "microfarads"}},   {"H", {"henry", "henries"}},
        {"mH", {"millihenry", "millihenries"}},  {"\xC2\xB5" "H", {"microhenry", "microhenries"}},
        {"\xCE\xBC" "H", {"microhenry", "microhenries"}}, {"hPa", {"hectopascal", "hectopascals"}},
        {"mbar", {"millibar", "millibars"}},
    };
    return units;
}

std::optional<std::string> parse_dimension(std::string_view span) {
    const std::size_t space = span.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view suffix = span.substr(space + 1);
    const Suffix* found = nullptr;
    for (const Suffix& candidate : dimensionSuffixes) {
        if (suffix == candidate.written) found = &candidate;
    }
    if (!found) return std::nullopt;
    const std::string_view size = span.substr(0, space);
    const std::size_t x = size.find_first_of("xX");
    if (x == std::string_view::npos || x == 0 || x + 1 == size.size()) return std::nullopt;
    const std::optional<std::string> a = integerWords(size.substr(0, x));
    const std::optional<std::string> b = integerWords(size.substr(x + 1));
    if (!a || !b) return std::nullopt;
    return *a + " by " + *b + " " + std::string(found->phrase);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (std::optional<std::string> out = hyphenOrFactor(trimmed)) return out;
    if (std::optional<std::string> out = parse_dimension(trimmed)) return out;
    // Every reading with a unit says a number written in digits: a span without one need not
    // be tried against the unit keys.
    if (hasAsciiDigit(trimmed)) {
        for (const auto& [key, unit] : keysByLastByte()[static_cast<unsigned char>(trimmed.back())]) {
            if (!accepts_unit_key(trimmed, key)) continue;
            if (std::optional<std::string> out = withUnit(trimmed, key, *unit)) return out;
        }
    }
    return perUnit(trimmed);
}

}  // namespace verbalith::tn::en::measure
