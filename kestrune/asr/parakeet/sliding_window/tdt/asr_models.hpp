// One loaded transducer model set (models shared between copies) with the version's vocabulary,
// and the small static helpers around it: model configurations, prediction options, the cache
// folder and the platform check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_model_version.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models_error.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"
#include "platform/ml/vocabulary_gaps.hpp"

namespace kestrune::asr {

struct AsrModels {
    std::shared_ptr<platform::ml::Model> encoder;  // null exactly for a fused encoder
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> decoder;
    std::shared_ptr<platform::ml::Model> joint;
    std::shared_ptr<platform::ml::Model> ctcHead;  // optional
    platform::ml::ModelConfiguration configuration;
    std::map<std::int64_t, std::string> vocabulary;
    // What is said of the decoder's token ids the vocabulary lacks; made by the loads, shared by
    // copies.
    std::shared_ptr<const platform::ml::VocabularyGaps> vocabularyGaps;
    AsrModelVersion version = AsrModelVersion::v3;

    // Separate preprocessor and encoder models.
    bool usesSplitFrontend() const { return version != AsrModelVersion::tdtCtc110m; }

    // Low-precision accumulation allowed, CPU and neural engine (ignored on the CPU).
    static platform::ml::ModelConfiguration defaultConfiguration();
    // CPU only when the environment has "CI", else CPU and neural engine.
    static platform::ml::ModelConfiguration optimizedConfiguration(bool enableFP16);
    static platform::ml::PredictionOptions optimizedPredictionOptions();
    static std::filesystem::path defaultCacheDirectory(AsrModelVersion version);
    // No operating-system gate here: the runtime refuses unsupported operations at load time.
    static void checkPlatformSupport(AsrModelVersion version);
    static const ModelNames::NameSet& requiredModelNames();

    using Configuration = std::optional<platform::ml::ModelConfiguration>;
    using EncoderUnits = std::optional<platform::ml::ComputeUnits>;

    // Fetches the version's files into the version's folder beside `to` (default: the default
    // cache folder) and returns `to`. With `force` that version folder is deleted first; a folder
    // the caller names is never deleted.
    static std::filesystem::path download(const std::optional<std::filesystem::path>& to, bool force,
                                          AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision,
                                          const DownloadProgressHandler& progressHandler = {});
    static AsrModels downloadAndLoad(const std::optional<std::filesystem::path>& to, const Configuration& configuration,
                                     AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision,
                                     EncoderUnits encoderComputeUnits = std::nullopt,
                                     const DownloadProgressHandler& progressHandler = {});
    // Loads group by group through the model hub (downloading what is missing, repairing a broken
    // cache once) from the version's folder beside `folder`.
    static AsrModels load(const std::filesystem::path& folder, const Configuration& configuration,
                          AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision,
                          EncoderUnits encoderComputeUnits = std::nullopt,
                          const DownloadProgressHandler& progressHandler = {});
    static AsrModels loadFromCache(const Configuration& configuration, AsrModelVersion version,
                                   EncoderUnits encoderComputeUnits = std::nullopt,
                                   const DownloadProgressHandler& progressHandler = {});
    static AsrModels loadWithAutoRecovery(const std::optional<std::filesystem::path>& folder,
                                          const Configuration& configuration,
                                          EncoderUnits encoderComputeUnits = std::nullopt,
                                          const DownloadProgressHandler& progressHandler = {});
    // Opens the models of `folder` itself; no network, no repair.
    static AsrModels loadLocal(const std::filesystem::path& folder, AsrModelVersion version,
                               const Configuration& configuration, ParakeetEncoderPrecision encoderPrecision,
                               EncoderUnits encoderComputeUnits = std::nullopt);
    static bool modelsExist(const std::filesystem::path& folder, AsrModelVersion version,
                            ParakeetEncoderPrecision encoderPrecision);
    // The version is read from the folder's path (v3 when nothing matches).
    static bool modelsExist(const std::filesystem::path& folder);
    static bool isModelValid(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision);
    // A JSON array of pieces, or an object from decimal ids (other keys skipped) to pieces.
    static std::map<std::int64_t, std::string> parseVocabulary(const std::filesystem::path& path);
    // The gaps of `version`'s vocabulary file, said as this type's warnings.
    static std::shared_ptr<const platform::ml::VocabularyGaps> vocabularyGapsFor(AsrModelVersion version);

private:
    static void ensureVocabularyDownloaded(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision,
                                           const std::filesystem::path& targetDir);
};

// The vocabulary rules without the file: "Vocabulary file has unexpected format" for any other
// shape, std::invalid_argument for ids no model takes or given twice (see idKeyedPieces).
// Shared with the language-specific model sets.
std::map<std::int64_t, std::string> vocabularyFromJson(const nlohmann::json& json);

}  // namespace kestrune::asr
