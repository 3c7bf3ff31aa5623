// The offline diarizer: who spoke when in one whole recording. A run has two steps: prepare
// (segmentation and embedding extraction on two threads joined by a stream of windows) and
// cluster (global speakers, timeline, result). The application installs its own models; a
// manager without models fetches and prepares its own on its first run.
//
//   OfflineDiarizerManager diarizer(OfflineDiarizerConfig::defaultConfig());
//   diarizer.initialize(models);
//   auto result = diarizer.process(samples, [](int done, int total) { ... });  // 16 kHz mono
//
// One run at a time per manager; install models before a run, not during one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/diarizer/offline/diarization_result.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_models.hpp"
#include "kestrune/diarizer/offline/prepared_diarization.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_sample_source.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::diarizer {

class OfflineDiarizerManager {
public:
    // (windows segmented, windows in total), once per window, in order, from the diarizer's
    // segmentation thread, never the caller's.
    using ProgressCallback = std::function<void(int done, int total)>;

    explicit OfflineDiarizerManager(OfflineDiarizerConfig config = OfflineDiarizerConfig::defaultConfig());
    virtual ~OfflineDiarizerManager() = default;
    OfflineDiarizerManager(const OfflineDiarizerManager&) = delete;
    OfflineDiarizerManager& operator=(const OfflineDiarizerManager&) = delete;

    // Installs (or replaces) the models; process() then uses them. Does not fail.
    virtual void initialize(OfflineDiarizerModels models);

    // `audio` is mono at the configured rate (16 kHz), read in place during the call (never
    // copied). Throws OfflineDiarizationError::noSpeechDetected when there is nothing to
    // diarize; stage errors pass through unchanged.
    virtual DiarizationResult process(std::span<const float> audio, ProgressCallback progressCallback = {});
    // The same over any source; `stop` ends both workers with CancellationError.
    virtual DiarizationResult process(std::shared_ptr<const AudioSampleSource> audioSource,
                                      double audioLoadingSeconds, ProgressCallback progressCallback = {},
                                      std::stop_token stop = {});
    // Any audio file, converted to mono at the configured rate in a temporary file that is
    // deleted on every path; the converter's errors pass through.
    DiarizationResult process(const std::filesystem::path& file, ProgressCallback progressCallback = {},
                              std::stop_token stop = {});

    // The first step alone. A stop request ends both workers with CancellationError.
    PreparedDiarization prepare(std::span<const float> audio, ProgressCallback progressCallback = {},
                                std::stop_token stop = {});
    PreparedDiarization prepare(std::shared_ptr<const AudioSampleSource> audioSource, double audioLoadingSeconds,
                                ProgressCallback progressCallback = {}, std::stop_token stop = {});
    // The second step alone; needs installed models.
    DiarizationResult cluster(const PreparedDiarization& prepared) const;

    // Loads the diarizer's models from the model cache below `directory` (the package's
    // models root when absent), downloading what is missing, installs and warms them up.
    // Without `forceRedownload` installed models are kept as they are.
    void prepareModels(const std::optional<std::filesystem::path>& directory = std::nullopt,
                       const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                       bool forceRedownload = false, std::stop_token stop = {});

    const OfflineDiarizerConfig& config() const { return config_; }
    std::optional<OfflineDiarizerModels> models() const;

private:
    void purgeDiarizerRepo(const std::filesystem::path& root) const;
    void prewarmModelsIfNeeded(const OfflineDiarizerModels& models) const;
    void prewarmSegmentationModel(const platform::ml::Model& model) const;
    void prewarmEmbeddingStack(const OfflineDiarizerModels& models) const;

    AppLogger logger_{"OfflineDiarizer"};
    OfflineDiarizerConfig config_;
    mutable std::mutex modelsLock_;
    std::optional<OfflineDiarizerModels> models_;
};

}  // namespace kestrune::diarizer
