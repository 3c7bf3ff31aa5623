// The two producers of Nemotron-3 model chunks, cut by the same rules: the streaming front end
// computes mel frames as audio arrives (its pre-emphasis continuing across calls) and hands out
// a chunk once its core and look-ahead exist, or whatever is left once the stream is final; the
// feature loader cuts the mel frames of a whole recording. A chunk's features are always
// chunkMelFrames x 128 values, its frames followed by zero frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kestrune/diarizer/nemotron3/nemotron3_config.hpp"
#include "kestrune/shared/audio_mel_spectrogram.hpp"

namespace kestrune {

struct Nemotron3Chunk {
    std::vector<float> features;
    int length = 0;       // valid frames: left context, core and right context
    int leftOffset = 0;   // context frames actually included
    int rightOffset = 0;
};

class Nemotron3StreamingFrontend {
public:
    explicit Nemotron3StreamingFrontend(const Nemotron3Config& config);

    void appendAudio(std::span<const float> samples);
    std::optional<Nemotron3Chunk> nextChunk(bool final);
    void reset();

    std::int64_t melFramesComputed() const { return melFramesComputed_; }
    std::int64_t samplesReceived() const { return samplesReceived_; }
    std::int64_t retainedSamples() const { return static_cast<std::int64_t>(audio_.size()); }

private:
    void computeMel(bool final);

    Nemotron3Config config_;
    AudioMelSpectrogram mel_;
    float preemph_ = 0.97f;
    std::vector<float> audio_;
    std::int64_t audioStart_ = 0;
    std::int64_t samplesReceived_ = 0;
    std::vector<float> melCache_;
    std::int64_t melCacheStart_ = 0;
    std::int64_t melFramesComputed_ = 0;
    std::int64_t nextCoreMel_ = 0;
};

class Nemotron3FeatureLoader {
public:
    Nemotron3FeatureLoader(const Nemotron3Config& config, std::vector<float> featSeq, std::int64_t featLength,
                           std::int64_t featSeqLength);
    std::optional<Nemotron3Chunk> next();
    std::int64_t startFeat() const { return startFeat_; }

private:
    std::int64_t lcMel_, rcMel_, coreMel_, melFeatures_, capacityMel_;
    std::vector<float> featSeq_;
    std::int64_t featLength_, featSeqLength_;
    std::int64_t startFeat_ = 0;
};

}  // namespace kestrune
