// The text of the error (of the given type) an action throws, or "no error"; errors of other
// types propagate.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "kestrune/tts/pocket_tts_error.hpp"

namespace kestrune::tts::testing {

template <typename Error = std::exception>
std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// Only an engine error counts; any other exception fails the test.
inline std::string pocketTtsFailure(const std::function<void()>& action) { return failure<PocketTTSError>(action); }

}  // namespace kestrune::tts::testing
