// Hindi spoken-to-written money: number words and a currency name become the
// currency symbol and Devanagari digits ("पाँच डॉलर" is "$५"), and rupees with
// paise one decimal amount ("पाँच रुपये और पचास पैसे" is "₹५.५०").
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::hi::money {

// "<number words> पैसे" at the position: the paise as two Devanagari digits ("०५"
// for five) and the number of words taken; 100 or more is no paise amount.
std::optional<std::pair<std::string, std::size_t>> try_parse_paise(std::span<const std::string_view> words,
                                                                   std::size_t position);

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::money
