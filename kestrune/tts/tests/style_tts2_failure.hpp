// The text of the StyleTTS2 error a call throws, or "no error", and the texts several tests expect.
#pragma once

#include <functional>
#include <string>

#include "kestrune/tts/style_tts2/style_tts2_error.hpp"

namespace kestrune::tts::testing {

inline std::string styleTTS2Failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const StyleTTS2Error& error) {
        return error.what();
    }
    return "no error";
}

inline const std::string styleTTS2NotInitialized =
    "StyleTTS2 manager has not been initialized. Call initialize() first.";

}  // namespace kestrune::tts::testing
