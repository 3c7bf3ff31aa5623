#include "verbalith/itn/shared/spoken_number_rules.hpp"

#include <algorithm>

namespace verbalith::itn {

namespace {

bool isIn(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

bool belongs_to_number(const SpokenNumberRules& rules, std::string_view previous, std::string_view word,
                       std::string_view next) {
    if (rules.ownRule) {
        if (const std::optional<bool> verdict = rules.ownRule(previous, word, next)) return *verdict;
    }
    if (isIn(rules.articles, word)) {
        const bool afterNumber = rules.isNumberWord(previous);
        if (rules.countsScale(word, next) && !afterNumber) return true;
        return rules.articleInsideNumber && (afterNumber || (!previous.empty() && previous == rules.joiner));
    }
    if (rules.isNumberWord(word)) return true;
    if (word == rules.joiner) return rules.joins(previous, next);
    if (isIn(rules.signs, word)) return rules.opensSignedNumber(next) && !rules.isNumberWord(previous);
    return false;
}

std::optional<std::string> signed_number(std::string_view text, std::span<const std::string_view> signs,
                                         std::optional<Int128> (*reader)(std::string_view words)) {
    bool negative = false;
    for (const std::string_view sign : signs) {
        if (text.size() > sign.size() && text.starts_with(sign) && text[sign.size()] == ' ') {
            negative = true;
            text.remove_prefix(sign.size() + 1);
            break;
        }
    }
    const std::optional<Int128> value = reader(text);
    if (!value) return std::nullopt;
    return (negative ? "-" : "") + decimalString(*value);
}

}  // namespace verbalith::itn
