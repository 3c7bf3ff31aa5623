// Continuous integrate-and-fire: walks the encoder frames adding one weight per frame, and each
// time the running sum reaches a whole token emits the weighted sum of the frames that made it;
// a tail weight after the last frame lets a nearly complete token fire. Single precision
// throughout; a pure function.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::asr {

struct ParaformerCif {
    struct Result {
        std::vector<std::vector<float>> embeds;
        std::vector<std::int64_t> fireFrames;  // the row at which each token fired; the tail is T
    };
    // `alphas` holds at least one weight per row; rows are of equal length.
    static Result integrateAndFireWithFireFrames(const std::vector<std::vector<float>>& encRows,
                                                 const std::vector<float>& alphas);
};

}  // namespace kestrune::asr
