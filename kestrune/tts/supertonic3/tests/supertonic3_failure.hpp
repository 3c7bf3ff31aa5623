// The description of the Supertonic3Error a call raises, checking its kind; "no error" when
// the call returns.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

namespace kestrune::tts {

inline std::string supertonic3Failure(const std::function<void()>& call, Supertonic3Error::Kind expected) {
    try {
        call();
    } catch (const Supertonic3Error& error) {
        EXPECT_EQ(error.kind(), expected) << error.what();
        return error.errorDescription();
    }
    return "no error";
}

}  // namespace kestrune::tts
