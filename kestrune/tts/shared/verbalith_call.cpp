#include "kestrune/tts/shared/verbalith_call.hpp"

#include "platform/unicode/utf8.hpp"
#include "verbalith/capi/roro.h"

namespace kestrune::tts {

std::optional<std::string> verbalithNormalize(std::string_view text, std::string_view languageCode) {
    if (text.find('\0') != std::string_view::npos || languageCode.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string textCopy(text);
    const std::string codeCopy(languageCode);
    char* result = roro_tn_fst(textCopy.c_str(), codeCopy.c_str());
    if (result == nullptr) return std::nullopt;
    std::string copy = platform::unicode::decodeUtf8Lossy(result);
    roro_free_string(result);
    return copy;
}

}  // namespace kestrune::tts
