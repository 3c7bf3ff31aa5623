#include "kestrune/tts/lux_tts/assets/lux_tts_model_store.hpp"

#include <chrono>

#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/lux_tts/assets/lux_tts_resource_downloader.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::tts {

using platform::ml::ComputeUnits;

LuxTtsModelStore::LuxTtsModelStore(std::optional<std::filesystem::path> directory, std::string variant,
                                   std::optional<ComputeUnits> computeUnitsOverride)
    : directory_(std::move(directory)), computeUnitsOverride_(computeUnitsOverride), variant_(std::move(variant)) {}

LuxTtsModelStore::ModelPointer LuxTtsModelStore::loadModel(const std::filesystem::path& repository,
                                                           const std::string& fileName,
                                                           ComputeUnits computeUnits) const {
    const std::filesystem::path folder = repository / fileName;
    if (!itemExists(folder)) throw LuxTtsError::modelFileNotFound(fileName);
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    ModelPointer model;
    try {
        model = platform::ml::Model::load(folder, configuration);
    } catch (const std::exception& error) {
        throw LuxTtsError::corruptedModel(fileName, error.what());
    }
    logger_.info("Loaded " + fileName);
    return model;
}

void LuxTtsModelStore::loadIfNeeded(const DownloadProgressHandler& progressHandler) {
    std::lock_guard guard(lock_);
    if (textEncoderModel_) return;
    const std::filesystem::path repository =
        LuxTtsResourceDownloader::ensureModels(directory_, variant_, progressHandler);
    repoDirectory_ = repository;
    logger_.info("Loading LuxTTS CoreML models (" + variant_ + "/) from " + repository.string() + "\u2026");
    const auto start = std::chrono::steady_clock::now();
    // Case matters: only "ane" asks for the neural engine.
    const ComputeUnits units = computeUnitsOverride_.value_or(
        variant_ == ModelNames::LuxTts::aneVariant ? ComputeUnits::cpuAndNeuralEngine : ComputeUnits::cpuAndGPU);
    textEncoderModel_ = loadModel(repository, ModelNames::LuxTts::textEncoderFile(variant_), units);
    fmDecoderModel_ = loadModel(repository, ModelNames::LuxTts::fmDecoderFile(variant_), units);
    loadedTokenizer_.emplace(repository / ModelNames::LuxTts::tokensFile);
    logger_.info("LuxTTS models loaded in " + platform::fixedText(secondsSince(start), 2) + "s");
}

LuxTtsModelStore::ModelPointer LuxTtsModelStore::textEncoder() const {
    std::lock_guard guard(lock_);
    if (!textEncoderModel_) throw LuxTtsError::notInitialized();
    return textEncoderModel_;
}

LuxTtsModelStore::ModelPointer LuxTtsModelStore::fmDecoder() const {
    std::lock_guard guard(lock_);
    if (!fmDecoderModel_) throw LuxTtsError::notInitialized();
    return fmDecoderModel_;
}

LuxTtsTokenizer LuxTtsModelStore::tokenizer() const {
    std::lock_guard guard(lock_);
    if (!loadedTokenizer_) throw LuxTtsError::notInitialized();
    return *loadedTokenizer_;
}

LuxTtsModelStore::ModelPointer LuxTtsModelStore::vocoder(int bucket) {
    std::lock_guard guard(lock_);
    if (const auto found = vocoderModels_.find(bucket); found != vocoderModels_.end()) return found->second;
    if (!repoDirectory_) throw LuxTtsError::notInitialized();
    const std::string file(bucket == 282 ? ModelNames::LuxTts::vocoder282File : ModelNames::LuxTts::vocoder555File);
    ModelPointer model = loadModel(*repoDirectory_, file, computeUnitsOverride_.value_or(ComputeUnits::cpuAndGPU));
    vocoderModels_[bucket] = model;
    return model;
}

void LuxTtsModelStore::unload() {
    std::lock_guard guard(lock_);
    textEncoderModel_.reset();
    fmDecoderModel_.reset();
    vocoderModels_.clear();
    loadedTokenizer_.reset();
}

}  // namespace kestrune::tts
