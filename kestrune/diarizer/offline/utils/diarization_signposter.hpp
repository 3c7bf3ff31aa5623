// The signposter the offline diarizer's stages mark their costly intervals with: the subsystem
// "com.kestrune.diarization" in the points-of-interest category. A plain value; copies file
// under the same names.
#pragma once

#include "platform/base/signposter.hpp"

namespace kestrune::diarizer {

platform::Signposter diarizationSignposter();

}  // namespace kestrune::diarizer
