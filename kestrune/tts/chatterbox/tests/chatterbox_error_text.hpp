// The text of the malformed-asset error an action throws, or "(no error)".
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"

namespace kestrune::tts::chatterbox_test {

inline std::string malformedText(const std::function<void()>& action) {
    try {
        action();
    } catch (const ChatterboxError& e) {
        EXPECT_EQ(e.kind(), ChatterboxError::Kind::malformedAsset);
        return e.errorDescription();
    }
    return "(no error)";
}

}  // namespace kestrune::tts::chatterbox_test
