// The message of the exception a call throws, or "(no error)".
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace kestrune::testing {

inline std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace kestrune::testing
