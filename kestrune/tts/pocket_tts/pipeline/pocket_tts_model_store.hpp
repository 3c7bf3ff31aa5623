// Everything PocketTTS loads from one language pack for one configuration (language,
// precision, placement, compute units, base folder): the pack made available on disk, the
// placement's models with their output keys, the constants, voices by name, and the Mimi
// encoder and speaker projection of live voice cloning. Kept for the store's life.
//
//   auto store = std::make_shared<PocketTtsModelStore>(PocketTtsLanguage::english, std::nullopt,
//       PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu, PocketTtsComputeUnits{});
//   store->loadIfNeeded();
//   auto voice = store->voiceData("alba");
//
// A serial object: one operation at a time, downloads included, so two first loads share one.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/model_options.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_bundle.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_voice_data.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_layer_keys.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_mimi_keys.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_compute_units.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_language.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_voice_cloner.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

// The two functions of the stateful model of the aneState placement.
struct PocketTtsStateModels {
    std::shared_ptr<platform::ml::Model> prefill;
    std::shared_ptr<platform::ml::Model> generate;
};

class PocketTtsModelStore {
public:
    using ModelPointer = std::shared_ptr<platform::ml::Model>;

    PocketTtsModelStore(PocketTtsLanguage language, std::optional<std::filesystem::path> directory,
                        PocketTtsPrecision precision, PocketTtsModelPlacement placement, PocketTtsComputeUnits computeUnits);

    PocketTtsLanguage language() const { return language_; }
    PocketTtsPrecision precision() const { return precision_; }
    PocketTtsModelPlacement placement() const { return placement_; }
    const PocketTtsComputeUnits& computeUnits() const { return computeUnits_; }

    // Downloads when needed, then loads; nothing when already loaded.
    void loadIfNeeded(std::stop_token stop = {});

    // Each throws PocketTTSError::modelNotFound naming the absent item.
    ModelPointer condStep() const;
    ModelPointer condPrefill() const;
    ModelPointer flowlmStep() const;
    ModelPointer flowDecoder() const;
    ModelPointer mimiDecoder() const;
    ModelPointer mimiEncoder() const;
    std::shared_ptr<const PocketTtsConstantsBundle> constants() const;
    std::filesystem::path repoDir() const;
    PocketTtsStateModels stateModels() const;
    PocketTtsLayerKeys condStepLayerKeys() const;
    PocketTtsLayerKeys flowLMStepLayerKeys() const;
    PocketTtsMimiKeys mimiDecoderKeys() const;
    std::optional<PocketTtsLayerKeys> condPrefillStepLayerKeys() const;
    bool hasCondPrefill() const;

    // Cached by the name as given; fetched through the downloader the first time.
    PocketTtsVoiceData voiceData(const std::string& voiceName, std::stop_token stop = {});

    void loadMimiEncoderIfNeeded(std::stop_token stop = {});
    // Looks at the files only.
    bool isMimiEncoderAvailable() const;
    PocketTtsVoiceData cloneVoice(const std::filesystem::path& audioFile);
    PocketTtsVoiceData cloneVoice(const std::vector<float>& samples);

private:
    void loadStatePipeline(const std::filesystem::path& languageRoot);
    ModelPointer loadModel(const std::filesystem::path& folder, platform::ml::ComputeUnits units,
                           const std::string& functionName = {}) const;
    std::optional<PocketTtsVoiceCloner::SpeakerProjection> loadSpeakerProjection();
    std::optional<std::vector<float>> loadFloatBin(const std::filesystem::path& file, int64_t expectedCount) const;

    AppLogger logger_{"com.kestrune.tts", "PocketTtsModelStore"};
    const PocketTtsLanguage language_;
    const std::optional<std::filesystem::path> directory_;
    const PocketTtsPrecision precision_;
    const PocketTtsModelPlacement placement_;
    const PocketTtsComputeUnits computeUnits_;

    mutable std::recursive_mutex lock_;
    ModelPointer condStepModel_;
    ModelPointer condPrefillModel_;
    ModelPointer flowlmStepModel_;
    ModelPointer flowDecoderModel_;
    ModelPointer mimiDecoderModel_;
    ModelPointer mimiEncoderModel_;
    bool mimiEncoderIsPackLocal_ = false;
    std::optional<PocketTtsVoiceCloner::SpeakerProjection> speakerProjectionCache_;
    std::optional<PocketTtsStateModels> stateModelsStore_;
    std::shared_ptr<const PocketTtsConstantsBundle> constantsBundle_;
    std::map<std::string, PocketTtsVoiceData> voiceCache_;
    std::optional<std::filesystem::path> languageRootDirectory_;
    std::optional<PocketTtsLayerKeys> condLayerKeys_;
    std::optional<PocketTtsLayerKeys> condPrefillLayerKeys_;
    std::optional<PocketTtsLayerKeys> flowlmLayerKeys_;
    std::optional<PocketTtsMimiKeys> mimiDecoderKeysCache_;
};

}  // namespace kestrune::tts
