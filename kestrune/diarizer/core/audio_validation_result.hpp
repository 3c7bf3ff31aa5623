// The online diarizer's verdict on a piece of audio, with one text per problem found.
#pragma once

#include <string>
#include <vector>

namespace kestrune::diarizer {

struct AudioValidationResult {
    bool isValid = false;
    float durationSeconds = 0;
    std::vector<std::string> issues;
};

}  // namespace kestrune::diarizer
