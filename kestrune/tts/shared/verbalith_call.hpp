// One call of Verbalith's written-to-spoken normalizer through its C interface: the
// result is copied and released exactly once. Thread-safe as the library is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

// The library's text, or none when it gives no result. A text holding U+0000 is not
// passed (C would cut it short and lose the rest): none.
std::optional<std::string> verbalithNormalize(std::string_view text, std::string_view languageCode);

}  // namespace kestrune::tts
