#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/transcription/raw_segment.hpp"

namespace quorvane::transcription {

// What the transcription job needs of a speech-recognition engine.
class TranscriptionEngine {
public:
    virtual ~TranscriptionEngine() = default;

    // Stored as the `engine` of every transcript this engine writes; fixed per
    // engine (see EngineKind).
    virtual std::string id() const = 0;

    // The track's raw segments in time order. `samples` are 16 kHz mono;
    // `progress` gets the fraction done (0 to 1) from any thread, any number
    // of times. Throws TranscriptionError (or an error of the engine's back
    // end), or CancellationError once `stop` is requested.
    virtual std::vector<RawSegment> transcribe(const std::vector<float>& samples,
                                               const std::function<void(double)>& progress,
                                               std::stop_token stop = {}) = 0;
};

}  // namespace quorvane::transcription
