// One call of Verbalith's written-to-spoken normalizer through its C interface: the
// result is copied and released exactly once. Thread-safe as the library is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

// The library's text, or none when it gives no result. U+0000 in the text is read as a space
// (C would cut the text short there and lose the rest).
std::optional<std::string> verbalithNormalize(std::string_view text, std::string_view languageCode);

}  // namespace kestrune::tts
