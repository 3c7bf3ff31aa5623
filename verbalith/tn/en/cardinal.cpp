#include "verbalith/tn/en/cardinal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/whitelist.hpp"

namespace verbalith::tn::en::cardinal {

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    const bool negative = trimmed.front() == '-';
    const std::string_view body = negative ? trimmed.substr(1) : trimmed;
    bool anyDigit = false;
    for (const char c : body) {
        if (c >= '0' && c <= '9') {
            anyDigit = true;
        } else if (c != ',') {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    const std::string digits = remove_commas(body);
    const bool hasComma = digits.size() != body.size();
    if (!negative && !hasComma && digits.size() >= 2 && (digits.front() == '0' || digits.size() >= 5)) {
        return spell_digits(digits);
    }
    const std::optional<UInt128> value = parseUnsigned128(digits);
    if (!value) return std::nullopt;
    std::optional<std::string> words = number_to_words_and(*value);
    if (!words) return std::nullopt;
    return negative ? "minus " + *words : std::move(*words);
}

}  // namespace verbalith::tn::en::cardinal
