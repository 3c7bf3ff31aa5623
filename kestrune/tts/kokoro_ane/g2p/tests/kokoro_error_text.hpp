// The text of the KokoroAneError a call throws, or "no error", for tests of error messages.
#pragma once

#include <string>

#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"

namespace kestrune::tts::testing {

template <class Call>
std::string kokoroErrorText(Call call) {
    try {
        call();
    } catch (const KokoroAneError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace kestrune::tts::testing
