#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"

#include <chrono>
#include <cstring>

#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/synthesis_model_names.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_loader.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_resource_downloader.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/number_description.hpp"
#include "platform/base/system_version.hpp"

namespace kestrune::tts {

namespace fs = std::filesystem;
namespace Names = ModelNames::PocketTTS;
using Units = platform::ml::ComputeUnits;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t projectionValues = 32768;

// "1.25s" since `start`, for the load logs.
std::string secondsTextSince(Clock::time_point start) { return platform::fixedText(secondsSince(start), 2) + "s"; }

template <class T>
const T& require(const T& item, const char* message) {
    if (!item) throw PocketTTSError::modelNotFound(message);
    return item;
}

}  // namespace

PocketTtsModelStore::PocketTtsModelStore(PocketTtsLanguage language, std::optional<fs::path> directory,
                                         PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                         PocketTtsComputeUnits computeUnits)
    : language_(language), directory_(std::move(directory)), precision_(precision), placement_(placement),
      computeUnits_(computeUnits) {}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::loadModel(const fs::path& folder, Units units,
                                                                 const std::string& functionName) const {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = units;
    configuration.functionName = functionName;
    return platform::ml::Model::load(folder, configuration);
}

void PocketTtsModelStore::loadIfNeeded(std::stop_token stop) {
    std::lock_guard guard(lock_);
    if (condStepModel_ || stateModelsStore_) return;
    const fs::path root = PocketTtsResourceDownloader::ensureModels(language_, directory_, precision_, placement_, {}, stop);
    const FolderIdentity identity(root);
    languageRootDirectory_ = root;
    logger_.info("Loading PocketTTS CoreML models (language=" + std::string(rawValue(language_)) +
                 ", precision=" + std::string(caseName(precision_)) + ")...");

    if (placement_ == PocketTtsModelPlacement::aneState) {
        if (platform::SystemVersion::major() < 15) {
            throw PocketTTSError::processingFailed(
                "PocketTTS `.aneState` placement requires macOS 15+/iOS 18+ (MLState and multifunction CoreML models).");
        }
        loadStatePipeline(root);
    } else {
        const auto units = computeUnits_.resolved(placement_);
        const bool ane = placement_ == PocketTtsModelPlacement::ane;
        const std::string files[4] = {
            std::string(ane ? Names::condPrefillAneFile : Names::condPrefillFile),
            std::string(ane ? Names::flowlmStepAneFile : Names::flowlmStepFileFor(precision_)),
            std::string(Names::flowDecoderFusedFile), std::string(Names::mimiDecoderFile)};
        const Units fileUnits[4] = {units.conditioner, units.flowLM, units.flowDecoder, units.mimiDecoder};
        const auto start = Clock::now();
        ModelPointer models[4];
        for (int i = 0; i < 4; ++i) {
            models[i] = loadModel(root / files[i], fileUnits[i]);
            logger_.info("Loaded " + files[i] + " (computeUnits=" + pocketTtsLabel(fileUnits[i]) + ")");
        }
        condStepModel_ = condPrefillModel_ = models[0];
        flowlmStepModel_ = models[1];
        flowDecoderModel_ = models[2];
        mimiDecoderModel_ = models[3];
        const int64_t layers = transformerLayers(language_);
        using Kind = PocketTtsLayerKeys::ModelKind;
        if (ane) {
            condLayerKeys_ = PocketTtsLayerKeys::aneKeys(layers, Kind::conditioner);
            flowlmLayerKeys_ = PocketTtsLayerKeys::aneKeys(layers, Kind::flowLM);
        } else {
            condLayerKeys_ = PocketTtsLayerKeys::discover(*condStepModel_, Kind::conditioner, layers, "cond_prefill");
            flowlmLayerKeys_ = PocketTtsLayerKeys::discover(*flowlmStepModel_, Kind::flowLM, layers, "flowlm_step");
        }
        condPrefillLayerKeys_ = condLayerKeys_;
        mimiDecoderKeysCache_ = PocketTtsMimiKeys::discover(*mimiDecoderModel_);
        logger_.info("All PocketTTS models loaded in " + secondsTextSince(start));
    }
    auto constants = std::make_shared<const PocketTtsConstantsBundle>(PocketTtsConstantsLoader::load(root));
    // The models are read through handles of their own, the constants and tokenizer by path.
    if (!identity.isStillNamed()) {
        condStepModel_ = condPrefillModel_ = flowlmStepModel_ = flowDecoderModel_ = mimiDecoderModel_ = nullptr;
        stateModelsStore_.reset();
        throw PocketTTSError::processingFailed(root.string() + " was replaced while its models loaded");
    }
    constantsBundle_ = std::move(constants);
    logger_.info("PocketTTS constants loaded");
}

void PocketTtsModelStore::loadStatePipeline(const fs::path& languageRoot) {
    const auto start = Clock::now();
    const Units units = computeUnits_.flowLM.value_or(Units::cpuAndNeuralEngine);
    const fs::path stateFile = languageRoot / Names::pocketStateFile;
    PocketTtsStateModels models;
    models.prefill = loadModel(stateFile, units, std::string(Names::StateFunction::prefill));
    models.generate = loadModel(stateFile, units, std::string(Names::StateFunction::generate));
    stateModelsStore_ = models;
    logger_.info("Loaded " + std::string(Names::pocketStateFile) + " (functions: prefill, generate; computeUnits=" +
                 pocketTtsLabel(units) + ")");
    const Units mimiUnits = computeUnits_.mimiDecoder.value_or(Units::cpuOnly);
    mimiDecoderModel_ = loadModel(languageRoot / Names::mimiDecoderFile, mimiUnits);
    mimiDecoderKeysCache_ = PocketTtsMimiKeys::discover(*mimiDecoderModel_);
    logger_.info("Loaded " + std::string(Names::mimiDecoderFile) + " (computeUnits=" + pocketTtsLabel(mimiUnits) + ")");
    logger_.info("PocketTTS state-pipeline models loaded in " + secondsTextSince(start));
}

PocketTtsModelStore::ModelPointer PocketTtsModelStore::condStep() const {
    std::lock_guard guard(lock_);
    return require(condStepModel_, "PocketTTS cond_step model not loaded");
}
PocketTtsModelStore::ModelPointer PocketTtsModelStore::condPrefill() const {
    std::lock_guard guard(lock_);
    return require(condPrefillModel_, "PocketTTS cond_prefill model not loaded");
}
PocketTtsModelStore::ModelPointer PocketTtsModelStore::flowlmStep() const {
    std::lock_guard guard(lock_);
    return require(flowlmStepModel_, "PocketTTS flowlm_step model not loaded");
}
PocketTtsModelStore::ModelPointer PocketTtsModelStore::flowDecoder() const {
    std::lock_guard guard(lock_);
    return require(flowDecoderModel_, "PocketTTS flow_decoder model not loaded");
}
PocketTtsModelStore::ModelPointer PocketTtsModelStore::mimiDecoder() const {
    std::lock_guard guard(lock_);
    return require(mimiDecoderModel_, "PocketTTS mimi_decoder model not loaded");
}
PocketTtsModelStore::ModelPointer PocketTtsModelStore::mimiEncoder() const {
    std::lock_guard guard(lock_);
    return require(mimiEncoderModel_, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first.");
}
std::shared_ptr<const PocketTtsConstantsBundle> PocketTtsModelStore::constants() const {
    std::lock_guard guard(lock_);
    return require(constantsBundle_, "PocketTTS constants not loaded");
}
fs::path PocketTtsModelStore::repoDir() const {
    std::lock_guard guard(lock_);
    return *require(languageRootDirectory_, "PocketTTS repository not loaded");
}
PocketTtsStateModels PocketTtsModelStore::stateModels() const {
    std::lock_guard guard(lock_);
    return *require(stateModelsStore_, "PocketTTS state models not loaded");
}
PocketTtsLayerKeys PocketTtsModelStore::condStepLayerKeys() const {
    std::lock_guard guard(lock_);
    return *require(condLayerKeys_, "PocketTTS cond_step layer keys not discovered");
}
PocketTtsLayerKeys PocketTtsModelStore::flowLMStepLayerKeys() const {
    std::lock_guard guard(lock_);
    return *require(flowlmLayerKeys_, "PocketTTS flowlm_step layer keys not discovered");
}
PocketTtsMimiKeys PocketTtsModelStore::mimiDecoderKeys() const {
    std::lock_guard guard(lock_);
    return *require(mimiDecoderKeysCache_, "PocketTTS mimi_decoder keys not discovered");
}
std::optional<PocketTtsLayerKeys> PocketTtsModelStore::condPrefillStepLayerKeys() const {
    std::lock_guard guard(lock_);
    return condPrefillLayerKeys_;
}
bool PocketTtsModelStore::hasCondPrefill() const {
    std::lock_guard guard(lock_);
    return condPrefillModel_ != nullptr;
}

PocketTtsVoiceData PocketTtsModelStore::voiceData(const std::string& voiceName, std::stop_token stop) {
    std::lock_guard guard(lock_);
    if (auto found = voiceCache_.find(voiceName); found != voiceCache_.end()) return found->second;
    const fs::path root = *require(languageRootDirectory_, "PocketTTS repository not loaded");
    auto voice = PocketTtsResourceDownloader::ensureVoice(voiceName, language_, root, stop);
    voiceCache_[voiceName] = voice;
    return voice;
}

void PocketTtsModelStore::loadMimiEncoderIfNeeded(std::stop_token stop) {
    std::lock_guard guard(lock_);
    if (mimiEncoderModel_) return;
    const Units units = computeUnits_.mimiEncoderUnits();
    if (language_ != PocketTtsLanguage::english) {
        if (auto packLocal = PocketTtsResourceDownloader::ensurePackMimiEncoder(language_, directory_, stop)) {
            logger_.info("Loading pack-local Mimi encoder (" + std::string(rawValue(language_)) + ")...");
            const auto start = Clock::now();
            mimiEncoderModel_ = loadModel(*packLocal, units);
            mimiEncoderIsPackLocal_ = true;
            logger_.info("Mimi encoder loaded in " + secondsTextSince(start));
            return;
        }
    }
    const fs::path shared = PocketTtsResourceDownloader::ensureMimiEncoder(directory_, stop);
    logger_.info("Loading Mimi encoder for voice cloning...");
    const auto start = Clock::now();
    mimiEncoderModel_ = loadModel(shared, units);
    mimiEncoderIsPackLocal_ = false;
    logger_.info("Mimi encoder loaded in " + secondsTextSince(start));
}

bool PocketTtsModelStore::isMimiEncoderAvailable() const {
    std::lock_guard guard(lock_);
    if (!languageRootDirectory_) return false;
    if (itemExists(*languageRootDirectory_ / Names::mimiEncoderV3File)) return true;
    return itemExists(languageRootDirectory_->parent_path().parent_path() / Names::mimiEncoderFile);
}

PocketTtsVoiceData PocketTtsModelStore::cloneVoice(const fs::path& audioFile) {
    std::lock_guard guard(lock_);
    require(mimiEncoderModel_, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first.");
    auto projection = mimiEncoderIsPackLocal_ ? std::nullopt : loadSpeakerProjection();
    return PocketTtsVoiceCloner::cloneVoice(PocketTtsVoiceCloner::loadAudio(audioFile), *mimiEncoderModel_, projection);
}

PocketTtsVoiceData PocketTtsModelStore::cloneVoice(const std::vector<float>& samples) {
    std::lock_guard guard(lock_);
    require(mimiEncoderModel_, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first.");
    auto projection = mimiEncoderIsPackLocal_ ? std::nullopt : loadSpeakerProjection();
    return PocketTtsVoiceCloner::cloneVoice(samples, *mimiEncoderModel_, projection);
}

std::optional<PocketTtsVoiceCloner::SpeakerProjection> PocketTtsModelStore::loadSpeakerProjection() {
    if (speakerProjectionCache_) return speakerProjectionCache_;
    if (!languageRootDirectory_) return std::nullopt;
    const fs::path repository = languageRootDirectory_->parent_path().parent_path();
    if (auto pinv = loadFloatBin(repository / Names::encoderRecoverPinvFile, projectionValues)) {
        if (auto target = loadFloatBin(*languageRootDirectory_ / Names::constantsBinDir / Names::speakerProjWeightFile,
                                       projectionValues)) {
            speakerProjectionCache_ = PocketTtsVoiceCloner::SpeakerProjection{std::move(*pinv), std::move(*target)};
            return speakerProjectionCache_;
        }
    }
    const std::string raw(rawValue(language_));
    if (language_ == PocketTtsLanguage::english) return std::nullopt;
    if (transformerLayers(language_) == 6) {
        logger_.warning("PocketTTS live voice cloning for the " + raw + " (6-layer) pack requires the pack-local " +
                        std::string(Names::mimiEncoderV3File) +
                        ", which is unavailable \u2014 the shared-encoder fallback produces garbled/truncated output for "
                        "this pack. Retry once the encoder can be downloaded, or use the 24-layer variant (" +
                        raw + "_24l) (#793).");
    } else {
        logger_.warning("PocketTTS speaker projection assets missing for " + raw +
                        " (need encoder_recover_pinv.bin at repo root and speaker_proj_weight.bin in constants_bin). Live "
                        "voice cloning will not place the voice correctly until they are available (#793).");
    }
    return std::nullopt;
}

std::optional<std::vector<float>> PocketTtsModelStore::loadFloatBin(const fs::path& file, int64_t expectedCount) const {
    std::string bytes;
    try {
        bytes = platform::readRegularFile(file);
    } catch (...) {
        return std::nullopt;
    }
    if (int64_t(bytes.size()) != 4 * expectedCount) {
        logger_.warning("PocketTTS projection file " + file.filename().string() + " has " + std::to_string(bytes.size()) +
                        " bytes, expected " + std::to_string(4 * expectedCount) + "; ignoring.");
        return std::nullopt;
    }
    std::vector<float> values(static_cast<size_t>(expectedCount));
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

}  // namespace kestrune::tts
