#include "verbalith/itn/es/decimal.hpp"

#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/es/cardinal.hpp"

namespace verbalith::itn::es::decimal {

namespace {

// Scale words a number in words or digits is said before ("dos punto cinco millones").
constexpr Int128 leastScale = 1'000'000;
constexpr Int128 mostScale = leastScale * leastScale * leastScale * leastScale;

std::optional<std::int64_t> hundredsOf(std::string_view word) {
    const auto& table = cardinal::HUNDREDS();
    const auto found = table.find(word);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int64_t> tensOf(std::string_view word) {
    const auto found = TENS_MAP().find(word);
    if (found == TENS_MAP().end()) return std::nullopt;
    return found->second;
}

std::optional<Int128> integerOf(std::string_view words) {
    if (words == "cero") return 0;
    return cardinal::words_to_number(words);
}

// "<integer> <mark> <fraction>[ scale]" written with `point`.
std::optional<std::string> markedDecimal(std::string_view text, std::string_view mark, std::string_view point) {
    const std::size_t at = text.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    const std::optional<Int128> integer = integerOf(trim(text.substr(0, at)));
    if (!integer) return std::nullopt;
    auto [rest, scale] = extract_scale_suffix(text.substr(at + mark.size()));
    // "tres coma cinco mil millones", "dos coma cinco mil": a thousand after the fraction
    // scales it, alone or before the scale word, as the written form says it.
    std::string scaleWords = scale ? std::string(*scale) : std::string();
    if (rest.ends_with(" mil")) {
        rest = trim(rest.substr(0, rest.size() - 4));
        scaleWords = scale ? "mil " + scaleWords : "mil";
    }
    const std::optional<std::string> digits = parse_decimal_part(trim(rest));
    if (!digits) return std::nullopt;
    return decimalString(*integer) + std::string(point) + *digits + (scaleWords.empty() ? "" : " " + scaleWords);
}

}  // namespace

const std::unordered_map<std::string_view, std::int64_t>& TENS_MAP() {
    static const std::unordered_map<std::string_view, std::int64_t> table = {
        {"treinta", 30}, {"cuarenta", 40}, {"cincuenta", 50}, {"sesenta", 60},
        {"setenta", 70}, {"ochenta", 80},  {"noventa", 90}};
    return table;
}

std::pair<std::string_view, std::optional<std::string_view>> extract_scale_suffix(std::string_view text) {
    text = trim(text);
    const std::optional<std::string_view> best = ending_scale(cardinal::scale_words(), text, leastScale, mostScale);
    if (!best) return {text, std::nullopt};
    return {trim(text.substr(0, text.size() - best->size())), best};
}

std::optional<std::int64_t> try_parse_single(std::string_view word) {
    if (word == "veintiuna") return std::nullopt;  // the cardinal reader's word, not a fraction group
    const auto& ones = cardinal::ONES();
    if (const auto found = ones.find(word); found != ones.end()) return found->second;
    return std::nullopt;
}

std::optional<std::int64_t> try_parse_unit(std::string_view word) {
    const std::optional<std::int64_t> value = try_parse_single(word);
    if (!value || *value < 1 || *value > 9) return std::nullopt;
    return value;
}

std::optional<std::string> parse_decimal_part(std::string_view text) {
    std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::nullopt;
    std::string digits;
    const auto unitAfterY = [&](std::size_t i) -> std::optional<std::int64_t> {
        if (i + 1 < words.size() && words[i] == "y") return try_parse_unit(words[i + 1]);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < words.size();) {
        std::int64_t group = 0;
        if (const std::optional<std::int64_t> h = hundredsOf(words[i])) {
            group = *h;
            ++i;
            if (i < words.size()) {
                if (const std::optional<std::int64_t> t = tensOf(words[i])) {
                    group += *t;
                    ++i;
                    if (const std::optional<std::int64_t> u = unitAfterY(i)) {
                        group += *u;
                        i += 2;
                    }
                } else if (const std::optional<std::int64_t> s = try_parse_single(words[i]); s && *s >= 1) {
                    group += *s;
                    ++i;
                } else if (const std::optional<std::int64_t> u = unitAfterY(i)) {
                    group += *u;
                    i += 2;
                }
            }
        } else if (const std::optional<std::int64_t> t = tensOf(words[i])) {
            group = *t;
            ++i;
            if (const std::optional<std::int64_t> u = unitAfterY(i)) {
                group += *u;
                i += 2;
            }
        } else if (const std::optional<std::int64_t> s = try_parse_single(words[i])) {
            group = *s;
            ++i;
        } else {
            return std::nullopt;
        }
        digits += std::to_string(group);
    }
    return digits;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    std::string_view text = trim(std::string_view(lowered));
    std::string sign;
    if (text.substr(0, 6) == "menos ") {
        sign = "-";
        text.remove_prefix(6);
    }
    if (auto out = markedDecimal(text, " coma ", ",")) return sign + *out;
    if (auto out = markedDecimal(text, " punto ", ".")) return sign + *out;
    if (text.substr(0, 6) == "punto ") {
        if (const std::optional<std::string> digits = parse_decimal_part(trim(text.substr(6)))) return sign + "." + *digits;
    }
    std::vector<std::string_view> words = splitWords(text);
    if (words.size() == 2) {
        if (const auto scale = cardinal::SCALES().find(words[1]);
            scale != cardinal::SCALES().end() && scale->second >= leastScale && scale->second <= mostScale) {
            if (const std::optional<Int128> n = integerOf(words[0])) return sign + decimalString(*n) + " " + std::string(words[1]);
        }
    }
    const auto [rest, scale] = extract_scale_suffix(text);
    if (!scale || rest.empty() || rest.find(' ') == std::string_view::npos) return std::nullopt;
    const std::optional<Int128> n = cardinal::words_to_number(rest);
    // "mil millones doscientos millones": a count as large as the scale closes a longer
    // number, which the cardinal reader writes whole.
    if (!n || *n >= cardinal::SCALES().at(*scale)) return std::nullopt;
    return sign + decimalString(*n) + " " + std::string(*scale);
}

}  // namespace verbalith::itn::es::decimal
