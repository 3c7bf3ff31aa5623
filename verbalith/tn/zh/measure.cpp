#include "verbalith/tn/zh/measure.hpp"

#include <algorithm>
#include <cstdint>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::measure {

namespace {

// "12.5" or "12" (digits only) to words; nothing for anything else.
std::optional<std::string> percentNumber(std::string_view number) {
    if (const std::size_t point = number.find('.'); point != std::string_view::npos) {
        const std::string_view fraction = number.substr(point + 1);
        const std::optional<std::int64_t> integer = parse_int64_digits(number.substr(0, point));
        if (!integer || fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
        return number_to_words(*integer) + " dian " + spell_digits(fraction);
    }
    const std::optional<std::int64_t> value = parse_int64_digits(number);
    if (!value) return std::nullopt;
    return number_to_words(*value);
}

std::optional<std::string> percent(std::string_view span) {
    if (!span.ends_with('%')) return std::nullopt;
    std::string_view number = trim(span.substr(0, span.size() - 1));
    if (number.empty()) return std::nullopt;
    const bool negative = number.starts_with('-');
    if (negative) number = trim(number.substr(1));
    const std::optional<std::string> words = percentNumber(number);
    if (!words) return std::nullopt;
    return std::string(negative ? "fu bai fen zhi " : "bai fen zhi ") + *words;
}

// The number before a unit: digits with "," and spaces grouping them, at most one
// "." with digits after it; anything else (a second "-", letters) declines the unit.
std::optional<std::string> unitNumber(std::string_view number) {
    // ", 50" after a word keeps its comma; "4,1" is a list.
    if (number.empty() || !(isAsciiDigit(number.front()) || number.front() == '-' || number.front() == '.')) return std::nullopt;
    if (number.find(',') != std::string_view::npos && !groups_by_thousands(number)) return std::nullopt;
    const bool negative = number.starts_with('-');
    if (negative) number = trim(number.substr(1));
    std::string kept;
    for (const char c : number) {
        if (isAsciiDigit(c) || c == '.') {
            kept.push_back(c);
        } else if (c != ',' && c != ' ') {
            return std::nullopt;
        }
    }
    const std::size_t point = kept.find('.');
    const std::string_view integer = std::string_view(kept).substr(0, point);
    if (integer.empty() && point == std::string::npos) return std::nullopt;
    const std::optional<std::int64_t> value = integer.empty() ? std::optional<std::int64_t>(0) : parse_int64_digits(integer);
    if (!value) return std::nullopt;
    const std::string sign = negative ? "fu " : "";
    if (point == std::string::npos) return sign + number_to_words(*value);
    // "5. km" has nothing to say after "dian"; a second point would be dropped.
    const std::string_view fraction = std::string_view(kept).substr(point + 1);
    if (fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
    // A "," after the point would be dropped unspoken.
    if (number.find(',', number.find('.')) != std::string_view::npos) return std::nullopt;
    return sign + number_to_words(*value) + " dian " + spell_digits(fraction);
}

}  // namespace

const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
    static const std::unordered_map<std::string_view, UnitInfo> units = {
        {"mm", {"haomi"}},
        {"cm", {"limi"}},
        {"m", {"mi"}},
        {"km", {"gongli"}},
        {"in", {"yingcun"}},
        {"ft", {"yingchi"}},
        {"mi", {"yingli"}},
        {"mg", {"haoke"}},
        {"g", {"ke"}},
        {"kg", {"gongjin"}},
        {"lb", {"bang"}},
        {"oz", {"angsi"}},
        {"t", {"dun"}},
        {"ml", {"haosheng"}},
        {"l", {"sheng"}},
        {"L", {"sheng"}},
        {"km/h", {"gongli mei xiaoshi"}},
        {"mph", {"yingli mei xiaoshi"}},
        {"m/s", {"mi mei miao"}},
        {"s", {"miao"}},
        {"sec", {"miao"}},
        {"min", {"fenzhong"}},
        {"h", {"xiaoshi"}},
        {"hr", {"xiaoshi"}},
        {"\xC2\xB0" "C", {"sheshidu"}},
        {"\xC2\xB0" "F", {"huashidu"}},
        {"KB", {"qianzi jie"}},
        {"MB", {"zhaozi jie"}},
        {"GB", {"jizi jie"}},
        {"TB", {"taizi jie"}},
        {"Hz", {"hezi"}},
        {"kHz", {"qianhezi"}},
        {"MHz", {"zhaohezi"}},
        {"GHz", {"jihezi"}},
    };
    return units;
}

namespace {

std::optional<std::string> withUnit(std::string_view span, std::string_view symbol, const UnitInfo& unit) {
    const std::string_view number = trim(span.substr(0, span.size() - symbol.size()));
    if (std::optional<std::string> words = unitNumber(number)) return *words + " " + std::string(unit.spoken);
    return std::nullopt;
}

}  // namespace

namespace {

std::optional<std::string> reading(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (trimmed.ends_with('%')) return percent(trimmed);
    return first_unit_reading(UNITS(), trimmed, &withUnit);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    // Every reading needs the number's digits: most windows of a sentence have none.
    if (std::none_of(span.begin(), span.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    if (std::optional<std::string> said = reading(span)) return said;
    return read_unit_before_cjk(span, &reading);
}

}  // namespace verbalith::tn::zh::measure
