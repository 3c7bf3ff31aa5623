#pragma once

#include "kestrune/shared/app_logger.hpp"

namespace kestrune {

// The one log category of the model downloads, whatever part of them writes.
const AppLogger& downloadLogger();

}  // namespace kestrune
