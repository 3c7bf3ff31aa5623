// Turns text with inline phoneme, sub and say-as tags into the plain text to speak, with
// one phonetic override per phoneme tag. Never fails: other markup stays as written.
// Pure; any thread may call it.
//
//     SSMLProcessor::process("Say <phoneme ph=\"h ə l oʊ\">hello</phoneme> now.");
#pragma once

#include <string_view>

#include "kestrune/tts/ssml/ssml_processing_result.hpp"

namespace kestrune::tts {

struct SSMLProcessor {
    static SSMLProcessingResult process(std::string_view text);
};

}  // namespace kestrune::tts
