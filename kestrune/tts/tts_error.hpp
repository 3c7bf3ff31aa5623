// The synthesis side's shared error, thrown by the code every synthesis engine shares (the
// lexicon cache among it).
//
//   throw TTSError::processingFailed("Missing lexicon cache (expected us_lexicon_cache.json)");
#pragma once

#include "kestrune/tts/synthesis_error.hpp"

namespace kestrune::tts {

struct TTSErrorTag;
using TTSError = SynthesisError<TTSErrorTag>;

}  // namespace kestrune::tts
