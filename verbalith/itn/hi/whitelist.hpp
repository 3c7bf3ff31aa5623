// Hindi spoken-to-written whitelist: titles become their abbreviations ("डॉक्टर"
// is "डॉ.") and the words for a quarter and a half become fractions, whole words
// only. The first pass of the hi sequence.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi::whitelist {

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::whitelist
