#include "kestrune/tts/style_tts2/pipeline/sampler/style_tts2_diffusion_schedule.hpp"

#include <cmath>

namespace kestrune::tts::StyleTTS2DiffusionSchedule {

std::vector<double> karrasSigmas(int numSteps, double sigmaMin, double sigmaMax, double rho) {
    const double a = std::pow(sigmaMax, 1 / rho), b = std::pow(sigmaMin, 1 / rho);
    std::vector<double> sigmas;
    for (int i = 0; i < numSteps; ++i)
        sigmas.push_back(std::pow(a + static_cast<double>(i) / (numSteps - 1) * (b - a), rho));
    sigmas.push_back(0);
    return sigmas;
}

}  // namespace kestrune::tts::StyleTTS2DiffusionSchedule
