// A check that a call throws the Whisper error it should.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "osmilune/core/whisper_error.hpp"

namespace osmilune::testing_support {

// Fails unless `call` throws a WhisperError equal to `expected`.
template <typename Call>
void expectWhisperError(Call&& call, const WhisperError& expected) {
    try {
        call();
        ADD_FAILURE() << "no error, expected " << expected.what();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error, expected) << error.what();
    }
}

}  // namespace osmilune::testing_support
