#pragma once

#include <stop_token>

#include "tarvenic/hub/url_error.hpp"

namespace quorvane::transcription {

// Thrown when the caller's stop token asked a long load to end; the packages' own type, so a
// cancellation from the engine is recognised as one here too.
using CancellationError = tarvenic::hub::CancellationError;

inline void throwIfStopped(std::stop_token stop) {
    if (stop.stop_requested()) throw CancellationError();
}

}  // namespace quorvane::transcription
