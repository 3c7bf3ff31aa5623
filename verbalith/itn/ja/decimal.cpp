#include "verbalith/itn/ja/decimal.hpp"

#include <cstdint>

#include "platform/unicode/utf8.hpp"
#include "verbalith/itn/shared/dotted_groups.hpp"
#include "verbalith/itn/ja/cardinal.hpp"

namespace verbalith::itn::ja::decimal {

namespace {

constexpr std::string_view minus = "マイナス";
// The longest integer part with a value: four groups of seven characters ("九千九百九十九")
// and three large units.
constexpr std::size_t longestInteger = 31;

// Integers joined by two points or more ("二点六点二十五": a version, an address), written group
// by group with points; none for fewer groups, which are a decimal.
std::optional<std::pair<std::string, std::size_t>> parse_dotted_at(std::string_view text) {
    const auto readGroup = [](std::string_view at) -> std::optional<std::pair<std::uint64_t, std::size_t>> {
        std::size_t after = 0, count = 0;
        while (after < at.size() && count <= longestInteger) {
            std::size_t next = after;
            if (!cardinal::is_kanji_numeral(platform::unicode::decodeNext(at, next))) break;
            after = next;
            ++count;
        }
        const std::optional<std::uint64_t> value = count == 0 ? std::nullopt : cardinal::kanji_to_number(at.substr(0, after));
        if (!value) return std::nullopt;
        return std::pair{*value, after};
    };
    return written_dotted_groups(text, readGroup, [](char32_t c) { return c == U'点'; });
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> parse_decimal_at(std::string_view text) {
    std::size_t position = 0, count = 0;
    char32_t c = 0;
    while (position < text.size()) {
        const std::size_t begin = position;
        c = platform::unicode::decodeNext(text, position);
        if (c == U'点') {
            if (count == 0) return std::nullopt;
            const std::optional<std::uint64_t> integer = cardinal::kanji_to_number(text.substr(0, begin));
            if (!integer) return std::nullopt;
            std::string digits;
            std::size_t end = position;
            while (end < text.size()) {
                std::size_t next = end;
                const std::optional<std::uint64_t> digit = cardinal::kanji_digit(platform::unicode::decodeNext(text, next));
                if (!digit) break;
                digits.push_back(static_cast<char>('0' + *digit));
                end = next;
            }
            if (digits.empty()) return std::nullopt;
            return std::pair{std::to_string(*integer) + "." + digits, end};
        }
        if (!cardinal::is_kanji_numeral(c) || ++count > longestInteger) return std::nullopt;
    }
    return std::nullopt;
}

std::string process(std::string_view text) {
    std::string out;
    std::size_t cursor = 0, position = 0;
    // Three dotted groups need two points: without them no place is tried as one.
    const std::string_view point = "\xe7\x82\xb9";  // 点
    const std::size_t firstPoint = text.find(point);
    // Every decimal has its point too: a text without one is not decoded at all.
    if (firstPoint == std::string_view::npos) return std::string(text);
    const bool mayBeDotted = firstPoint != std::string_view::npos &&
                             text.find(point, firstPoint + point.size()) != std::string_view::npos;
    while (position < text.size()) {
        std::size_t next = position;
        const char32_t c = platform::unicode::decodeNext(text, next);
        std::size_t start = position;
        std::string sign;
        if (c == U'マ' && text.substr(position).starts_with(minus)) {
            start = position + minus.size();
            sign = "-";
        }
        if (mayBeDotted && cardinal::is_kanji_numeral(c) && sign.empty()) {
            if (const auto dotted = parse_dotted_at(text.substr(start))) {
                out += text.substr(cursor, position - cursor);
                out += dotted->first;
                position = cursor = start + dotted->second;
                continue;
            }
        }
        if (cardinal::is_kanji_numeral(c) || !sign.empty()) {
            if (const auto decimal = parse_decimal_at(text.substr(start))) {
                out += text.substr(cursor, position - cursor);
                out += sign + decimal->first;
                position = cursor = start + decimal->second;
                continue;
            }
        }
        position = next;
    }
    out += text.substr(cursor);
    return out;
}

}  // namespace verbalith::itn::ja::decimal
