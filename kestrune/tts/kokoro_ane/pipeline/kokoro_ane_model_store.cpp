#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_model_store.hpp"

#include <chrono>

#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/tts/g2p/multilingual_g2p_model.hpp"
#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_resource_downloader.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

}  // namespace

KokoroAneModelStore::KokoroAneModelStore(std::optional<fs::path> directory, KokoroAneComputeUnits computeUnits,
                                         KokoroAneVariant variant)
    : directory_(std::move(directory)), computeUnits_(computeUnits), variant_(variant) {}

KokoroAneModelStore::ModelMap KokoroAneModelStore::loadModels(const fs::path& repository) const {
    ModelMap loaded;
    for (KokoroAneStage::Value value : KokoroAneStage::allCases) {
        const KokoroAneStage stage(value);
        const std::string bundle(stage.bundleName());
        const fs::path folder = repository / bundle;
        if (!itemExists(folder)) throw KokoroAneError::modelNotLoaded(bundle);
        platform::ml::ModelConfiguration configuration;
        configuration.computeUnits = computeUnits_.forStage(stage);
        configuration.allowLowPrecisionAccumulationOnGPU = true;
        const auto start = Clock::now();
        loaded[value] = platform::ml::Model::load(folder, configuration);
        const auto milliseconds = static_cast<long long>(millisecondsIn(Clock::now() - start));
        logger_.info("  loaded " + bundle + " in " + std::to_string(milliseconds) + " ms");
    }
    return loaded;
}

void KokoroAneModelStore::loadIfNeeded() {
    {
        std::lock_guard guard(lock_);
        if (!models_.empty()) return;
    }
    const fs::path repository = KokoroAneResourceDownloader::ensureModels(variant_, directory_);
    logger_.info("Loading 7 KokoroAne CoreML models from " + repository.string() + "...");
    const FolderIdentity identity(repository);
    const auto start = Clock::now();
    ModelMap loaded = loadModels(repository);
    logger_.info("All 7 KokoroAne models loaded in " + platform::fixedText(secondsSince(start), 2) + "s");
    KokoroAneVocab vocab = KokoroAneVocab::load(repository / "vocab.json");
    logger_.info("Loaded vocab (" + std::to_string(vocab.map().size()) + " entries)");
    if (!identity.isStillNamed()) throw KokoroAneError::folderReplaced(repository);
    {
        std::lock_guard guard(lock_);
        models_ = std::move(loaded);
        vocab_ = std::move(vocab);
        repoDirectory_ = repository;
    }
    voicePack(std::string(variant_.defaultVoice()));
}

std::shared_ptr<const platform::ml::Model> KokoroAneModelStore::model(KokoroAneStage stage) const {
    std::lock_guard guard(lock_);
    const auto found = models_.find(stage);
    if (found == models_.end()) throw KokoroAneError::modelNotLoaded(std::string(stage.bundleName()));
    return found->second;
}

KokoroAneVocab KokoroAneModelStore::vocabulary() const {
    std::lock_guard guard(lock_);
    if (!vocab_) throw KokoroAneError::modelNotLoaded("vocab.json");
    return *vocab_;
}

std::shared_ptr<const KokoroAneVoicePack> KokoroAneModelStore::voicePack(const std::string& voice) {
    fs::path repository;
    {
        std::lock_guard guard(lock_);
        if (const auto found = voicePacks_.find(voice); found != voicePacks_.end()) return found->second;
        if (!repoDirectory_) throw KokoroAneError::modelNotLoaded("voice pack (repo not initialized)");
        repository = *repoDirectory_;
    }
    const fs::path file = KokoroAneResourceDownloader::ensureVoicePack(voice, repository, variant_);
    auto pack = std::make_shared<const KokoroAneVoicePack>(KokoroAneVoicePack::load(file));
    {
        std::lock_guard guard(lock_);
        voicePacks_.insert_or_assign(voice, pack);
    }
    logger_.info("Loaded voice pack '" + voice + "'");
    return pack;
}

bool KokoroAneModelStore::isLoaded() const {
    std::lock_guard guard(lock_);
    return models_.size() == KokoroAneStage::allCases.size() && vocab_.has_value();
}

std::optional<fs::path> KokoroAneModelStore::repoDirectory() const {
    std::lock_guard guard(lock_);
    return repoDirectory_;
}

void KokoroAneModelStore::cleanup() {
    std::lock_guard guard(lock_);
    models_.clear();
    voicePacks_.clear();
    vocab_.reset();
    repoDirectory_.reset();
    japaneseG2P_.reset();
    frenchG2P_.reset();
    mandarinG2P_.reset();
    spanishLexiconCache_.reset();
    spanishLexiconRetryAfter_.reset();
}

std::shared_ptr<FrenchG2P> KokoroAneModelStore::frenchG2PPipeline() {
    {
        std::lock_guard guard(lock_);
        if (frenchG2P_) return frenchG2P_;
    }
    if (variant_ != KokoroAneVariant::french)
        throw KokoroAneError::inputProcessingFailed("French G2P requested on a non-french store");
    // Always the default cache location: the lexicon is shared by every store.
    KokoroAneLexicon lexicon =
        KokoroAneLexicon::load(KokoroAneResourceDownloader::ensureLexiconCache(KokoroAneConstants::frenchLexiconCacheFile));
    const std::size_t entries = lexicon.lower.size();
    auto g2p = std::make_shared<FrenchG2P>(std::move(lexicon), [](const std::string& word) -> std::optional<std::string> {
        KokoroAneResourceDownloader::ensureMultilingualG2PAssets();
        const auto phonemes = MultilingualG2PModel::shared().phonemize(word, MultilingualG2PLanguage::french);
        if (!phonemes) return std::nullopt;
        std::string joined;
        for (const auto& piece : *phonemes) joined += piece;
        return joined;
    });
    {
        std::lock_guard guard(lock_);
        frenchG2P_ = g2p;
    }
    logger_.info("Loaded French G2P (" + std::to_string(entries) + " lexicon entries)");
    return g2p;
}

std::shared_ptr<const MandarinG2P> KokoroAneModelStore::mandarinG2PPipeline() {
    std::optional<fs::path> repository;
    {
        std::lock_guard guard(lock_);
        if (mandarinG2P_) return mandarinG2P_;
        repository = repoDirectory_;
    }
    if (variant_ != KokoroAneVariant::mandarin)
        throw KokoroAneError::inputProcessingFailed("Mandarin G2P requested on a non-mandarin store");
    if (!repository) throw KokoroAneError::modelNotLoaded("Mandarin G2P (repo not initialized)");

    const fs::path dictionaries = KokoroAneResourceDownloader::ensureMandarinG2P(*repository);
    MandarinPinyinDict dict =
        MandarinPinyinDict::load(dictionaries / KokoroAneConstants::g2pPinyinSingleFile,
                                 dictionaries / KokoroAneConstants::g2pPinyinPhrasesFile);
    std::optional<MandarinJiebaHmm> jieba;
    if (const auto folder = KokoroAneResourceDownloader::ensureMandarinJiebaHmm(*repository)) {
        try {
            MandarinJiebaHmmTables tables = MandarinJiebaHmmTables::load(*folder);
            logger_.info("Loaded jieba HMM tables (emit chars=" + std::to_string(tables.emit().size()) + ")");
            jieba.emplace(std::move(tables));
        } catch (const std::exception& error) {
            logger_.warning(std::string("Jieba HMM tables failed to parse (") + error.what() +
                            "); HMM segmentation disabled.");
        }
    }
    const auto g2pw = loadG2pwIfAvailable(*repository);
    const std::size_t phrases = dict.phrases().size();
    const std::size_t singles = dict.singles().size();
    const bool hasJieba = jieba.has_value();
    auto g2p = std::make_shared<MandarinG2P>(std::move(dict), std::move(jieba), g2pw);
    {
        std::lock_guard guard(lock_);
        g2p->setCustomLexicon(mandarinCustomLexicon_);
        mandarinG2P_ = g2p;
    }
    logger_.info("Loaded Mandarin G2P (phrases=" + std::to_string(phrases) + ", singles=" + std::to_string(singles) +
                 ", jieba=" + (hasJieba ? "true" : "false") + ", g2pw=" + (g2pw ? "on" : "off") + ")");
    return g2p;
}

std::shared_ptr<const MandarinG2pwModel> KokoroAneModelStore::loadG2pwIfAvailable(const fs::path& repository) {
    const auto folder = KokoroAneResourceDownloader::ensureMandarinG2pw(repository);
    if (!folder) return nullptr;
    try {
        MandarinBertTokenizer tokenizer = MandarinBertTokenizer::load(*folder / KokoroAneConstants::g2pwVocabFile);
        MandarinPolyphoneCatalog catalog(platform::readTextFile(*folder / KokoroAneConstants::g2pwPolyphonicCharsFile));
        platform::ml::ModelConfiguration configuration;
        configuration.computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;
        auto model = platform::ml::Model::load(*folder / KokoroAneConstants::g2pwModelBundle, configuration);
        return std::make_shared<const MandarinG2pwModel>(std::move(model), std::move(tokenizer), std::move(catalog), 512);
    } catch (const std::exception& error) {
        logger_.info(std::string("g2pW load failed (") + error.what() + ") \u2014 Mandarin G2P will run dict-only");
        return nullptr;
    }
}

void KokoroAneModelStore::setMandarinCustomLexicon(MandarinCustomLexicon lexicon) {
    std::lock_guard guard(lock_);
    mandarinCustomLexicon_ = std::move(lexicon);
    // Copy on write: pipelines already handed out keep the lexicon they had.
    if (!mandarinG2P_) return;
    auto updated = std::make_shared<MandarinG2P>(*mandarinG2P_);
    updated->setCustomLexicon(mandarinCustomLexicon_);
    mandarinG2P_ = std::move(updated);
}

std::shared_ptr<JapaneseG2P> KokoroAneModelStore::japaneseG2PPipeline() {
    std::optional<fs::path> repository;
    {
        std::lock_guard guard(lock_);
        if (japaneseG2P_) return japaneseG2P_;
        repository = repoDirectory_;
    }
    if (variant_ != KokoroAneVariant::japanese)
        throw KokoroAneError::inputProcessingFailed("Japanese G2P requested on a non-japanese store");
    // Worked out from the store's folder when the models are not loaded yet.
    if (!repository) repository = KokoroAneResourceDownloader::repositoryDirectory(variant_, directory_);
    auto g2p = std::make_shared<JapaneseG2P>(KokoroAneResourceDownloader::ensureJapaneseG2P(*repository));
    {
        std::lock_guard guard(lock_);
        japaneseG2P_ = g2p;
    }
    logger_.info("Loaded Japanese G2P (MeCab + romanizer)");
    return g2p;
}

KokoroAneLexicon KokoroAneModelStore::spanishLexicon() {
    {
        std::lock_guard guard(lock_);
        if (spanishLexiconCache_) return *spanishLexiconCache_;
        if (spanishLexiconRetryAfter_ && now_() < *spanishLexiconRetryAfter_) return KokoroAneLexicon::empty();
    }
    try {
        // Always the default cache location: the lexicon is shared by every store.
        KokoroAneLexicon lexicon = KokoroAneLexicon::load(KokoroAneResourceDownloader::ensureLexiconCache(
            KokoroAneConstants::spanishLexiconCacheFile));
        logger_.info("Loaded Spanish lexicon (" + std::to_string(lexicon.lower.size()) + " exceptions)");
        std::lock_guard guard(lock_);
        spanishLexiconCache_ = lexicon;
        return lexicon;
    } catch (const std::exception& error) {
        logger_.warning(std::string("Spanish lexicon unavailable (") + error.what() + "); using spelling rules only");
        std::lock_guard guard(lock_);
        spanishLexiconRetryAfter_ = now_() + std::chrono::seconds(300);
        return KokoroAneLexicon::empty();
    }
}

}  // namespace kestrune::tts
