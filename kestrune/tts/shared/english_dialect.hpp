// The English a synthesizer speaks: American or British. They read a numeric date in another
// order (11/05 is November 5 or 11 May) and spell their units apart (meters, metres).
#pragma once

namespace kestrune::tts {

enum class EnglishDialect { american, british };

}  // namespace kestrune::tts
