#include "verbalith/tn/shared/message_placeable.hpp"

#include <algorithm>

#include "verbalith/core/format_field.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn {

namespace {

// One past the "}" of the variable or function call holding a digit that opens at `open`,
// or 0. A selector ("{ $n -> [one] 1 टैब … }") is none: its variants are prose.
std::size_t placeableEnd(std::string_view text, std::size_t open) {
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t close = text.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || text[close] != '}') return 0;
    const std::string_view inside = trim(text.substr(open + 1, close - open - 1));
    if (inside.empty() || std::none_of(inside.begin(), inside.end(), isDigit) || inside.find("->") != std::string_view::npos) return 0;
    const bool variable = inside.front() == '$' || (inside.front() == '-' && inside.size() > 1 && (isUpper(inside[1]) || (inside[1] >= 'a' && inside[1] <= 'z')));
    const std::size_t call = inside.find('(');
    const bool function = call != std::string_view::npos && call > 0 &&
                          std::all_of(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(call),
                                      [&](char c) { return isUpper(c) || isDigit(c) || c == '_'; }) &&
                          isUpper(inside.front());
    return variable || function ? close + 1 : 0;
}

}  // namespace

std::string read_around_placeables(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    return read_around_format_fields(text, read, {.moreFields = &placeableEnd});
}

}  // namespace verbalith::tn
