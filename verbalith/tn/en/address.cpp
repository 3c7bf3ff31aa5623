#include "verbalith/tn/en/address.hpp"

#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/ordinal.hpp"

namespace verbalith::tn::en::address {

const WordMap& SUFFIX() {
    static const WordMap map = {
        {"st", "Street"},   {"ave", "Avenue"}, {"blvd", "Boulevard"}, {"rd", "Road"},      {"dr", "Drive"},
        {"ln", "Lane"},     {"ct", "Court"},   {"pl", "Place"},       {"cir", "Circle"},   {"way", "Way"},
        {"pkwy", "Parkway"}, {"hwy", "Highway"}, {"expy", "Expressway"}, {"sq", "Square"}, {"trl", "Trail"},
        {"ter", "Terrace"},
    };
    return map;
}

const WordMap& DIRECTIONAL() {
    static const WordMap map = {{"N", "North"},     {"S", "South"},     {"E", "East"},      {"W", "West"},
                                {"NE", "Northeast"}, {"NW", "Northwest"}, {"SE", "Southeast"}, {"SW", "Southwest"}};
    return map;
}

const WordMap& STATE() {
    static const WordMap map = {
        {"AL", "Alabama"},        {"AK", "Alaska"},       {"AZ", "Arizona"},       {"AR", "Arkansas"},
        {"CA", "California"},     {"CO", "Colorado"},     {"CT", "Connecticut"},   {"DE", "Delaware"},
        {"FL", "Florida"},        {"GA", "Georgia"},      {"HI", "Hawaii"},        {"ID", "Idaho"},
        {"IL", "Illinois"},       {"IN", "Indiana"},      {"IA", "Iowa"},          {"KS", "Kansas"},
        {"KY", "Kentucky"},       {"LA", "Louisiana"},    {"ME", "Maine"},         {"MD", "Maryland"},
        {"MA", "Massachusetts"},  {"MI", "Michigan"},     {"MN", "Minnesota"},     {"MS", "Mississippi"},
        {"MO", "Missouri"},       {"MT", "Montana"},      {"NE", "Nebraska"},      {"NV", "Nevada"},
        {"NH", "New Hampshire"},  {"NJ", "New Jersey"},   {"NM", "New Mexico"},    {"NY", "New York"},
        {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"},          {"OK", "Oklahoma"},
        {"OR", "Oregon"},         {"PA", "Pennsylvania"}, {"RI", "Rhode Island"},  {"SC", "South Carolina"},
        {"SD", "South Dakota"},   {"TN", "Tennessee"},    {"TX", "Texas"},         {"UT", "Utah"},
        {"VT", "Vermont"},        {"VA", "Virginia"},     {"WA", "Washington"},    {"WV", "West Virginia"},
        {"WI", "Wisconsin"},      {"WY", "Wyoming"},
    };
    return map;
}

std::string read_house_number(std::uint32_t number) {
    std::string out;
    forEachWord(verbalize_year(number), [&out](std::string_view word) {
        if (!out.empty()) out += ' ';
        out += word == "oh" ? std::string_view("zero") : word;
    });
    return out;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view s = trim(span);
    if (s.empty()) return std::nullopt;
    const char last = s.back();
    if (!((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9'))) {
        return std::nullopt;
    }
    // The house number opens the span: most spans are no address, told before they are split.
    if (!(s.front() >= '0' && s.front() <= '9')) return std::nullopt;
    std::string spaced;
    for (const char c : s) {
        if (c == ',') {
            spaced += " , ";
        } else {
            spaced += c;
        }
    }
    std::vector<std::string> tokens;
    forEachWord(spaced, [&tokens](std::string_view token) { tokens.emplace_back(token); });
    if (tokens.size() < 2) return std::nullopt;
    if (!isAsciiDigits(tokens[0])) return std::nullopt;
    const std::optional<UInt128> house = parseUnsigned128(tokens[0]);
    if (!house || *house > 0xFFFFFFFFu) return std::nullopt;

    std::vector<std::string> parts = {read_house_number(static_cast<std::uint32_t>(*house))};
    std::size_t next = 1;
    if (const auto direction = DIRECTIONAL().find(tokens[1]); direction != DIRECTIONAL().end()) {
        parts.emplace_back(direction->second);
        next = 2;
    }
    bool streetType = false;
    for (; next < tokens.size() && !streetType; ++next) {
        const std::string& token = tokens[next];
        if (token == ",") return std::nullopt;
        std::string lower = token;
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (const auto type = SUFFIX().find(lower); type != SUFFIX().end()) {
            parts.emplace_back(type->second);
            streetType = true;
        } else if (std::optional<std::string> ordinal = ordinal::parse(token)) {
            parts.push_back(std::move(*ordinal));
        } else {
            parts.push_back(token);
        }
    }
    if (!streetType) return std::nullopt;
    if (next < tokens.size() && tokens[next] != ",") return std::nullopt;
    for (; next < tokens.size(); ++next) {
        const std::string& token = tokens[next];
        if (const auto state = STATE().find(token); state != STATE().end()) {
            parts.emplace_back(state->second);
        } else if (token.size() == 5 && isAsciiDigits(token)) {
            parts.push_back(spell_digits(token));
        } else {
            parts.push_back(token);
        }
    }
    std::string out;
    for (const std::string& part : parts) {
        if (part != "," && !out.empty()) out += ' ';
        out += part;
    }
    return out;
}

}  // namespace verbalith::tn::en::address
