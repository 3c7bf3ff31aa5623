// Chinese written-to-spoken dates in pinyin, always year, month, day, the year spelled
// digit by digit: decades ("1990s" is "yi jiu jiu ling nian dai"), dates with 年, 月
// and 日 or 号 ("2024年3月15日"), English month names ("January 5, 2024") and numeric
// dates ("2024-03-15" year first, "15/03/2024" day first). A date with a part it
// cannot read, or text after its day, declines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::zh::date {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::zh::date
