#include "kestrune/diarizer/offline/utils/diarization_signposter.hpp"

#include <string>

namespace kestrune::diarizer {

platform::Signposter diarizationSignposter() {
    return {"com.kestrune.diarization", std::string(platform::Signposter::pointsOfInterest)};
}

}  // namespace kestrune::diarizer
