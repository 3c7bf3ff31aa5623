// Hindi spoken-to-written house numbers and the like, the last pass of the hi
// sequence: three or more digits said one by one join ("९ ८ ७" is "९८७"), while
// two numbers side by side stay two ("२ ३ दिन", "२० २५"); a spoken or written hyphen
// or slash between two numbers joins them as "-" or "/" ("१२ हाइफ़न ४" is "१२-४"),
// and a comma after digits ends the number and stays.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::hi::address {

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::address
