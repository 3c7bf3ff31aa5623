#include "verbalith/tn/en/decimal.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::en::decimal {

namespace {

struct ScaleWord {
    std::string_view word;
    std::size_t minimumSpan;
};
constexpr ScaleWord scaleWords[] = {{"billion", 7}, {"million", 7}, {"trillion", 8},
                                    {"quadrillion", 11}, {"quintillion", 11}, {"thousand", 8}};
constexpr std::string_view magnitudeLetters = "KMBGT";

// (number text, suffix) of the span.
std::pair<std::string_view, std::string_view> splitSuffix(std::string_view span) {
    if (span.size() >= 7) {
        for (const ScaleWord& scale : scaleWords) {
            if (span.size() < scale.minimumSpan || !span.ends_with(scale.word)) continue;
            const std::string_view before = trim_end(span.substr(0, span.size() - scale.word.size()));
            if (!before.empty()) return {before, scale.word};
        }
    }
    if (span.size() > 1 && magnitudeLetters.find(span.back()) != std::string_view::npos && span[span.size() - 2] == ' ') {
        const std::string_view before = trim_end(span.substr(0, span.size() - 1));
        if (!before.empty()) return {before, span.substr(span.size() - 1)};
    }
    return {span, {}};
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    const auto [number, suffix] = splitSuffix(trimmed);
    std::string out;
    const std::size_t point = number.find('.');
    if (point == std::string_view::npos) {
        if (suffix.empty()) return std::nullopt;
        const bool negative = number.starts_with('-');
        const std::string_view digits = negative ? number.substr(1) : number;
        if (digits.empty() || !isAsciiDigits(digits)) return std::nullopt;
        const std::optional<std::int64_t> value = parse_int64_digits(digits);
        if (!value) return std::nullopt;
        out = (negative ? "minus " : "") + number_to_words(*value);
    } else {
        std::string_view integer = number.substr(0, point);
        const std::string_view fraction = number.substr(point + 1);
        const bool negative = integer.starts_with('-');
        if (negative) integer.remove_prefix(1);
        if (!isAsciiDigits(integer) || fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
        out = negative ? "minus " : "";
        if (integer.empty()) {
            out += "point " + spell_digits(fraction);
        } else {
            const std::optional<std::int64_t> value = parse_int64_digits(integer);
            if (!value) return std::nullopt;
            out += number_to_words(*value) + " point " + spell_digits(fraction);
        }
    }
    if (!suffix.empty()) out += " " + std::string(suffix);
    return out;
}

}  // namespace verbalith::tn::en::decimal
