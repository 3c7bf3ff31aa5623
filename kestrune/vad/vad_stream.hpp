// The streaming voice-activity state machine's state, events and per-chunk results. The state
// lives with the caller: start from VadStreamState::initial() and pass each result's state with
// the next chunk, in order and without gaps.
#pragma once

#include <cstdint>
#include <optional>

#include "kestrune/vad/vad_state.hpp"

namespace kestrune {

struct VadStreamState {
    VadState modelState = VadState::initial();
    bool triggered = false;                    // inside speech
    std::optional<std::int64_t> tempEndSample;  // processed count at the first silent chunk of a pause
    std::int64_t processedSamples = 0;

    static VadStreamState initial() { return {}; }
    bool operator==(const VadStreamState&) const = default;
};

struct VadStreamEvent {
    enum class Kind { speechStart, speechEnd };

    Kind kind;
    std::int64_t sampleIndex;    // from the start of the stream
    std::optional<double> time;  // seconds, when the caller asked for them

    bool isStart() const { return kind == Kind::speechStart; }
    bool isEnd() const { return kind == Kind::speechEnd; }
    bool operator==(const VadStreamEvent&) const = default;
};

struct VadStreamResult {
    VadStreamState state;
    std::optional<VadStreamEvent> event;
    float probability = 0;
};

}  // namespace kestrune
