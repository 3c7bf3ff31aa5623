// The Hindi word pass: part of the module's interface but of no pass sequence; it
// has nothing to rewrite and gives the text back as it is, spacing included.
//
// A pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi::word {

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::word
