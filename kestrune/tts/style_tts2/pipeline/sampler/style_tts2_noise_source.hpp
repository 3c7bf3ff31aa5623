// The diffusion noise: the synthesizers' seeded Gaussian stream, drawn continuously.
#pragma once

#include "kestrune/tts/shared/seeded_gaussian.hpp"

namespace kestrune::tts {

using StyleTTS2NoiseSource = SeededGaussian;

}  // namespace kestrune::tts
