#include "verbalith/itn/zh/decimal.hpp"

#include "platform/unicode/utf8.hpp"
#include "verbalith/itn/shared/dotted_groups.hpp"
#include "verbalith/itn/zh/cardinal.hpp"

namespace verbalith::itn::zh::decimal {

namespace {

using cardinal::CharText;

bool isPoint(char32_t c) {
    return c == U'点' || c == U'點';
}

bool isMinus(char32_t c) {
    return c == U'负' || c == U'負';
}

// Longer than any integer the cardinal reader takes (two groups of ten characters each side of
// 亿, with 万 and 零): a longer run is no decimal's integer part.
constexpr std::size_t longestInteger = 64;

// Integers joined by two points or more ("二点六点二十五": a version, an address), written group
// by group with points; none for fewer groups, which are a decimal or a time.
std::optional<std::pair<std::string, std::size_t>> parse_dotted_at(std::string_view text) {
    const auto readGroup = [](std::string_view at) -> std::optional<std::pair<std::int64_t, std::size_t>> {
        std::u32string chars;
        std::size_t after = 0;
        while (after < at.size() && chars.size() <= longestInteger) {
            std::size_t next = after;
            const char32_t c = platform::unicode::decodeNext(at, next);
            if (!cardinal::is_zh_numeral_char(c)) break;
            chars.push_back(c);
            after = next;
        }
        const std::optional<std::int64_t> value = chars.empty() ? std::nullopt : cardinal::zh_to_number(chars);
        if (!value) return std::nullopt;
        return std::pair{*value, after};
    };
    return written_dotted_groups(text, readGroup, isPoint);
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> parse_decimal_at(std::string_view text) {
    // Decoded only as far as the number goes: the pass tries this at many positions.
    std::u32string integerChars;
    std::size_t position = 0;
    char32_t c = 0;
    while (position < text.size()) {
        c = platform::unicode::decodeNext(text, position);
        if (!cardinal::is_zh_numeral_char(c)) break;
        if (integerChars.size() == longestInteger) return std::nullopt;
        integerChars.push_back(c);
    }
    if (integerChars.empty() || !isPoint(c)) return std::nullopt;
    const std::optional<std::int64_t> integer = cardinal::zh_to_number(integerChars);
    if (!integer) return std::nullopt;
    std::string digits;
    std::size_t end = position;
    while (position < text.size()) {
        const std::optional<int> digit = cardinal::zh_digit_value(platform::unicode::decodeNext(text, position));
        if (!digit) break;
        digits.push_back(static_cast<char>('0' + *digit));
        end = position;
    }
    if (digits.empty()) return std::nullopt;
    return std::pair{cardinal::format_with_commas(*integer) + "." + digits, end};
}

std::string process(std::string_view text) {
    // Every decimal has its point: most texts have none, and are not decoded at all.
    if (text.find("\xe7\x82\xb9") == std::string_view::npos && text.find("\xe9\xbb\x9e") == std::string_view::npos)  // 点 點
        return std::string(text);
    const CharText t(text);
    std::string out;
    std::size_t copied = 0;  // bytes of the text already in `out`
    std::size_t i = 0;
    std::size_t runEnd = 0;  // past the run of numerals that starts at or before i
    while (i < t.size()) {
        const char32_t c = t.chars[i];
        const bool minus = isMinus(c);
        if (minus || cardinal::is_zh_numeral_char(c)) {
            const std::size_t from = minus ? i + 1 : i;
            if (runEnd <= from) {
                runEnd = from;
                while (runEnd < t.size() && cardinal::is_zh_numeral_char(t.chars[runEnd])) ++runEnd;
            }
            // No start inside a run that does not end at a point begins a decimal: one pass
            // over the run, not one from each of its characters.
            if (runEnd == from || runEnd == t.size() || !isPoint(t.chars[runEnd])) {
                i = minus ? i + 1 : runEnd;
                continue;
            }
            const std::size_t start = t.offsets[from];
            if (const auto decimal = parse_decimal_at(text.substr(start))) {
                out += text.substr(copied, t.offsets[i] - copied);
                if (minus) out += '-';
                out += decimal->first;
                copied = start + decimal->second;
                while (i < t.size() && t.offsets[i] < copied) ++i;
                continue;
            }
        }
        ++i;
    }
    out += text.substr(copied);
    return out;
}

std::string process_dotted(std::string_view text) {
    // Three groups need two points: most texts have fewer, and are not decoded at all.
    std::size_t points = 0;
    for (const std::string_view point : {std::string_view("\xe7\x82\xb9"), std::string_view("\xe9\xbb\x9e")})  // 点 點
        for (std::size_t at = text.find(point); at != std::string_view::npos && points < 2; at = text.find(point, at + point.size()))
            ++points;
    if (points < 2) return std::string(text);
    const CharText t(text);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < t.size();) {
        const bool starts = cardinal::is_zh_numeral_char(t.chars[i]) && (i == 0 || !cardinal::is_zh_numeral_char(t.chars[i - 1]));
        if (starts && t.offsets[i] >= copied) {
            if (const auto dotted = parse_dotted_at(text.substr(t.offsets[i]))) {
                out += text.substr(copied, t.offsets[i] - copied);
                out += dotted->first;
                copied = t.offsets[i] + dotted->second;
                while (i < t.size() && t.offsets[i] < copied) ++i;
                continue;
            }
        }
        ++i;
    }
    out += text.substr(copied);
    return out;
}

}  // namespace verbalith::itn::zh::decimal
