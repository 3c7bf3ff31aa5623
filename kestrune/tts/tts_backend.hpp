// The synthesis engines of Kestrune, for callers that pick one by name.
#pragma once

namespace kestrune::tts {

enum class TtsBackend {
    pocketTts,
    kokoroAne,
    styletts2,
    supertonic3,
    luxtts,
    neuTts,
    vavazuz,
    chatterbox,
    chatterboxNano,
};

}  // namespace kestrune::tts
