// The text of the error (of the given type) an action throws, or "no error"; errors of other
// types propagate.
#pragma once

#include <exception>
#include <functional>
#include <string>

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

}  // namespace kestrune::tts::testing
