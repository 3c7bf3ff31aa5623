#include "verbalith/itn/shared/money_phrases.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

bool ends_with_word(std::string_view text, std::string_view suffix) {
    return !suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view before_ending(std::string_view text, std::string_view suffix) {
    return trim(text.substr(0, text.size() - suffix.size()));
}

std::optional<std::string> first_money_reading(std::string_view span, std::initializer_list<MoneyReader> readers) {
    return first_money_reading_lowered(lowercase(span), readers);
}

std::optional<std::string> first_money_reading_lowered(std::string_view lowered, std::initializer_list<MoneyReader> readers) {
    const std::string_view text = trim(lowered);
    if (text.find(' ') == std::string_view::npos) return std::nullopt;
    for (const MoneyReader reader : readers) {
        if (std::optional<std::string> out = reader(text)) return out;
    }
    return std::nullopt;
}

}  // namespace verbalith::itn
