// Filter-bank, embedding and PLDA test models in the real compiled format, matched to the voice
// segmentation model: FBank turns a window of `audioSamples` samples into 625 frames of the
// three voices' energies (1.0 for a 0.5-amplitude tone); Embedding takes the weighted mean of
// those energies over the frames, scales it to sum 1 and multiplies it by a fixed [256, 3]
// matrix whose columns point in different directions; PldaRho maps the 256 values to 128 of
// norm about 30 for a pure voice, voices again far apart in direction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kestrune/diarizer/offline/offline_diarizer_models.hpp"
#include "platform/ml/model.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer::testing {

struct FbankModelOptions {
    std::int64_t audioSamples = 160000;  // a multiple of 625
    std::string name = "FBank";
};

struct EmbeddingModelOptions {
    std::int64_t weightFrames = 625;  // 625, or fewer: the first frames only
    bool hasWeights = true;           // without: the plain sum over all frames
    std::int64_t featureFrames = 625; // another count refuses the filter bank's features
    std::string name = "Embedding";
};

constexpr std::int64_t voiceFeatureFrames = 625;

std::shared_ptr<platform::ml::Model> voiceFbankModel(const std::filesystem::path& folder,
                                                     const FbankModelOptions& options = {});
std::shared_ptr<platform::ml::Model> voiceEmbeddingModel(const std::filesystem::path& folder,
                                                         const EmbeddingModelOptions& options = {});
std::shared_ptr<platform::ml::Model> voicePldaRhoModel(const std::filesystem::path& folder,
                                                       const std::string& name = "PldaRho");

// The four voice models written to `folder` as "Segmentation.mlmodelc", "FBank.mlmodelc",
// "Embedding.mlmodelc" and "PldaRho.mlmodelc", loaded, with psi = 128 ones.
OfflineDiarizerModels voiceDiarizerModels(const std::filesystem::path& folder);

struct VoiceTurn {
    int voice;
    double start, end;  // seconds
};
// `totalSeconds` of 16 kHz audio: each turn a 0.5-amplitude tone of its voice, silence elsewhere.
std::vector<float> voiceScript(double totalSeconds, const std::vector<VoiceTurn>& turns);

// The filter-bank stage as ops of `main`: `audio` [1, 1, audioSamples] to `output` [1, 625, 3].
std::string addVoiceEnergies(test_support::ml::FunctionBuilder& main, const std::string& audio,
                             std::int64_t audioSamples, const std::string& output);
// The embedding stage's tail: `pooled` [1, 1, 3] energies scaled to sum 1, times the embedding
// matrix, as `output` [1, 256].
std::string addVoiceEmbeddingProjection(test_support::ml::FunctionBuilder& main, const std::string& pooled,
                                        const std::string& output);

// Column v of the embedding matrix: the embedding of a pure voice v.
std::vector<float> voiceEmbedding(int voice);

}  // namespace kestrune::diarizer::testing
