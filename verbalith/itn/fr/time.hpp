// French spoken-to-written clock times: "trois heures moins le quart" is "2 h 45", "sept
// heures et demie" "7 h 30", "onze heures du soir" "23 h", "midi moins cinq" "11 h 55".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::fr::time {

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// The number of one word between a month and "heures" is the hour, a run with it: after a
// day and its month ("trois mai dix heures vingt") no window reads it as the year.
void keep_hour_with_its_word(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::time
