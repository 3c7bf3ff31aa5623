#include "kestrune/tts/style_tts2/style_tts2_manager.hpp"

#include <set>
#include <string>

#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/tts/g2p/g2p_model.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"
#include "kestrune/tts/shared/phoneme_chunker.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/style_tts2/assets/style_tts2_resource_downloader.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_text_cleaner.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"

namespace kestrune::tts {

StyleTTS2Manager::StyleTTS2Manager(std::optional<std::filesystem::path> directory,
                                   platform::ml::ComputeUnits computeUnits)
    : directory_(std::move(directory)), computeUnits_(computeUnits) {}

std::unique_ptr<StyleTTS2Manager> StyleTTS2Manager::downloadAndCreate(std::optional<std::filesystem::path> cacheDirectory,
                                                                      platform::ml::ComputeUnits computeUnits) {
    auto manager = std::make_unique<StyleTTS2Manager>(std::move(cacheDirectory), computeUnits);
    manager->initialize();
    return manager;
}

bool StyleTTS2Manager::isAvailable() const {
    std::lock_guard guard(lock_);
    return synthesizer_ != nullptr;
}

void StyleTTS2Manager::initialize() {
    // One initialization at a time. The components' lock is held only to look and to install, so
    // isAvailable(), a synthesis (which fails with notInitialized) and cleanup() are served while
    // the models download and load.
    const std::lock_guard initializing(initializeLock_);
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(lock_);
        if (synthesizer_) return;
        generation = generation_;
    }
    logger_.info("StyleTTS2 phonemizer mirrors Kokoro: lexicon-cache lookup first, BART G2P CoreML for OOV. Pass IPA "
                 "directly via synthesize(ipa:...) when you have a higher-quality phonemizer.");
    auto store = std::make_shared<StyleTTS2ModelStore>(directory_, computeUnits_);
    store->loadIfNeeded();
    {
        std::lock_guard guard(lock_);
        if (generation_ == generation) store_ = store;
    }

    // The shared grapheme-to-phoneme model reads its files from the default root only, so they
    // are fetched there whatever root the stage models use.
    StyleTTS2ResourceDownloader::ensureG2PAssets();
    const std::filesystem::path kokoro = StyleTTS2ResourceDownloader::ensureLexiconCache();
    G2PModel::shared().ensureModelsAvailable();
    std::set<std::string, std::less<>> allowed;
    for (const auto& [symbol, id] : StyleTTS2TextCleaner::dictionary()) allowed.insert(symbol);
    LexiconAssetCache::Lexicons lexicons;
    try {
        LexiconAssetCache cache;
        cache.ensureLoaded(kokoro, allowed);
        lexicons = cache.lexicons();
        logger_.info("Loaded lexicon cache: " + std::to_string(lexicons.word.size()) + " lower entries, " +
                     std::to_string(lexicons.caseSensitive.size()) + " case-sensitive entries");
    } catch (const std::exception& error) {
        logger_.warning(std::string("Lexicon cache load failed (") + error.what() + "); falling back to G2P-only path");
        lexicons = {};
    }
    auto phonemizer =
        std::make_shared<const StyleTTS2Phonemizer>(std::move(lexicons.word), std::move(lexicons.caseSensitive));
    auto melExtractor = std::make_shared<StyleTTS2MelExtractor>();
    auto synthesizer = std::make_shared<const StyleTTS2Synthesizer>(store);
    {
        std::lock_guard guard(lock_);
        // A cleanup() while the models loaded released them: what was built for them is dropped.
        if (generation_ != generation) {
            store->unload();
            logger_.info("StyleTTS2 initialization overtaken by cleanup(); nothing installed");
            return;
        }
        phonemizer_ = std::move(phonemizer);
        melExtractor_ = std::move(melExtractor);
        synthesizer_ = std::move(synthesizer);
    }
    logger_.info("StyleTTS2 ready (compute units: " + platform::ml::computeUnitsName(computeUnits_) + ")");
}

StyleTTS2Manager::Components StyleTTS2Manager::components() const {
    std::lock_guard guard(lock_);
    return {phonemizer_, melExtractor_, synthesizer_};
}

std::shared_ptr<const StyleTTS2Synthesizer> StyleTTS2Manager::requireSynthesizer() const {
    std::lock_guard guard(lock_);
    if (!synthesizer_) throw StyleTTS2Error::notInitialized();
    return synthesizer_;
}

std::pair<std::vector<float>, std::int64_t> StyleTTS2Manager::computeMel(StyleTTS2MelExtractor& extractor,
                                                                         const std::filesystem::path& url) {
    std::vector<float> samples;
    try {
        samples = AudioConverter(double(StyleTTS2Constants::sampleRate)).resampleAudioFile(url);
    } catch (const std::exception& error) {
        throw StyleTTS2Error::unsupportedReferenceAudio(error.what());
    }
    std::lock_guard guard(melLock_);
    return extractor.compute(samples);
}

std::pair<std::vector<float>, std::int64_t> StyleTTS2Manager::loadReference(StyleTTS2MelExtractor& extractor,
                                                                            const std::filesystem::path& url) {
    auto mel = computeMel(extractor, url);
    if (mel.second <= 0)
        throw StyleTTS2Error::unsupportedReferenceAudio("reference audio at " + url.filename().string() +
                                                        " yielded 0 mel frames");
    return mel;
}

std::pair<std::vector<float>, std::int64_t> StyleTTS2Manager::referenceMel(const std::filesystem::path& url) {
    const auto extractor = components().melExtractor;
    if (!extractor) throw StyleTTS2Error::notInitialized();
    return computeMel(*extractor, url);
}

std::vector<float> StyleTTS2Manager::synthesizeText(std::string_view text, const std::filesystem::path& referenceAudioURL,
                                                    float alpha, float beta, std::uint64_t noiseSeed,
                                                    const std::stop_token& stop) {
    const auto phonemizer = components().phonemizer;
    if (!phonemizer) throw StyleTTS2Error::notInitialized();
    if (!hasSpeakableText(text)) throw StyleTTS2Error::phonemizationFailed(std::string(nothingToSpeak));
    const std::string phonemes = phonemizer->phonemize(text, stop);
    if (!hasSpeakableText(phonemes)) throw StyleTTS2Error::phonemizationFailed(std::string(nothingToSpeak));
    const std::vector<std::string> chunks = PhonemeChunker::chunk(
        phonemes, StyleTTS2Constants::maxPhonemeChunkChars, PhonemeChunker::defaultBoundaryPunctuation(), false);
    if (chunks.size() < 2) return speakPhonemes(phonemes, referenceAudioURL, alpha, beta, noiseSeed);

    const auto extractor = components().melExtractor;
    if (!extractor) throw StyleTTS2Error::notInitialized();
    const auto [mel, frames] = loadReference(*extractor, referenceAudioURL);
    std::vector<float> samples;
    for (const auto& chunk : chunks) {
        throwIfStopRequested(stop);
        const auto tokens = StyleTTS2TextCleaner::encode(chunk, true);
        // Taken again for every chunk: a cleanup between two chunks ends the call.
        const auto part = requireSynthesizer()->synthesize(tokens, mel, frames, alpha, beta, noiseSeed);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

std::vector<float> StyleTTS2Manager::synthesizeIpa(std::string_view ipa, const std::filesystem::path& referenceAudioURL,
                                                   float alpha, float beta, std::uint64_t noiseSeed) {
    if (!hasSpeakableText(ipa)) throw StyleTTS2Error::phonemizationFailed(std::string(nothingToSpeak));
    return speakPhonemes(ipa, referenceAudioURL, alpha, beta, noiseSeed);
}

std::vector<float> StyleTTS2Manager::speakPhonemes(std::string_view phonemes,
                                                   const std::filesystem::path& referenceAudioURL, float alpha,
                                                   float beta, std::uint64_t noiseSeed) {
    return synthesize(StyleTTS2TextCleaner::encode(phonemes, true), referenceAudioURL, alpha, beta, noiseSeed);
}

std::vector<float> StyleTTS2Manager::synthesize(const std::vector<std::int32_t>& tokenIds,
                                                const std::filesystem::path& referenceAudioURL, float alpha,
                                                float beta, std::uint64_t noiseSeed) {
    const auto [phonemizer, extractor, synthesizer] = components();
    if (!extractor || !synthesizer) throw StyleTTS2Error::notInitialized();
    const auto [mel, frames] = loadReference(*extractor, referenceAudioURL);
    return synthesizer->synthesize(tokenIds, mel, frames, alpha, beta, noiseSeed);
}

std::vector<float> StyleTTS2Manager::synthesize(const std::vector<std::int32_t>& tokenIds,
                                                const std::vector<float>& referenceMel,
                                                std::int64_t referenceMelFrames, float alpha, float beta,
                                                std::uint64_t noiseSeed) {
    return requireSynthesizer()->synthesize(tokenIds, referenceMel, referenceMelFrames, alpha, beta, noiseSeed);
}

void StyleTTS2Manager::cleanup() {
    std::lock_guard guard(lock_);
    ++generation_;
    if (store_) store_->unload();
    store_.reset();
    phonemizer_.reset();
    melExtractor_.reset();
    synthesizer_.reset();
}

}  // namespace kestrune::tts
