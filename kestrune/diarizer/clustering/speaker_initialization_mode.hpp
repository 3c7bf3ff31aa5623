// How loading known speakers into the speaker manager treats the speakers already there.
#pragma once

namespace kestrune::diarizer {

enum class SpeakerInitializationMode { reset, merge, overwrite, skip };

}  // namespace kestrune::diarizer
