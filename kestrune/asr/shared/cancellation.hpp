// The recognizers' cancellation check: a stop request ends the work with the cancellation error.
#pragma once

#include <stop_token>

#include "tarvenic/hub/url_error.hpp"

namespace kestrune::asr {

inline void checkCancellation(const std::stop_token& stopToken) {
    if (stopToken.stop_requested()) throw tarvenic::hub::CancellationError();
}

}  // namespace kestrune::asr
