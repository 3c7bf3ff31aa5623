#include "kestrune/tts/chatterbox/chatterbox_constants.hpp"

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {

namespace ChatterboxConstants {

std::string checkedLanguage(std::string_view code) {
    std::string lowered = platform::unicode::lowercased(code);
    if (!supportedLanguages().contains(lowered)) throw ChatterboxError::unsupportedLanguage(lowered);
    return lowered;
}

}  // namespace ChatterboxConstants

}  // namespace kestrune::tts
