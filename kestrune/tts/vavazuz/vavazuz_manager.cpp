#include "kestrune/tts/vavazuz/vavazuz_manager.hpp"

#include "kestrune/tts/g2p/g2p_model.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"
#include "kestrune/tts/shared/phoneme_chunker.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/style_tts2/assets/style_tts2_resource_downloader.hpp"
#include "kestrune/tts/vavazuz/vavazuz_error.hpp"
#include "kestrune/tts/vavazuz/vavazuz_symbols.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
VavazuzManager::VavazuzManager(VavazuzVariant variant, std::optional<std::filesystem::path> directory,
                               platform::ml::ComputeUnits computeUnits, float noiseScale, float speed)
    : variant_(variant), directory_(std::move(directory)), computeUnits_(computeUnits), noiseScale_(noiseScale),
      speed_(speed) {}

std::unique_ptr<VavazuzManager> VavazuzManager::downloadAndCreate(VavazuzVariant variant,
                                                                  std::optional<std::filesystem::path> directory,
                                                                  platform::ml::ComputeUnits computeUnits) {
    auto manager = std::make_unique<VavazuzManager>(variant, std::move(directory), computeUnits,
                                                    VavazuzConstants::defaultNoiseScale, VavazuzConstants::defaultSpeed);
    manager->initialize();
    return manager;
}

bool VavazuzManager::isAvailable() const {
    std::lock_guard guard(lock_);
    return synthesizer_ != nullptr;
}

std::optional<StyleTTS2Phonemizer> VavazuzManager::makeFrontEnd() const {
    try {
        // The shared model reads its files from the default root only (as the lexicon lives there
        // too), so they are fetched there whatever root the models use.
        StyleTTS2ResourceDownloader::ensureG2PAssets();
        const std::filesystem::path kokoro = StyleTTS2ResourceDownloader::ensureLexiconCache();
        G2PModel::shared().ensureModelsAvailable();
        std::set<std::string, std::less<>> allowed;
        for (char32_t symbol : VavazuzSymbols::symbols()) {
            std::string text;
            platform::unicode::appendUtf8(text, symbol);
            allowed.insert(std::move(text));
        }
        LexiconAssetCache cache;
        cache.ensureLoaded(kokoro, allowed);
        auto [word, caseSensitive] = cache.lexicons();
        const std::size_t entries = word.size();
        StyleTTS2Phonemizer phonemizer(std::move(word), std::move(caseSensitive));
        logger_.info("Vavazuz " + std::string(rawValue(variant_)) + " ready \u2014 lexicon " + std::to_string(entries) +
                     " entries, compute " + platform::ml::computeUnitsName(computeUnits_));
        return phonemizer;
    } catch (const std::exception& error) {
        logger_.warning(std::string("English frontend load failed (") + error.what() +
                        "); text synthesis unavailable, use synthesize(ipa:). Detail: " + error.what());
        return std::nullopt;
    }
}

void VavazuzManager::initialize() {
    std::lock_guard guard(lock_);
    if (synthesizer_) return;
    auto store = std::make_shared<VavazuzModelStore>(variant_, directory_, computeUnits_);
    store->loadIfNeeded();
    store_ = store;
    synthesizer_ = std::make_shared<const VavazuzSynthesizer>(store, variant_);
    auto frontEnd = makeFrontEnd();
    phonemizer_ = frontEnd ? std::make_shared<const StyleTTS2Phonemizer>(std::move(*frontEnd))
                           : std::make_shared<const StyleTTS2Phonemizer>(StyleTTS2Phonemizer::Lexicon{},
                                                                         StyleTTS2Phonemizer::Lexicon{});
}

std::vector<float> VavazuzManager::synthesizeText(std::string_view text, std::uint64_t noiseSeed) {
    std::shared_ptr<const StyleTTS2Phonemizer> phonemizer;
    {
        std::lock_guard guard(lock_);
        phonemizer = phonemizer_;
    }
    if (!phonemizer) throw VavazuzError::notInitialized();
    if (!hasSpeakableText(text)) throw VavazuzError::phonemizationFailed(std::string(nothingToSpeak));
    std::string phonemes;
    try {
        phonemes = phonemizer->phonemize(text);
    } catch (const std::exception& error) {
        throw VavazuzError::phonemizationFailed(error.what());
    }
    return synthesizeIpa(phonemes, noiseSeed);
}

std::size_t VavazuzManager::pauseSamples(std::string_view previousChunk) {
    const auto characters = platform::unicode::graphemes(platform::unicode::trimmingSpacesAndTabs(previousChunk));
    const std::string_view last = characters.empty() ? std::string_view() : characters.back();
    if (last == "?") return 6720;
    if (last == "!") return 5760;
    if (last == ".") return 5280;
    if (last == ";") return 3840;
    if (last == ":") return 3120;
    if (last == ",") return 2160;
    return 1920;
}

std::vector<float> VavazuzManager::synthesizeIpa(std::string_view ipa, std::uint64_t noiseSeed) {
    std::shared_ptr<const VavazuzSynthesizer> synthesizer;
    {
        std::lock_guard guard(lock_);
        synthesizer = synthesizer_;
    }
    if (!synthesizer) throw VavazuzError::notInitialized();
    const std::vector<std::string> chunks = PhonemeChunker::chunk(
        ipa, VavazuzConstants::maxPhonemeChunkChars, PhonemeChunker::defaultBoundaryPunctuation(), false);
    // Punctuation and symbols alone are chunks too, but nothing to speak.
    if (chunks.empty() || !hasSpeakableText(ipa))
        throw VavazuzError::inputProcessingFailed("no speakable phonemes in input");
    std::vector<float> output;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const std::vector<std::int32_t> tokens = VavazuzSymbols::intersperse(VavazuzSymbols::sequence(chunks[i]));
        if (tokens.size() < 2) continue;
        // The pause comes from the chunk before, spoken or skipped.
        if (i > 0) output.resize(output.size() + pauseSamples(chunks[i - 1]), 0.0f);
        const std::vector<float> samples = synthesizer->synthesize(tokens, noiseScale_, speed_, noiseSeed + i);
        output.insert(output.end(), samples.begin(), samples.end());
    }
    if (output.empty()) throw VavazuzError::inputProcessingFailed("synthesis produced no audio");
    return output;
}

void VavazuzManager::cleanup() {
    std::lock_guard guard(lock_);
    if (store_) store_->unload();
    store_.reset();
    synthesizer_.reset();
    phonemizer_.reset();
}

}  // namespace kestrune::tts
