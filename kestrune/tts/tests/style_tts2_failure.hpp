// The text of the StyleTTS2 error a call throws, or "no error".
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

}  // namespace kestrune::tts::testing
