// How one recognition pass declares its lengths, and the rules of the empty-decode recovery
// that retries a silent result of audible speech under other length declarations.
//
//   for (const auto policy : InferenceLengthPolicy::emptyDecodeRecoveryPolicies()) { ... }
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_hypothesis.hpp"

namespace kestrune::asr {

struct InferenceLengthPolicy {
    static constexpr int encoderFull = 1;       // "mel_length" covers the whole spectrogram
    static constexpr int preprocessorFull = 2;  // "audio_length" covers the whole buffer
    static constexpr int trimmedTail = 4;       // the end of the real audio is silenced

    int rawValue = 0;

    bool contains(int member) const { return (rawValue & member) == member; }
    // Member names joined by "+", "actual" for the ordinary pass.
    std::string description() const;
    bool operator==(const InferenceLengthPolicy&) const = default;

    // Tried in this order; none combines encoderFull with preprocessorFull.
    static const std::vector<InferenceLengthPolicy>& emptyDecodeRecoveryPolicies();
};

// Samples kept by trimmedTail for an effective length: the largest multiple of 1,280 not above
// max(length - 3,200, 32,000).
std::int64_t trimmedTailKeptSamples(std::int64_t effectiveLength);

// A window of at least 2 s whose first min(count, actualLength) samples reach an RMS of 0.003.
bool shouldRecoverEmptyDecode(std::span<const float> samples, std::int64_t actualLength);

// Two tokens or more with a mean confidence of at least 0.7.
bool recoveryIsCredible(const TdtHypothesis& hypothesis);

struct FrameAlignedAudio {
    std::vector<float> samples;
    std::int64_t frameAlignedLength = 0;
};

// Pads the samples with zeros to a whole encoder frame when that stays within one model window.
FrameAlignedAudio frameAlignedAudio(std::vector<float> samples, bool allowAlignment);

}  // namespace kestrune::asr
