// Japanese written-to-spoken decimal tagger: digits, a decimal point and the
// fraction digits spoken one by one after "ten", with an optional "oku" or "man"
// after them: "2.5man" is "ni ten go man". A lone "," is a decimal point when no "."
// is present ("1,5" is "ichi ten go").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith::tn::ja::decimal {

// "oku", "man": the order in which they are tried.
const std::vector<std::string_view>& scale_words();

std::optional<std::string> parse(std::string_view span);

// Of a sentence's window: a comma there groups thousands ("25,000円"), so only a point
// marks a fraction.
std::optional<std::string> parse_in_sentence(std::string_view span);

// Of a sentence's window: a version or address, its groups joined by "ten" ("2.6.25" is
// "ni ten roku ten ni juu go"), where the cardinal reading would join their digits.
std::optional<std::string> parse_dotted_groups(std::string_view span);

}  // namespace verbalith::tn::ja::decimal
