// Spanish written-to-spoken cardinal tagger: an optional "-", then digits with
// spaces, no-break spaces and "." and "," anywhere among them (all dropped); the last
// tagger of the es chain.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::es::cardinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::cardinal
