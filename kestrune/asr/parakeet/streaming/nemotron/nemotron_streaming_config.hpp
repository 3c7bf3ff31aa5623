// The geometry of one English Nemotron streaming model set, from its "metadata.json" when the
// folder has one. A key that is absent or not an integral number takes the reader's default,
// which describes 1,120 ms chunks; the built-in default describes 2,240 ms chunks.
//
//   auto config = NemotronStreamingConfig::read(folder / "metadata.json");
//   config.chunkSamples();   // 17,920 for 112 mel frames
#pragma once

#include "platform/ml/model.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::asr {

struct NemotronStreamingConfig {
    std::int64_t sampleRate = 16000;
    std::int64_t melFeatures = 128;
    std::int64_t chunkMelFrames = 224;  // 10 ms mel frames of new audio per chunk
    std::int64_t chunkMs = 2240;
    std::int64_t preEncodeCache = 9;    // mel frames of the previous chunk before each chunk
    std::int64_t totalMelFrames = 233;  // mel frames of one encoder call
    std::int64_t vocabSize = 1024;
    std::int64_t blankIdx = 1024;
    std::int64_t encoderDim = 1024;
    std::int64_t decoderHidden = 640;
    std::int64_t decoderLayers = 2;
    std::vector<std::int64_t> cacheChannelShape = {1, 24, 70, 1024};
    std::vector<std::int64_t> cacheTimeShape = {1, 24, 1024, 8};

    std::int64_t chunkSamples() const { return chunkMelFrames * 160; }

    // Throws the file's read or JSON error, and ASRError "Invalid metadata.json format" when the
    // top level is not an object or a chunk's samples would not fit 64 bits, or with the key
    // (requireUsableNemotronSizes) when a size the recognizer makes its arrays with is out of range.
    static NemotronStreamingConfig read(const std::filesystem::path& metadataFile);

    bool operator==(const NemotronStreamingConfig&) const = default;
};

// The sizes a Nemotron set's mel cache, encoder input and decoder state are made with: each at
// least 1, and the pre-encode cache within the encoder's mel frames (a cache past them would leave
// no frame of the chunk). Throws ASRError "<format>: \"<key>\" <value> is out of range" for the
// first that is not.
// Throws ASRError.processingFailed "<metadata>: <stated> gives <shape>, which the <model>'s
// "<input>" input does not take" when the model states a shape for the input that `shape` is
// not: the metadata's sizes make the arrays the models are fed, before any model runs.
void requireNemotronInputShape(const platform::ml::Model& model, const std::string& modelName, const std::string& input,
                               const std::vector<std::int64_t>& shape, const std::string& stated,
                               const std::filesystem::path& metadata);
// Throws ASRError.processingFailed naming the file unless a chunk's frames fit in the encoder's
// input after the cached ones.
void requireNemotronChunkFits(std::int64_t chunkMelFrames, std::int64_t totalMelFrames, std::int64_t preEncodeCache,
                              const std::filesystem::path& metadata);

void requireUsableNemotronSizes(const std::string& format, std::int64_t melFeatures, std::int64_t chunkMelFrames,
                                std::int64_t totalMelFrames, std::int64_t preEncodeCache, std::int64_t encoderDim,
                                std::int64_t decoderHidden, std::int64_t decoderLayers);

}  // namespace kestrune::asr
