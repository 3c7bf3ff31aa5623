// Steps the spoken-to-written money readers share: an amount split at the currency
// or subunit word it ends with, and the readers tried in turn on a lower-cased span.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn {

// `text` ends with `suffix`, which is not empty.
bool ends_with_word(std::string_view text, std::string_view suffix);

// What stands before the `suffix` that `text` ends with, trimmed.
std::string_view before_ending(std::string_view text, std::string_view suffix);

using MoneyReader = std::optional<std::string> (*)(std::string_view text);

// The first reading the readers, in order, make of the span lower-cased and trimmed;
// nothing for a single word.
std::optional<std::string> first_money_reading(std::string_view span, std::initializer_list<MoneyReader> readers);
// The same of a span already lower-cased.
std::optional<std::string> first_money_reading_lowered(std::string_view lowered, std::initializer_list<MoneyReader> readers);

}  // namespace verbalith::itn
