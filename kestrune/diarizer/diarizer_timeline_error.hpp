// The one failure of a diarizer timeline: a prediction array that is not whole frames.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrune::diarizer {

class DiarizerTimelineError : public std::runtime_error {
public:
    enum class Kind { misalignedFinalizedPredictions, misalignedTentativePredictions };

    DiarizerTimelineError(Kind kind, std::int64_t length, std::int64_t speakers)
        : std::runtime_error(describe(kind, length, speakers)), kind_(kind), length_(length), speakers_(speakers) {}

    static DiarizerTimelineError misalignedFinalizedPredictions(std::int64_t length, std::int64_t speakers) {
        return {Kind::misalignedFinalizedPredictions, length, speakers};
    }
    static DiarizerTimelineError misalignedTentativePredictions(std::int64_t length, std::int64_t speakers) {
        return {Kind::misalignedTentativePredictions, length, speakers};
    }

    Kind kind() const { return kind_; }
    std::int64_t length() const { return length_; }
    std::int64_t speakers() const { return speakers_; }

private:
    static std::string describe(Kind kind, std::int64_t length, std::int64_t speakers) {
        const char* which = kind == Kind::misalignedFinalizedPredictions ? "finalized" : "tentative";
        return std::string("The number of ") + which + " predictions (" + std::to_string(length) +
               ") isn't a multiple of the speaker count (" + std::to_string(speakers) + ").";
    }

    Kind kind_;
    std::int64_t length_;
    std::int64_t speakers_;
};

}  // namespace kestrune::diarizer
