// The Karras noise schedule of the style diffusion.
#pragma once

#include <vector>

namespace kestrune::tts::StyleTTS2DiffusionSchedule {

// numSteps (>= 2) sigmas from sigmaMax down to sigmaMin, then 0.
std::vector<double> karrasSigmas(int numSteps, double sigmaMin, double sigmaMax, double rho);

}  // namespace kestrune::tts::StyleTTS2DiffusionSchedule
