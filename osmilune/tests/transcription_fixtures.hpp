// Segments and words with only the fields a test sets; the rest keep their defaults.
#pragma once

#include "osmilune/core/transcription_result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace osmilune::testing_support {

inline TranscriptionSegment segment(float start, float end, std::string text,
                                    std::optional<std::vector<WordTiming>> words = std::nullopt) {
    TranscriptionSegment s;
    s.start = start;
    s.end = end;
    s.text = std::move(text);
    s.words = std::move(words);
    return s;
}

inline WordTiming word(std::string text, float start = 0, float end = 0) {
    WordTiming w;
    w.word = std::move(text);
    w.start = start;
    w.end = end;
    return w;
}

}  // namespace osmilune::testing_support
