#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/context_biasing_constants.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "kestrune/shared/strict_float.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/environment_variable.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {
namespace {

std::optional<std::int64_t> envInt(const char* name) {
    const auto value = platform::environmentVariable(name);
    return value ? parseStrictInteger(*value) : std::nullopt;
}

std::optional<float> envFloat(const char* name) {
    const auto value = platform::environmentVariable(name);
    return value ? parseStrictFloat(*value) : std::nullopt;
}

std::optional<bool> envBool(const char* name) {
    const auto value = platform::environmentVariable(name);
    if (!value) return std::nullopt;
    const std::string lowered = platform::unicode::asciiLowercased(*value);
    if (lowered == "1" || lowered == "true" || lowered == "yes" || lowered == "on") return true;
    if (lowered == "0" || lowered == "false" || lowered == "no" || lowered == "off") return false;
    return std::nullopt;
}

}  // namespace

std::int64_t ContextBiasingConstants::defaultShortTermCbwTaperPivot() {
    return envInt("VELM_CBW_TAPER_PIVOT").value_or(1);
}

float ContextBiasingConstants::defaultShortTermCbwTaperExponent() {
    return envFloat("VELM_CBW_TAPER_EXP").value_or(2.0f);
}

float ContextBiasingConstants::defaultSpotterRescueMinSimilarity() {
    return envFloat("VELM_SPOTTER_MIN_SIM").value_or(0.0f);
}

float ContextBiasingConstants::defaultSpotterRescueMultiWordMinSimilarity() {
    return envFloat("VELM_SPOTTER_MIN_SIM_MULTI").value_or(0.0f);
}

bool ContextBiasingConstants::defaultSpotterRescueEnabled() {
    return envBool("VELM_SPOTTER_RESCUE").value_or(true);
}

ContextBiasingConstants::VocabSizeConfig ContextBiasingConstants::rescorerConfig(std::int64_t vocabSize) {
    if (vocabSize <= largeVocabThreshold) return {0.5f, 4.5f};
    if (vocabSize <= extraLargeVocabThreshold) return {0.55f, 4.5f};
    return {0.6f, 4.5f};
}

}  // namespace kestrune::asr
