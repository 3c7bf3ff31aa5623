// Cuts the log-mel features of a whole recording into model chunks: the first chunk has no
// left context, later ones the configured one, and every chunk its full right context.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kestrune/shared/sortformer_config.hpp"

namespace kestrune {

class SortformerFeatureLoader {
public:
    struct Chunk {
        std::vector<float> chunkFeatures;  // frame-major, melFeatures values per mel frame
        std::int64_t chunkLength = 0;
        std::int64_t leftOffset = 0;
        std::int64_t rightOffset = 0;
    };

    // `audio`: the whole recording, 16 kHz mono.
    SortformerFeatureLoader(const SortformerConfig& config, std::span<const float> audio);

    // The next chunk, or nothing once no further full chunk exists.
    std::optional<Chunk> next();

    std::int64_t numChunks() const { return numChunks_; }
    std::int64_t lc() const { return lc_; }
    std::int64_t rc() const { return rc_; }
    std::int64_t chunkLen() const { return chunkLen_; }
    std::int64_t featLength() const { return featLength_; }

private:
    std::int64_t numChunks_ = 0;
    std::int64_t lc_ = 0, rc_ = 0, chunkLen_ = 0;
    std::int64_t melFeatures_ = 0;
    std::vector<float> featSeq_;
    std::int64_t featLength_ = 0, featSeqLength_ = 0;
    std::int64_t startFeat_ = 0, endFeat_ = 0;
};

}  // namespace kestrune
