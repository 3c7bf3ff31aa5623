#include "verbalith/itn/shared/number_compound.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool opensWithLetter(std::string_view text) {
    if (text.empty()) return false;
    const char c = text.front();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::optional<std::string> read_number_compound(std::string_view window, const SpokenNumberRules& rules,
                                                std::optional<std::string> (*readNumber)(std::string_view)) {
    window = trim(window);
    const std::size_t lastSpace = window.rfind(' ');
    const std::size_t tokenBegin = lastSpace == std::string_view::npos ? 0 : lastSpace + 1;
    const std::size_t hyphen = window.find('-', tokenBegin);
    if (hyphen == std::string_view::npos || hyphen == tokenBegin) return std::nullopt;
    const std::string_view rest = window.substr(hyphen + 1);
    if (!opensWithLetter(rest) || std::any_of(rest.begin(), rest.end(), isDigit)) return std::nullopt;
    std::string_view number = window.substr(0, hyphen);
    // A window may open with the comma before the number ("CPU, sesenta y cuatro-bit").
    const std::string_view comma = number.starts_with(", ") ? number.substr(0, 2) : std::string_view();
    number.remove_prefix(comma.size());
    // Lower-case words only: no capitals, digits or marks.
    if (!std::all_of(number.begin(), number.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || c == ' ' || static_cast<unsigned char>(c) >= 0x80;
        })) {
        return std::nullopt;
    }
    std::string_view after = rest.substr(0, rest.find('-'));
    while (!after.empty() && !opensWithLetter(after.substr(after.size() - 1))) after.remove_suffix(1);
    if (strays_into_number(rules, number) || readNumber(after)) return std::nullopt;
    const std::optional<std::string> digits = readNumber(number);
    if (!digits || digits->empty() || !std::all_of(digits->begin(), digits->end(), isDigit)) return std::nullopt;
    return std::string(comma) + *digits + "-" + std::string(rest);
}

}  // namespace verbalith::itn
