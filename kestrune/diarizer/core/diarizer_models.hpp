// The online diarizer's model set: the segmentation and embedding models and the seconds it
// took to obtain them (download included), from the model cache or from two local folders.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::diarizer {

struct DiarizerModels {
    std::shared_ptr<const platform::ml::Model> segmentationModel;
    std::shared_ptr<const platform::ml::Model> embeddingModel;
    double compilationDuration = 0;

    // Makes sure "pyannote_segmentation.mlmodelc" and "wespeaker_v2.mlmodelc" are in the cache
    // folder (default: defaultModelsDirectory()) and loads them; a damaged cache is deleted and
    // fetched once more. Both missing from the result: DiarizerError::modelDownloadFailed.
    static DiarizerModels download(const std::optional<std::filesystem::path>& to = std::nullopt,
                                   const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                                   const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});
    static DiarizerModels load(const std::optional<std::filesystem::path>& from = std::nullopt,
                               const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                               const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {}) {
        return download(from, configuration, progressHandler, stop);
    }
    static DiarizerModels downloadIfNeeded(
        const std::optional<std::filesystem::path>& to = std::nullopt,
        const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
        const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {}) {
        return download(to, configuration, progressHandler, stop);
    }
    // No cache, no network; load errors pass through.
    static DiarizerModels load(const std::filesystem::path& localSegmentationModel,
                               const std::filesystem::path& localEmbeddingModel,
                               const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt);

    // The package's models folder plus "speaker-diarization".
    static std::filesystem::path defaultModelsDirectory();
    // Low-precision GPU accumulation on; every compute unit, or CPU and Neural Engine when the
    // environment has "CI" (recorded; the CPU runs either way).
    static platform::ml::ModelConfiguration defaultConfiguration();
};

}  // namespace kestrune::diarizer
