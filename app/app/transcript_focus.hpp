#pragma once

#include <optional>

#include "platform/base/uuid.hpp"

namespace quorvane::app {

// A request to show a place in a transcript: which recording, which of its
// transcripts and the phrase's start second. Every request carries a new
// token, so asking twice for the same place is two different values and the
// views act on it again.
struct TranscriptFocus {
    platform::Uuid recordingID;
    platform::Uuid transcriptID;
    double startSec = 0;
    platform::Uuid token;

    // A new request with a fresh token; no second means the start (0).
    static TranscriptFocus make(const platform::Uuid& recordingID, const platform::Uuid& transcriptID,
                                std::optional<double> startSec) {
        return {recordingID, transcriptID, startSec.value_or(0), platform::Uuid::random()};
    }

    friend bool operator==(const TranscriptFocus&, const TranscriptFocus&) = default;
};

}  // namespace quorvane::app
