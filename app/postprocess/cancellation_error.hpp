#pragma once

#include <stdexcept>

namespace quorvane::postprocess {

// Thrown when the caller's stop token asked a long load to end.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("The operation was cancelled.") {}
};

}  // namespace quorvane::postprocess
