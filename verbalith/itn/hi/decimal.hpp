// Hindi spoken-to-written decimals: number words, "दशमलव" and digit words become
// Devanagari digits with a point ("एक सौ बीस दशमलव शून्य पाँच" is "१२०.०५"). A
// phrase without integer words before the point or a digit word after it stays.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi::decimal {

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::decimal
