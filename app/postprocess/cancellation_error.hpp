#pragma once

#include "tarvenic/hub/url_error.hpp"

namespace quorvane::postprocess {

// Thrown when the caller's stop token asked a long load to end; the packages' own type, so a
// cancellation from the engine is recognised as one here too.
using CancellationError = tarvenic::hub::CancellationError;

}  // namespace quorvane::postprocess
