#include "kestrune/tts/lux_tts/pipeline/lux_tts_solver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/shared/seeded_gaussian.hpp"

namespace kestrune::tts::LuxTtsSolver {

std::int64_t featuresLength(std::int64_t promptFrames, std::int64_t promptTokenCount, std::int64_t textTokenCount,
                            double speed) {
    const double perToken = static_cast<double>(promptFrames) / static_cast<double>(promptTokenCount);
    const double generated = std::ceil(perToken * static_cast<double>(textTokenCount) / speed);
    // Checked before it becomes a count: a speed near 0 asks for more frames than 64 bits hold.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    if (!(generated < static_cast<double>(most - promptFrames))) return most;
    return promptFrames + static_cast<std::int64_t>(generated);
}

std::vector<double> timeSteps(int numSteps, double tShift) {
    std::vector<double> times;
    for (int i = 0; i <= numSteps; ++i) {
        const double t = static_cast<double>(i) / numSteps;
        times.push_back(tShift * t / ((tShift - 1) * t + 1));
    }
    return times;
}

std::vector<std::int64_t> tokensIndex(std::int64_t tokensCount, std::int64_t featuresLength) {
    const std::int64_t k = tokensCount > 0 ? featuresLength / tokensCount : 0;
    if (k < 1) throw LuxTtsError::degenerateDuration(featuresLength, tokensCount);
    std::vector<std::int64_t> index(static_cast<std::size_t>(featuresLength));
    for (std::int64_t f = 0; f < featuresLength; ++f) index[f] = f < tokensCount * k ? f / k : tokensCount;
    return index;
}

std::vector<double> anchorEulerUpdate(const std::vector<double>& x, const std::vector<double>& v, double tCur,
                                      double tNext, bool isLast) {
    std::vector<double> result(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double x0 = x[i] + (1 - tCur) * v[i];
        result[i] = isLast ? x0 : (1 - tNext) * (x[i] - tCur * v[i]) + tNext * x0;
    }
    return result;
}

std::vector<float> gaussianNoise(std::uint64_t seed, std::size_t count) {
    return SeededGaussian(seed).nextGaussianArray(count);
}

}  // namespace kestrune::tts::LuxTtsSolver
