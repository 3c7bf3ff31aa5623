// Inputs the band-recipe recognizer tests share: the spoken script, its text, and encoder
// outputs whose frames pick one band each.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrune/shared/tests/error_text.hpp"
#include "platform/ml/multi_array.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr::testing {

// The names these tests build their models, frames and checks with; a test takes them with
// `using namespace testing;`.
namespace band {
using namespace test_support::ml::band;
}
using kestrune::testing::errorOf;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

// Speech of five words with pauses between them, and its text.
inline const std::vector<test_support::ml::band::Step> bandScript = {
    {0, 5}, {1, 4}, {0, 2}, {2, 4}, {0, 2}, {3, 4}, {6, 3}, {0, 2}, {4, 4}, {0, 3}, {5, 4}, {0, 2}};
inline constexpr const char* bandScriptText = "alpha bravo charlies delta echo";

// An encoder output whose frames are one-hots of the given bands.
inline platform::ml::MultiArray bandFrames(const test_support::ml::band::BandRecipe& recipe,
                                           const std::vector<std::int64_t>& bands) {
    platform::ml::MultiArray encoded({1, recipe.bands(), std::int64_t(bands.size())},
                                     platform::ml::MultiArrayDataType::Float32);
    for (std::size_t t = 0; t < bands.size(); ++t) encoded.setValueAt({0, bands[t], std::int64_t(t)}, 1.0);
    return encoded;
}

}  // namespace kestrune::asr::testing
