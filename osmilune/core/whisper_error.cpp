#include "osmilune/core/whisper_error.hpp"

#include "tarvenic/core/logging.hpp"

namespace osmilune {

std::string WhisperError::errorDescription() const {
    std::string text = what();
    tarvenic::Logging::error(text);
    return text;
}

}  // namespace osmilune
