#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"
#include "test_support/environment/scoped_environment.hpp"

namespace kestrune::asr {
namespace {

using test_support::ScopedEnvironment;

TEST(ContextBiasingConstants, VocabularySizeTiersIncludeTheirUpperBound) {
    const std::pair<std::int64_t, float> tiers[] = {{-3, 0.5f}, {0, 0.5f},  {1, 0.5f},   {10, 0.5f},
                                                    {11, 0.55f}, {100, 0.55f}, {101, 0.6f}, {10000, 0.6f}};
    for (auto [size, similarity] : tiers) {
        EXPECT_EQ(ContextBiasingConstants::rescorerConfig(size),
                  (ContextBiasingConstants::VocabSizeConfig{similarity, 4.5f}))
            << size;
    }
}

TEST(ContextBiasingConstants, TaperPivotTakesOnlyAWholeSignedDecimal) {
    const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
        {"+7", 7}, {"-3", -3}, {"007", 7}, {" 7", 1}, {"7 ", 1}, {"7.0", 1}, {"0x10", 1},
        {"", 1},   {"12345678901234567890", 1}, {std::nullopt, 1}};
    for (const auto& [value, expected] : cases) {
        ScopedEnvironment variable("VELM_CBW_TAPER_PIVOT", value);
        EXPECT_EQ(ContextBiasingConstants::defaultShortTermCbwTaperPivot(), expected) << value.value_or("(unset)");
    }
}

TEST(ContextBiasingConstants, FloatOverridesFollowTheCLibraryAndRefuseSurroundingSpace) {
    const std::pair<std::string, float> cases[] = {{"1e1", 10.0f}, {".5", 0.5f}, {"0x1p-1", 0.5f}, {"-2.25", -2.25f},
                                                   {" 2", 2.0f},   {"2 ", 2.0f}, {"2,5", 2.0f},    {"", 2.0f}};
    for (const auto& [value, expected] : cases) {
        ScopedEnvironment variable("VELM_CBW_TAPER_EXP", value);
        EXPECT_EQ(ContextBiasingConstants::defaultShortTermCbwTaperExponent(), expected) << "'" << value << "'";
    }
    {
        ScopedEnvironment variable("VELM_CBW_TAPER_EXP", "INF");
        EXPECT_TRUE(std::isinf(ContextBiasingConstants::defaultShortTermCbwTaperExponent()));
    }
    {
        ScopedEnvironment variable("VELM_CBW_TAPER_EXP", "nan");
        EXPECT_TRUE(std::isnan(ContextBiasingConstants::defaultShortTermCbwTaperExponent()));
    }
    // No clamping of similarities; each variable is its own.
    ScopedEnvironment similarity("VELM_SPOTTER_MIN_SIM", "1.5");
    ScopedEnvironment multiWord("VELM_SPOTTER_MIN_SIM_MULTI", std::nullopt);
    EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueMinSimilarity(), 1.5f);
    EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueMultiWordMinSimilarity(), 0.0f);
}

TEST(ContextBiasingConstants, RescueSwitchReadsWordsInAnyCaseAndIsReadAtEveryAccess) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"YES", true},   {"On", true},     {"1", true},  {"true", true}, {"Off", false}, {"FALSE", false},
        {"0", false},    {"No", false},    {"2", true},  {" true", true}, {"enabled", true}, {"", true},
        {std::nullopt, true}};
    for (const auto& [value, expected] : cases) {
        ScopedEnvironment variable("VELM_SPOTTER_RESCUE", value);
        EXPECT_EQ(ContextBiasingConstants::defaultSpotterRescueEnabled(), expected) << value.value_or("(unset)");
    }
}

}  // namespace
}  // namespace kestrune::asr
