// The PocketTTS engine's own error: the cases and texts of TTSError in a type of its own.
#pragma once

#include "kestrune/tts/synthesis_error.hpp"

namespace kestrune::tts {

struct PocketTTSErrorTag;
using PocketTTSError = SynthesisError<PocketTTSErrorTag>;

}  // namespace kestrune::tts
