// The geometry an LS-EEND model declares about itself in its "config" metadata entry.
#pragma once

#include <cstdint>
#include <string>

namespace kestrune {

struct LSEENDMetadata {
    std::int64_t chunkSize = 0;        // output frames per model call
    float frameDurationSeconds = 0;    // one output frame
    std::int64_t maxSpeakers = 0;
    std::int64_t sampleRate = 0;
    std::int64_t maxNspks = 0;         // speaker dimension of the decoder state
    std::int64_t hopLength = 0;
    std::int64_t winLength = 0;
    std::int64_t nMels = 0;
    std::int64_t contextSize = 0;      // mel frames of left context
    std::int64_t subsampling = 0;      // mel frames per output frame
    std::int64_t convDelay = 0;        // output frames the output lags the input
    std::int64_t nUnits = 0;
    std::int64_t nHeads = 0;
    std::int64_t encNLayers = 0;
    std::int64_t decNLayers = 0;
    std::int64_t convKernelSize = 0;

    bool operator==(const LSEENDMetadata&) const = default;

    // Mel frames per call: the chunk with both contexts.
    std::int64_t melFrames() const { return (chunkSize - 1) * subsampling + 2 * contextSize + 1; }
    // The smallest power of two at least winLength.
    std::int64_t nFFT() const;
    std::int64_t headDim() const { return nHeads != 0 ? nUnits / nHeads : 0; }

    // All sixteen keys required, in the field names or snake case (hop_length); the JSON
    // library's error passes through for anything else.
    static LSEENDMetadata fromJson(const std::string& text);
    // The field names as keys.
    std::string toJson() const;
};

}  // namespace kestrune
