#include "verbalith/itn/de/measure.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/de/cardinal.hpp"
#include "verbalith/itn/de/decimal.hpp"
#include "verbalith/itn/de/fraction.hpp"

namespace verbalith::itn::de::measure {

namespace {

using Unit = std::pair<std::string_view, std::string_view>;

// Longer words stand before the shorter ones they end with, so the first ending found
// is the longest unit.
constexpr Unit units[] = {
    // What the way there says for sizes, frequencies and temperatures ("4,7 GB" is "vier komma
    // sieben gigabyte"), written back with the symbols the text used.
    {"terabyte", "TB"},         {"gigabyte", "GB"},        {"megabyte", "MB"},          {"kilobyte", "KB"},
    {"gigahertz", "GHz"},       {"megahertz", "MHz"},      {"kilohertz", "kHz"},        {"grad celsius", "\xC2\xB0" "C"},
    {"grad fahrenheit", "\xC2\xB0" "F"},
    {"kilowattstunden", "kwh"}, {"kilowattstunde", "kwh"}, {"mikrometer", "\xCE\xBCm"}, {"millimeter", "mm"},
    {"zentimeter", "cm"},       {"kilometer", "km"},       {"millivolt", "mv"},         {"milliliter", "ml"},
    {"kilogramm", "kg"},        {"milligramm", "mg"},      {"meter", "m"},              {"gramm", "g"},
    {"tonnen", "t"},            {"tonne", "t"},            {"liter", "l"},              {"stunden", "h"},
    {"stunde", "h"},            {"minuten", "min"},        {"minute", "min"},           {"sekunden", "s"},
    {"sekunde", "s"},           {"hertz", "hz"},           {"volt", "v"},               {"watt", "w"},
    {"fu\xC3\x9F", "ft"},       {"fuss", "ft"},            {"prozent", "%"},
};

constexpr Unit twoWordUnits[] = {
    {"quadrat kilometer", "km\xC2\xB2"},
    {"quadrat meter", "m\xC2\xB2"},
    {"kubik zentimeter", "cm\xC2\xB3"},
    {"kubik meter", "m\xC2\xB3"},
};

// The endings of the compound form, in the order they are tested.
constexpr Unit compoundEndings[] = {
    {"kilometer pro stunde", "km/h"}, {"meter pro sekunde", "m/s"}, twoWordUnits[0],
    twoWordUnits[1],                  twoWordUnits[2],              twoWordUnits[3],
};

// The scale words a measured number is said before ("drei millionen tonnen").
constexpr Int128 leastScale = 1'000'000;
constexpr Int128 mostScale = leastScale * 1000;

// The last three bytes of every unit and compound ending, sorted: most windows end in none
// of them and are let go before the tables are searched.
const std::vector<std::string_view>& unitTails() {
    static const std::vector<std::string_view> tails = [] {
        std::vector<std::string_view> out;
        for (const auto& [spoken, symbol] : units) out.push_back(spoken.substr(spoken.size() - 3));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }();
    return tails;
}

std::string_view withoutEnding(std::string_view text, std::string_view ending) {
    return trim(text.substr(0, text.size() - ending.size()));
}

std::optional<std::string_view> perUnitSymbol(std::string_view unit) {
    for (const auto& [spoken, symbol] : twoWordUnits) {
        if (unit == spoken) return symbol;
    }
    for (const auto& [spoken, symbol] : units) {
        if (unit == spoken) return symbol;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_number_value(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (std::optional<std::string> fraction = fraction::parse(text)) return fraction;
    if (text.find("komma") != std::string_view::npos) return decimal::parse(text);
    if (const std::optional<std::string_view> scale = ending_scale(cardinal::scale_words(), text, leastScale, mostScale)) {
        if (const std::optional<Int128> n = cardinal::words_to_number(withoutEnding(text, *scale))) {
            return decimalString(*n) + " " + std::string(*scale);
        }
    }
    if (const std::optional<Int128> n = cardinal::words_to_number(text)) return decimalString(*n);
    if (text == "null") return std::string("0");
    return std::nullopt;
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    std::string_view text = trim(lowered);

    if (const std::size_t pro = text.find(" pro "); pro != std::string_view::npos) {
        const std::optional<std::string_view> symbol = perUnitSymbol(trim(text.substr(pro + 5)));
        if (symbol) {
            if (const std::optional<std::string> value = parse_number_value(trim(text.substr(0, pro)))) {
                return *value + " /" + std::string(*symbol);
            }
        }
    }

    // Every compound ending ends in a unit of the table.
    if (text.size() < 3 || !std::binary_search(unitTails().begin(), unitTails().end(), text.substr(text.size() - 3))) return std::nullopt;
    for (const auto& [ending, symbol] : compoundEndings) {
        if (!text.ends_with(ending)) continue;
        if (const std::optional<std::string> value = parse_number_value(withoutEnding(text, ending))) {
            return *value + " " + std::string(symbol);
        }
    }

    std::string_view sign;
    if (text.starts_with("minus ")) {
        text.remove_prefix(6);
        sign = "-";
    }
    for (const auto& [spoken, symbol] : units) {
        if (!text.ends_with(spoken)) continue;
        const std::optional<std::string> value = parse_number_value(withoutEnding(text, spoken));
        if (!value) return std::nullopt;
        return std::string(sign) + *value + " " + std::string(symbol);
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::de::measure
