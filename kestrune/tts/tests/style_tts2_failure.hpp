// The text of the StyleTTS2 error a call throws, or "no error", and the texts several tests expect.
#pragma once

#include <functional>
#include <string>

#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "kestrune/tts/tests/error_text.hpp"

namespace kestrune::tts::testing {

inline std::string styleTTS2Failure(const std::function<void()>& call) { return failure<StyleTTS2Error>(call); }

inline const std::string styleTTS2NotInitialized =
    "StyleTTS2 manager has not been initialized. Call initialize() first.";

}  // namespace kestrune::tts::testing
