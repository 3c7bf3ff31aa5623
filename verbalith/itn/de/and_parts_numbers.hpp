// German "und" in a sentence between two numbers it does not join. No state; any thread.
#pragma once

#include <string_view>

namespace verbalith::itn::de::cardinal {

// Whether a window that the readers took for one number holds an "und" that parts two
// numbers ("zwischen dreihundert und zehn millionen" is 300 and 10 million): "und" joins
// only a unit to its tens ("drei und zwanzig") or a remainder of one word below a hundred
// after "hundert" or "tausend" that ends the number ("hundert und zehn").
bool and_parts_numbers(std::string_view window);

}  // namespace verbalith::itn::de::cardinal
