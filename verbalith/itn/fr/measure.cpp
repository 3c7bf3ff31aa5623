#include "verbalith/itn/fr/measure.hpp"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/decimal.hpp"
#include "verbalith/itn/fr/money.hpp"

namespace verbalith::itn::fr::measure {

namespace {

using Unit = std::pair<std::string_view, std::string_view>;

// At most one of these can end a span.
constexpr Unit perUnitEndings[] = {
    {" par kilom\xC3\xA8tre carr\xC3\xA9", "/km\xC2\xB2"}, {" par m\xC3\xA8tre carr\xC3\xA9", "/m\xC2\xB2"},
    {" par m\xC3\xA8tre cube", "/m\xC2\xB3"},              {" par kilom\xC3\xA8tre", "/km"},
    {" par m\xC3\xA8tre", "/m"},                           {" par seconde", "/s"},
    {" par heure", "/h"},                                  {" par minute", "/min"},
    {" par litre", "/l"},
};

// Each unit also without its accents, as the written-to-spoken side says it
// ("cinq millimetres", "vingt et un degres celsius").
constexpr Unit speedEndings[] = {
    {" kilom\xC3\xA8tres par heure", "km/h"}, {" kilom\xC3\xA8tre par heure", "km/h"},
    {" kilom\xC3\xA8tres heure", "km/h"},     {" kilom\xC3\xA8tre heure", "km/h"},
    {" m\xC3\xA8tres par seconde", "m/s"},    {" m\xC3\xA8tre par seconde", "m/s"},
    {" kilometres par heure", "km/h"},        {" kilometre par heure", "km/h"},
    {" metres par seconde", "m/s"},           {" metre par seconde", "m/s"},
};

constexpr Unit areaAndVolumeEndings[] = {
    {" kilom\xC3\xA8tres carr\xC3\xA9s", "km\xC2\xB2"},  {" kilom\xC3\xA8tre carr\xC3\xA9", "km\xC2\xB2"},
    {" m\xC3\xA8tres carr\xC3\xA9s", "m\xC2\xB2"},       {" m\xC3\xA8tre carr\xC3\xA9", "m\xC2\xB2"},
    {" centim\xC3\xA8tres carr\xC3\xA9s", "cm\xC2\xB2"}, {" centim\xC3\xA8tre carr\xC3\xA9", "cm\xC2\xB2"},
    {" m\xC3\xA8tres cubes", "m\xC2\xB3"},               {" m\xC3\xA8tre cube", "m\xC2\xB3"},
    {" centim\xC3\xA8tres cubes", "cm\xC2\xB3"},         {" centim\xC3\xA8tre cube", "cm\xC2\xB3"},
};

constexpr Unit units[] = {
    {" kilom\xC3\xA8tres", "km"},   {" kilom\xC3\xA8tre", "km"},   {" m\xC3\xA8tres", "m"},
    {" m\xC3\xA8tre", "m"},         {" centim\xC3\xA8tres", "cm"}, {" centim\xC3\xA8tre", "cm"},
    {" millim\xC3\xA8tres", "mm"},  {" millim\xC3\xA8tre", "mm"},  {" microm\xC3\xA8tres", "\xC2\xB5m"},
    {" microm\xC3\xA8tre", "\xC2\xB5m"}, {" kilogrammes", "kg"},   {" kilogramme", "kg"},
    {" grammes", "g"},              {" gramme", "g"},              {" tonnes", "t"},
    {" tonne", "t"},                {" litres", "l"},              {" litre", "l"},
    {" millilitres", "ml"},         {" millilitre", "ml"},         {" heures", "h"},
    {" heure", "h"},                {" minutes", "min"},           {" minute", "min"},
    {" secondes", "s"},             {" seconde", "s"},             {" degr\xC3\xA9s celsius", "\xC2\xB0" "C"},
    {" degr\xC3\xA9 celsius", "\xC2\xB0" "C"}, {" degr\xC3\xA9s", "\xC2\xB0"}, {" degr\xC3\xA9", "\xC2\xB0"},
    {" gigaoctets", "Go"},          {" gigaoctet", "Go"},          {" m\xC3\xA9gaoctets", "Mo"},
    {" m\xC3\xA9gaoctet", "Mo"},    {" kilooctets", "Ko"},         {" kilooctet", "Ko"},
    {" kilowatts", "kW"},           {" kilowatt", "kW"},           {" watts", "W"},
    {" watt", "W"},                 {" pourcent", "%"}, {" pour cent", "%"},
    {" kilometres", "km"},          {" kilometre", "km"},          {" metres", "m"},
    {" metre", "m"},                {" centimetres", "cm"},        {" centimetre", "cm"},
    {" millimetres", "mm"},         {" millimetre", "mm"},         {" micrometres", "\xC2\xB5m"},
    {" micrometre", "\xC2\xB5m"},  {" degres celsius", "\xC2\xB0" "C"}, {" degre celsius", "\xC2\xB0" "C"},
    {" degres fahrenheit", "\xC2\xB0" "F"}, {" degre fahrenheit", "\xC2\xB0" "F"}, {" megaoctets", "Mo"},
    {" megaoctet", "Mo"},           {" milligrammes", "mg"},       {" milligramme", "mg"},
    {" kilohertz", "kHz"},          {" megahertz", "MHz"},         {" gigahertz", "GHz"},
    {" hertz", "Hz"},
};

template <std::size_t N>
const Unit* endingOf(std::string_view text, const Unit (&table)[N]) {
    for (const Unit& unit : table) {
        if (text.ends_with(unit.first)) return &unit;
    }
    return nullptr;
}

// The last words of every form above, sorted: most windows end in none of them, and
// are let go before the tables are searched.
const std::vector<std::string_view>& lastWords() {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> out = {"demi", "demie"};
        for (const std::span<const Unit> table : {std::span<const Unit>(perUnitEndings), std::span<const Unit>(speedEndings),
                                                  std::span<const Unit>(areaAndVolumeEndings), std::span<const Unit>(units)}) {
            for (const Unit& unit : table) out.push_back(unit.first.substr(unit.first.rfind(' ') + 1));
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }();
    return words;
}

std::optional<std::string> valueBefore(std::string_view text, const Unit& unit) {
    return parse_number_value(trim(text.substr(0, text.size() - unit.first.size())));
}

}  // namespace

bool is_unit_word(std::string_view lowered) {
    for (const Unit& unit : units) {
        if (unit.first.size() == lowered.size() + 1 && unit.first.ends_with(lowered)) return true;
    }
    return false;
}

std::optional<std::string> parse_number_value(std::string_view text) {
    if (text == "z\xC3\xA9ro" || text == "zero") return std::string("0");
    if (text.empty()) return std::nullopt;
    if (text.find("virgule") != std::string_view::npos) return decimal::parse(text);
    return money::parse_money_number(text);
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    std::string_view text = trim(lowered);
    const std::size_t space = text.rfind(' ');
    if (space == std::string_view::npos || !std::binary_search(lastWords().begin(), lastWords().end(), text.substr(space + 1))) {
        return std::nullopt;
    }
    // A per-unit or speed ending whose value does not read hands the span on.
    for (const Unit* unit : {endingOf(text, perUnitEndings), endingOf(text, speedEndings)}) {
        if (!unit) continue;
        if (const std::optional<std::string> value = valueBefore(text, *unit)) return *value + " " + std::string(unit->second);
    }
    std::string_view sign;
    if (text.size() >= 6 && text.starts_with("moins ")) {
        text.remove_prefix(6);
        sign = "-";
    }
    // "un litre et demi" is one and a half litres, as Spanish writes it: "1 1/2 l".
    std::string_view half;
    for (const std::string_view ending : {std::string_view(" et demi"), std::string_view(" et demie")}) {
        if (text.ends_with(ending)) {
            text.remove_suffix(ending.size());
            half = " 1/2";
            break;
        }
    }
    const Unit* unit = endingOf(text, areaAndVolumeEndings);
    if (!unit) unit = endingOf(text, units);
    if (!unit) return std::nullopt;
    const std::optional<std::string> value = valueBefore(text, *unit);
    if (!value) return std::nullopt;
    return std::string(sign) + *value + std::string(half) + " " + std::string(unit->second);
}

}  // namespace verbalith::itn::fr::measure
