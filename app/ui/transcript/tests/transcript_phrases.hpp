#pragma once

// Phrases of a transcript for the views' tests.

#include <string>

#include "app/storage/transcript.hpp"

namespace quorvane::ui::testing_support {

// One phrase of `speaker` from `start` to `end` seconds.
inline storage::Transcript::Segment phrase(storage::Transcript::Speaker speaker, double start, double end,
                                           std::string text = "words") {
    storage::Transcript::Segment segment;
    segment.speaker = speaker;
    segment.start = start;
    segment.end = end;
    segment.text = std::move(text);
    return segment;
}

}  // namespace quorvane::ui::testing_support
