// The arithmetic of one LuxTts pass: duration, time schedule, frame-to-token map, Euler update
// and the seeded Gaussian noise.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::tts::LuxTtsSolver {

// promptFrames + ceil(promptFrames / promptTokenCount × textTokenCount / speed), held at the
// largest 64-bit count when it is larger (or not a number).
std::int64_t featuresLength(std::int64_t promptFrames, std::int64_t promptTokenCount, std::int64_t textTokenCount,
                            double speed);
// numSteps + 1 shifted times from 0 to 1.
std::vector<double> timeSteps(int numSteps, double tShift);
// Frame f covers token f / k with k = featuresLength / tokensCount; the remainder frames take
// the pad slot (tokensCount). Throws LuxTtsError::degenerateDuration when k < 1.
std::vector<std::int64_t> tokensIndex(std::int64_t tokensCount, std::int64_t featuresLength);
std::vector<double> anchorEulerUpdate(const std::vector<double>& x, const std::vector<double>& v, double tCur,
                                      double tNext, bool isLast);
// `count` standard normal values from SplitMix64 (seed 0 stands for 0xDEADBEEFCAFEBABE), two
// draws per value by Box-Muller.
std::vector<float> gaussianNoise(std::uint64_t seed, std::size_t count);

}  // namespace kestrune::tts::LuxTtsSolver
