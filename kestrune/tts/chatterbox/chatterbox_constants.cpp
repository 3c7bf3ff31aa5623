#include "kestrune/tts/chatterbox/chatterbox_constants.hpp"

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {

namespace ChatterboxConstants {

const std::set<std::string>& supportedLanguages() {
    static const std::set<std::string> codes{"ar", "da", "de", "el", "en", "es", "fi", "fr", "hi",
                                             "it", "ms", "nl", "no", "pl", "pt", "sv", "sw", "tr"};
    return codes;
}

const std::set<std::string>& unsupportedLanguages() {
    static const std::set<std::string> codes{"zh", "ja", "he", "ko", "ru"};
    return codes;
}

std::string checkedLanguage(std::string_view code) {
    std::string lowered = platform::unicode::lowercased(code);
    if (!supportedLanguages().contains(lowered)) throw ChatterboxError::unsupportedLanguage(lowered);
    return lowered;
}

}  // namespace ChatterboxConstants

}  // namespace kestrune::tts
