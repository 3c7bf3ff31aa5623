#include "kestrune/tts/shared/verbalith_call.hpp"

#include <algorithm>

#include "platform/unicode/utf8.hpp"
#include "verbalith/capi/roro.h"

namespace kestrune::tts {

std::optional<std::string> verbalithNormalize(std::string_view text, std::string_view languageCode) {
    if (languageCode.find('\0') != std::string_view::npos) return std::nullopt;
    // C would end the text at its first U+0000; read as a space, the words after it stay.
    std::string textCopy(text);
    std::replace(textCopy.begin(), textCopy.end(), '\0', ' ');
    const std::string codeCopy(languageCode);
    char* result = roro_tn_fst(textCopy.c_str(), codeCopy.c_str());
    if (result == nullptr) return std::nullopt;
    std::string copy = platform::unicode::decodeUtf8Lossy(result);
    roro_free_string(result);
    return copy;
}

}  // namespace kestrune::tts
