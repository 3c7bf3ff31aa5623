// Text in Unicode normalization form C, the form the dictionaries and lexicons key their entries on.
#pragma once

#include <string>
#include <string_view>

#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {

inline std::string nfcText(std::string_view text) {
    return platform::unicode::normalize(text, platform::unicode::NormalizationForm::nfc);
}

}  // namespace kestrune::tts
