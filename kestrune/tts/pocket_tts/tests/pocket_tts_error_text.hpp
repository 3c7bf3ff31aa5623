// The text of the error an action throws, or "no error".
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace kestrune::tts::testing {

inline std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace kestrune::tts::testing
