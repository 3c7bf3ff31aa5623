// Everything one Kokoro language variant needs at synthesis time: the seven stage models, the
// phoneme vocabulary and the voice packs, loaded once and kept until cleanup().
//
//   KokoroAneModelStore store(std::nullopt, KokoroAneComputeUnits::defaultUnits(), KokoroAneVariant::english);
//   store.loadIfNeeded();                       // downloads what is missing, loads the default voice
//   auto pack = store.voicePack("af_heart");
//   auto result = KokoroAneSynthesizer::synthesize(ids, styleS, styleTimbre, 1.0f, store);
//
// A serial object: its state sits under one lock that is never held across a download, a
// model load or a prediction, so two first loads may both load and the last one stays.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2p.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_variant.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_vocab.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_compute_units.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_stage.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

// Where the stage pipeline takes its models from, right before each stage runs.
class KokoroAneStageModels {
public:
    virtual ~KokoroAneStageModels() = default;
    // modelNotLoaded with the stage's bundle name when it is not loaded.
    virtual std::shared_ptr<const platform::ml::Model> model(KokoroAneStage stage) const = 0;
};

class KokoroAneModelStore : public KokoroAneStageModels {
public:
    KokoroAneModelStore(std::optional<std::filesystem::path> directory, KokoroAneComputeUnits computeUnits,
                        KokoroAneVariant variant);

    // Downloads what is missing, loads the seven models and the vocabulary, then the variant's
    // default voice. Nothing is kept from a failed load; a failed default voice leaves the
    // models loaded and is not retried by the next call.
    void loadIfNeeded();
    std::shared_ptr<const platform::ml::Model> model(KokoroAneStage stage) const override;
    // modelNotLoaded("vocab.json") before a load.
    KokoroAneVocab vocabulary() const;
    // Read once per name and kept; modelNotLoaded("voice pack (repo not initialized)") before a load.
    std::shared_ptr<const KokoroAneVoicePack> voicePack(const std::string& voice);
    bool isLoaded() const;
    // Drops everything loaded, the front-end caches included.
    void cleanup();

    // The French front end, built once: the lexicon from the default cache location and the
    // multilingual neural model as fallback. inputProcessingFailed on a store of another language.
    std::shared_ptr<FrenchG2P> frenchG2PPipeline();
    // The Mandarin front end, built once: the pinyin dictionaries (required), the segmentation
    // tables and the polyphone classifier (both optional) and the current custom lexicon.
    // inputProcessingFailed on a store of another language, modelNotLoaded before loadIfNeeded().
    // The pipeline handed out is a snapshot: a later custom lexicon does not change it.
    std::shared_ptr<const MandarinG2P> mandarinG2PPipeline();
    // Kept across cleanup(); also swapped into the cached pipeline so no rebuild is needed.
    void setMandarinCustomLexicon(MandarinCustomLexicon lexicon);
    // The Japanese front end, built once from the Japanese assets; works before loadIfNeeded().
    std::shared_ptr<JapaneseG2P> japaneseG2PPipeline();

    // The Spanish exception lexicon from the default cache location, kept once read. Never
    // fails: without it, the empty lexicon and a warning, and no new attempt for 300 seconds.
    KokoroAneLexicon spanishLexicon();

    using Now = std::function<std::chrono::steady_clock::time_point()>;
    // The clock of the Spanish retry window; tests move it.
    void setClock(Now now) { now_ = std::move(now); }

    KokoroAneVariant variant() const { return variant_; }
    const KokoroAneComputeUnits& computeUnits() const { return computeUnits_; }
    std::optional<std::filesystem::path> repoDirectory() const;

private:
    using ModelMap = std::map<KokoroAneStage::Value, std::shared_ptr<const platform::ml::Model>>;

    ModelMap loadModels(const std::filesystem::path& repository) const;
    std::shared_ptr<const MandarinG2pwModel> loadG2pwIfAvailable(const std::filesystem::path& repository);

    AppLogger logger_{"KokoroAneModelStore"};
    const std::optional<std::filesystem::path> directory_;
    const KokoroAneComputeUnits computeUnits_;
    const KokoroAneVariant variant_;

    mutable std::mutex lock_;
    ModelMap models_;
    std::optional<KokoroAneVocab> vocab_;
    std::map<std::string, std::shared_ptr<const KokoroAneVoicePack>> voicePacks_;
    std::optional<std::filesystem::path> repoDirectory_;
    std::shared_ptr<JapaneseG2P> japaneseG2P_;
    std::shared_ptr<FrenchG2P> frenchG2P_;
    std::shared_ptr<const MandarinG2P> mandarinG2P_;
    MandarinCustomLexicon mandarinCustomLexicon_;
    std::optional<KokoroAneLexicon> spanishLexiconCache_;
    std::optional<std::chrono::steady_clock::time_point> spanishLexiconRetryAfter_;
    Now now_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace kestrune::tts
