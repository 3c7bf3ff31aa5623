// Hindi spoken-to-written house numbers and the like, the last pass of the hi
// sequence: adjacent Devanagari digit words join ("९ ८ ७" is "९८७"), a spoken or
// written hyphen or slash between two of them joins as "-" or "/" ("१२ हाइफ़न ४"
// is "१२-४"), and a comma after digits ends the number and stays.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi::address {

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::address
