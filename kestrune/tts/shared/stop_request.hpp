// The synthesis front ends' stop check, made inside their loops over the text: a stop request
// ends the work with the cancellation error, so a long text never holds a stop back.
#pragma once

#include <stop_token>

#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {

inline void throwIfStopRequested(const std::stop_token& stop) {
    if (stop.stop_requested()) throw tarvenic::hub::CancellationError();
}

}  // namespace kestrune::tts
