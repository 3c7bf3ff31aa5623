#include "verbalith/tn/ja/measure.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::tn::ja::measure {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<std::string> withUnit(std::string_view span, std::string_view symbol, const UnitInfo& unit) {
    std::string_view number = trim(span.substr(0, span.size() - symbol.size()));
    if (number.empty()) return std::nullopt;
    const bool negative = number.starts_with('-');
    if (negative) number = trim(number.substr(1));
    // Spaces group digits; any other sign or a letter is not part of a number.
    std::string kept;
    for (const char c : number) {
        if (isDigit(c) || c == ',' || c == '.') {
            kept.push_back(c);
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    if (kept.empty()) return std::nullopt;
    std::string out = negative ? "mainasu " : "";
    const char separator = kept.find(',') != std::string::npos ? ',' : '.';
    if (const std::size_t point = kept.find(separator); point != std::string::npos) {
        const std::string_view integer = std::string_view(kept).substr(0, point);
        const std::string_view fraction = std::string_view(kept).substr(point + 1);
        const std::optional<std::int64_t> value = integer.empty() ? std::optional<std::int64_t>(0) : readable_value(integer);
        // "5. km" has nothing to say after "ten".
        if (!value || digits_only(fraction).empty()) return std::nullopt;
        out += number_to_words(*value) + " ten " + spell_digits(fraction);
    } else {
        const std::optional<std::int64_t> value = readable_value(kept);
        if (!value) return std::nullopt;
        out += number_to_words(*value);
    }
    return out + " " + std::string(unit.spoken);
}

}  // namespace

const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
    static const std::unordered_map<std::string_view, UnitInfo> units = {
        {"mm", {"mirimeetoru"}},
        {"cm", {"senchimeetoru"}},
        {"m", {"meetoru"}},
        {"km", {"kiromeetoru"}},
        {"in", {"inchi"}},
        {"ft", {"fiito"}},
        {"mi", {"mairu"}},
        {"mg", {"miriguramu"}},
        {"g", {"guramu"}},
        {"kg", {"kiroguramu"}},
        {"lb", {"pondo"}},
        {"oz", {"onsu"}},
        {"t", {"ton"}},
        {"ml", {"miririttoru"}},
        {"l", {"rittoru"}},
        {"L", {"rittoru"}},
        {"km/h", {"kiromeetoru mai ji"}},
        {"mph", {"mairu mai ji"}},
        {"m/s", {"meetoru mai byou"}},
        {"s", {"byou"}},
        {"sec", {"byou"}},
        {"min", {"fun"}},
        {"h", {"jikan"}},
        {"hr", {"jikan"}},
        {"\xC2\xB0" "C", {"do"}},
        {"\xC2\xB0" "F", {"do"}},
        {"KB", {"kirobaito"}},
        {"MB", {"megabaito"}},
        {"GB", {"gigabaito"}},
        {"TB", {"terabaito"}},
        {"%", {"paasento"}},
        {"Hz", {"herutsu"}},
        {"kHz", {"kiroherutsu"}},
        {"MHz", {"megaherutsu"}},
        {"GHz", {"gigaherutsu"}},
    };
    return units;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    for (const auto& [symbol, unit] : unit_candidates(UNITS(), trimmed)) {
        if (std::optional<std::string> out = withUnit(trimmed, symbol, unit)) return out;
    }
    return std::nullopt;
}

}  // namespace verbalith::tn::ja::measure
