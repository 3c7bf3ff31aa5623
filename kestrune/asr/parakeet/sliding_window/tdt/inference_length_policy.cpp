#include "kestrune/asr/parakeet/sliding_window/tdt/inference_length_policy.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {
namespace {

constexpr std::int64_t leastRecoverySamples = 32000;  // 2 s
constexpr std::int64_t trimmedTailSamples = 3200;     // 0.2 s
constexpr float leastRecoveryRms = 0.003f;
constexpr float leastCredibleConfidence = 0.7f;

}  // namespace

std::string InferenceLengthPolicy::description() const {
    std::string text;
    for (const auto& [member, name] : {std::pair{encoderFull, "encoderFull"}, std::pair{preprocessorFull, "preprocessorFull"},
                                       std::pair{trimmedTail, "trimmedTail"}}) {
        if (!contains(member)) continue;
        if (!text.empty()) text += '+';
        text += name;
    }
    return text.empty() ? "actual" : text;
}

const std::vector<InferenceLengthPolicy>& InferenceLengthPolicy::emptyDecodeRecoveryPolicies() {
    static const std::vector<InferenceLengthPolicy> policies = {
        {encoderFull}, {preprocessorFull}, {trimmedTail}, {encoderFull | trimmedTail}, {preprocessorFull | trimmedTail}};
    return policies;
}

std::int64_t trimmedTailKeptSamples(std::int64_t effectiveLength) {
    const std::int64_t limit = std::max(effectiveLength - trimmedTailSamples, leastRecoverySamples);
    return limit / encoderFrameSamples * encoderFrameSamples;
}

bool shouldRecoverEmptyDecode(std::span<const float> samples, std::int64_t actualLength) {
    const std::int64_t m = std::min(static_cast<std::int64_t>(samples.size()), actualLength);
    if (m < leastRecoverySamples) return false;
    double sum = 0;
    for (std::int64_t i = 0; i < m; ++i) sum += static_cast<double>(samples[i] * samples[i]);
    return std::sqrt(sum / static_cast<double>(m)) >= static_cast<double>(leastRecoveryRms);
}

bool recoveryIsCredible(const TdtHypothesis& hypothesis) {
    if (hypothesis.ySequence.size() < 2 || hypothesis.tokenConfidences.empty()) return false;
    float sum = 0;
    for (const float confidence : hypothesis.tokenConfidences) sum += confidence;
    return sum / static_cast<float>(hypothesis.tokenConfidences.size()) >= leastCredibleConfidence;
}

FrameAlignedAudio frameAlignedAudio(std::vector<float> samples, bool allowAlignment) {
    const auto n = static_cast<std::int64_t>(samples.size());
    const std::int64_t aligned = (n + encoderFrameSamples - 1) / encoderFrameSamples * encoderFrameSamples;
    if (allowAlignment && aligned > n && aligned <= ASRConstants::maxModelSamples) {
        samples.resize(static_cast<std::size_t>(aligned), 0.0f);
        return {std::move(samples), aligned};
    }
    return {std::move(samples), n};
}

}  // namespace kestrune::asr
