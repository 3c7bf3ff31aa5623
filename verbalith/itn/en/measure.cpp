#include "verbalith/itn/en/measure.hpp"

#include <cctype>
#include <unordered_map>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/decimal.hpp"
#include "verbalith/itn/en/fraction.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/spoken_text.hpp"

namespace verbalith::itn::en::measure {

namespace {

constexpr UnitMapping units[] = {
    {" kilo watt hours", "kWh"},  {" giga watt hours", "gWh"},       {" mega watt hours", "MWh"},
    {" watt hours", "Wh"},        {" kilograms force", "kgf"},       {" astronomical units", "au"},
    {" miles per hour", "mph"},   {" kilometers per hour", "km/h"},  {" square kilometers", "km\u00B2"},
    {" square kilometer", "km\u00B2"}, {" square meters", "m\u00B2"}, {" square meter", "m\u00B2"},
    {" square feet", "sq ft"},    {" square foot", "sq ft"},         {" square miles", "sq mi"},
    {" square mile", "sq mi"},    {" cubic meters", "m\u00B3"},      {" cubic meter", "m\u00B3"},
    {" cubic deci meters", "dm\u00B3"}, {" cubic decimeters", "dm\u00B3"}, {" peta bytes", "PB"},
    {" petabytes", "PB"},         {" giga bytes", "GB"},             {" gigabytes", "GB"},
    {" mega bytes", "MB"},        {" megabytes", "MB"},              {" kilo bytes", "KB"},
    {" kilobytes", "KB"},         {" kilobits", "kb"},               {" bytes", "b"},
    {" megawatts", "MW"},         {" megawatt", "MW"},               {" kilowatts", "kW"},
    {" kilowatt", "kW"},          {" gigawatts", "GW"},              {" watts", "W"},
    {" watt", "W"},               {" horsepower", "hp"},             {" gigabits per second", "gbps"},
    {" gigabit per second", "gbps"}, {" megabits per second", "mbps"}, {" megabit per second", "mbps"},
    {" degrees celsius", "\u00B0" "C"}, {" degree celsius", "\u00B0" "C"}, {" degrees fahrenheit", "\u00B0" "F"},
    {" degree fahrenheit", "\u00B0" "F"}, {" kelvin", "K"},          {" megahertz", "MHz"},
    {" kilohertz", "kHz"},        {" gigahertz", "GHz"}, {" hertz", "Hz"},                  {" milli volt", "mV"},
    {" millivolts", "mV"},        {" millivolt", "mV"}, {" kilovolts", "kV"}, {" kilovolt", "kV"}, {" volts", "V"},                   {" volt", "V"},
    {" mega siemens", "ms"},      {" micrometers", "\u03BCm"},       {" micrometer", "\u03BCm"},
    {" nanometers", "nm"},        {" nanometer", "nm"},              {" millimeters", "mm"},
    {" millimeter", "mm"},        {" centimeters", "cm"},            {" centimeter", "cm"},
    {" kilometers", "km"},        {" kilometer", "km"},              {" meters", "m"},
    {" meter", "m"},              {" feet", "ft"},                   {" foot", "ft"},
    {" miles", "mi"},             {" mile", "mi"},                   {" ounces", "oz"},
    {" ounce", "oz"},             {" kilograms", "kg"},              {" kilogram", "kg"},
    {" grams", "g"},              {" gram", "g"},                    {" kilo liters", "kl"},
    {" milliliters", "ml"},       {" milliliter", "ml"},             {" liters", "l"},
    {" liter", "l"},              {" c c", "cc"},                    {" hectares", "ha"},
    {" hectare", "ha"},           {" hours", "h"},                   {" hour", "h"},
    {" lumens", "lm"},            {" lumen", "lm"},                  {" percent", "%"},
    {" terabytes", "TB"},         {" terabyte", "TB"},               {" gigabyte", "GB"},
    {" megabyte", "MB"},          {" kilobyte", "KB"},               {" milliwatts", "mW"},
    {" milliwatt", "mW"},         {" milliamps", "mA"},              {" milliamp", "mA"},
    {" microamps", "\u00B5A"},   {" microamp", "\u00B5A"},           {" amps", "A"},
    {" amp", "A"},                {" kilohms", "k\u03A9"},           {" kilohm", "k\u03A9"},
    {" megohms", "M\u03A9"},      {" megohm", "M\u03A9"},            {" ohms", "\u03A9"},
    {" ohm", "\u03A9"},           {" picofarads", "pF"},             {" picofarad", "pF"},
    {" nanofarads", "nF"},        {" nanofarad", "nF"},              {" microfarads", "\u00B5F"},
    {" microfarad", "\u00B5F"},   {" millihenries", "mH"},           {" millihenry", "mH"},
    {" microhenries", "\u00B5H"}, {" microhenry", "\u00B5H"},        {" henries", "H"},
    {" hectopascals", "hPa"},          {" hectopascal", "hPa"},
    {" millibars", "mbar"},       {" millibar", "mbar"},
};

constexpr UnitMapping singleWords[] = {
    {"kilometer", "km"},   {"kilometers", "km"},   {"centimeter", "cm"},  {"centimeters", "cm"},
    {"decimeter", "dm"},   {"decimeters", "dm"},   {"deci meter", "dm"},  {"deci meters", "dm"},
    {"millimeter", "mm"},  {"millimeters", "mm"},  {"micrometer", "\u03BCm"}, {"micrometers", "\u03BCm"},
    {"nanometer", "nm"},   {"nanometers", "nm"},   {"milliliter", "ml"},  {"milliliters", "ml"},
    {"kilogram", "kg"},    {"kilograms", "kg"},    {"hectare", "ha"},     {"hectares", "ha"},
    {"foot", "ft"},        {"feet", "ft"},         {"mile", "mi"},        {"miles", "mi"},
    {"hour", "h"},         {"hours", "h"},         {"gram", "g"},         {"grams", "g"},
    {"meter", "m"},        {"meters", "m"},        {"liter", "l"},        {"liters", "l"},
    {"litre", "l"},        {"litres", "l"},        {"second", "s"},       {"seconds", "s"},
    {"minute", "min"},     {"minutes", "min"},
};

// The units by the last word they are said with, in the table's order.
const std::unordered_map<std::string_view, std::vector<const UnitMapping*>>& unitsByLastWord() {
    static const auto index = [] {
        std::unordered_map<std::string_view, std::vector<const UnitMapping*>> out;
        for (const UnitMapping& unit : units) {
            const std::string_view spoken = unit.first;
            out[spoken.substr(spoken.rfind(' ') + 1)].push_back(&unit);
        }
        return out;
    }();
    return index;
}

// A decimal when it has "point", else a cardinal in decimal digits.
std::optional<std::string> readNumber(std::string_view text) {
    text = trim(text);
    if (text.find(" point ") != std::string_view::npos || startsWith(text, "point ")) return decimal::parse(text);
    if (std::optional<std::string> mixed = fraction::parse_mixed(text)) return mixed;
    // Numbers said one after another ("thirty one forty five") are no quantity: never their
    // sum; "one twenty five meters" is 125 m, as "one twenty five dollars" is $125.
    if (!spoken_numbers::is_well_formed(text)) {
        const std::optional<std::int64_t> hundreds = spoken_numbers::hundreds_said_in_pairs(text);
        if (!hundreds) return std::nullopt;
        return std::to_string(*hundreds);
    }
    const std::optional<Int128> value = cardinal::words_to_number(text);
    if (!value) return std::nullopt;
    return decimalString(*value);
}

// "<number><marker><unit>" at the marker's first occurrence, written "<number> /<unit><power>".
std::optional<std::string> perArea(std::string_view text, std::string_view marker, std::string_view power) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    const std::optional<std::string> number = readNumber(text.substr(0, at));
    const std::optional<std::string_view> unit = get_unit_symbol(text.substr(at + marker.size()));
    if (!number || !unit) return std::nullopt;
    return *number + " /" + std::string(*unit) + std::string(power);
}

}  // namespace

std::vector<UnitMapping> get_unit_mappings() {
    return {std::begin(units), std::end(units)};
}

std::optional<std::string_view> get_unit_symbol(std::string_view unit) {
    unit = trim(unit);
    for (const auto& [spoken, symbol] : units) {
        const std::string_view form = trim(spoken);
        if (unit == form) return symbol;
        std::string_view singular = form;
        while (!singular.empty() && singular.back() == 's') singular.remove_suffix(1);
        if (unit == singular) return symbol;
    }
    for (const auto& [word, symbol] : singleWords) {
        if (unit == word) return symbol;
    }
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> parse_number_and_unit(std::string_view text) {
    bool negative = false;
    if (text.size() > 5 && startsWith(text, "minus ")) {
        negative = true;
        text.remove_prefix(6);
    }
    std::string_view number;
    std::string unit;
    const auto powered = [&](std::string_view marker, const char* power) -> bool {
        const std::size_t at = text.rfind(marker);
        const std::optional<std::string_view> symbol = get_unit_symbol(text.substr(at + marker.size()));
        if (!symbol) return false;
        number = text.substr(0, at);
        if (std::string_view(power) == "\u00B2" && (*symbol == "ft" || *symbol == "mi")) {
            unit = "sq " + std::string(*symbol);
        } else {
            unit = std::string(*symbol) + power;
        }
        return true;
    };
    if (text.size() >= 15 && endsWith(text, " miles per hour")) {
        number = text.substr(0, text.size() - 15);
        unit = "mph";
    } else if (text.find(" square ") != std::string_view::npos) {
        if (!powered(" square ", "\u00B2")) return std::nullopt;
    } else if (text.find(" cubic ") != std::string_view::npos) {
        if (!powered(" cubic ", "\u00B3")) return std::nullopt;
    } else {
        bool found = false;
        // Only the units said with the span's last word can end it.
        const std::size_t space = text.rfind(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const auto bucket = unitsByLastWord().find(text.substr(space + 1));
        if (bucket == unitsByLastWord().end()) return std::nullopt;
        for (const UnitMapping* unitMapping : bucket->second) {
            const auto& [spoken, symbol] = *unitMapping;
            if (!endsWith(text, spoken)) continue;
            number = text.substr(0, text.size() - spoken.size());
            unit = std::string(symbol);
            found = true;
            break;
        }
        if (!found) return std::nullopt;
    }
    const std::optional<std::string> value = readNumber(number);
    if (!value) return std::nullopt;
    return std::make_pair((negative ? "-" : "") + *value, unit);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(trim(span));
    const std::string_view text = trim(std::string_view(lowered));
    std::optional<std::string> special;
    if (text.size() >= 15 && endsWith(text, " miles per hour")) {
        if (const auto number = readNumber(text.substr(0, text.size() - 15))) special = *number + " mph";
    } else if (text.size() >= 38 && endsWith(text, " kilograms force per square centimeter")) {
        if (const auto number = readNumber(text.substr(0, text.size() - 38))) special = *number + " kgf/cm\u00B2";
    } else if (text.find(" per square ") != std::string_view::npos) {
        special = perArea(text, " per square ", "\u00B2");
    } else if (text.find(" per cubic ") != std::string_view::npos) {
        special = perArea(text, " per cubic ", "\u00B3");
    } else if (const std::size_t per = text.find(" per "); per != std::string_view::npos) {
        const auto first = parse_number_and_unit(trim(text.substr(0, per)));
        const auto second = get_unit_symbol(text.substr(per + 5));
        if (first && second) special = first->first + " " + first->second + "/" + std::string(*second);
    }
    if (special) return special;
    const auto general = parse_number_and_unit(text);
    if (!general) return std::nullopt;
    return general->first + " " + general->second;
}

std::string write_genitives_of_hours(std::string written) {
    // Found by the apostrophe, rarer than a space.
    for (std::size_t mark = written.find('\''); mark != std::string::npos; mark = written.find('\'', mark + 1)) {
        if (mark < 3 || written[mark - 1] != 'h' || written[mark - 2] != ' ') continue;
        const std::size_t at = mark - 2;
        if (written[at - 1] < '0' || written[at - 1] > '9') continue;
        const bool singular = at + 3 < written.size() && written[at + 3] == 's';
        const std::size_t end = at + (singular ? 4 : 3);
        if (end < written.size() && std::isalnum(static_cast<unsigned char>(written[end])) != 0) continue;
        written.replace(at + 1, 1, singular ? "hour" : "hours");
    }
    return written;
}

}  // namespace verbalith::itn::en::measure
