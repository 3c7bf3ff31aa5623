#include "kestrune/tts/chatterbox/pipeline/split_mix64.hpp"

#include <cmath>

namespace kestrune::tts {

float SplitMix64::nextGaussian() {
    double u1 = nextUnit();
    if (u1 <= 1e-12) u1 = 1e-12;
    const double u2 = nextUnit();
    return float(std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
}

}  // namespace kestrune::tts
