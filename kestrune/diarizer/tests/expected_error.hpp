// A check that a call throws one error type, of the expected kind and text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrune::diarizer::testing {

// Fails unless `action` throws an `Error` of `kind` whose text, as `textOf` reads it, is `text`.
template <class Error, class Action, class TextOf>
void expectError(Action&& action, typename Error::Kind kind, const std::string& text, TextOf textOf) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(std::invoke(textOf, error), text);
    }
}

}  // namespace kestrune::diarizer::testing
