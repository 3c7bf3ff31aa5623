// The text of the engine error an action throws, or "no error".
#pragma once

#include <functional>
#include <string>

#include "kestrune/tts/pocket_tts_error.hpp"
#include "kestrune/tts/tests/error_text.hpp"

namespace kestrune::tts::testing {

// Only an engine error counts; any other exception fails the test.
inline std::string pocketTtsFailure(const std::function<void()>& action) { return failure<PocketTTSError>(action); }

}  // namespace kestrune::tts::testing
