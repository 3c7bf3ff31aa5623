#include "kestrune/tts/kokoro_ane/kokoro_ane_manager.hpp"

#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/g2p/g2p_model.hpp"
#include "kestrune/tts/g2p/multilingual_g2p_language.hpp"
#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_resource_downloader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/english_lexicon_reading.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesizer.hpp"
#include "kestrune/tts/shared/english_text_normalizer.hpp"
#include "kestrune/tts/shared/romance_written_signs.hpp"
#include "kestrune/tts/shared/phoneme_chunker.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "platform/base/system_version.hpp"
#include "platform/unicode/character_properties.hpp"

namespace kestrune::tts {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The model divides every duration by the speed, which it takes in half precision.
void requireSpeed(float speed) {
    if (const auto fault = speedFault(speed)) throw KokoroAneError::inputProcessingFailed(*fault);
}

EnglishDialect dialectOf(std::string_view voice) {
    const auto language = MultilingualG2PLanguage::fromKokoroVoice(voice);
    return language && *language == MultilingualG2PLanguage::britishEnglish ? EnglishDialect::british
                                                                            : EnglishDialect::american;
}

// The language each variant's text is normalized in.
std::string_view normalizerLanguage(KokoroAneVariant variant) {
    switch (variant) {
    case KokoroAneVariant::english: return "en";
    case KokoroAneVariant::mandarin: return "zh";
    case KokoroAneVariant::japanese: return "ja";
    case KokoroAneVariant::spanish: return "es";
    case KokoroAneVariant::french: return "fr";
    }
    return "en";
}

}  // namespace

KokoroAneManager::KokoroAneManager(KokoroAneVariant variant, std::optional<std::string> defaultVoice,
                                   std::optional<std::filesystem::path> directory, KokoroAneComputeUnits computeUnits,
                                   std::shared_ptr<KokoroAneModelStore> modelStore)
    : store_(modelStore ? std::move(modelStore)
                        : std::make_shared<KokoroAneModelStore>(std::move(directory), computeUnits, variant)),
      variant_(variant),
      defaultVoice_(defaultVoice.value_or(std::string(variant.defaultVoice()))) {}

void KokoroAneManager::initialize(const std::vector<std::string>& preloadVoices) {
    Lock hold(lock_);
    if (platform::SystemVersion::major() == 26 &&
        (platform::SystemVersion::minor() == 4 || platform::SystemVersion::minor() == 5))
        logger_.warning(
            "This OS build has a known Apple BNNS bug that can intermittently crash Kokoro synthesis (EXC_BAD_ACCESS "
            "in libBNNS) regardless of compute-unit routing. macOS 26.6 fixes it; on iOS the 26.6 line still crashes. "
            "See README.md#what-it-does-not-do");
    store_->loadIfNeeded();
    switch (variant_) {
    case KokoroAneVariant::english: prepareEnglishFrontend(); break;
    case KokoroAneVariant::spanish: store_->spanishLexicon(); break;
    case KokoroAneVariant::french:
        store_->frenchG2PPipeline();
        KokoroAneResourceDownloader::ensureMultilingualG2PAssets();
        break;
    default: break;  // Mandarin and Japanese build their front ends at the first synthesis
    }
    loadVerbalithGrammars(normalizerLanguage(variant_));
    for (const auto& voice : preloadVoices) store_->voicePack(voice);
}

bool KokoroAneManager::isAvailable() const { return store_->isLoaded(); }

void KokoroAneManager::setDefaultVoice(std::string voice) {
    Lock hold(lock_);
    defaultVoice_ = std::move(voice);
}

void KokoroAneManager::setEnglishCustomLexicon(std::unordered_map<std::string, std::string> lexicon) {
    Lock hold(lock_);
    englishCustomLexicon_ = std::move(lexicon);
    englishPhonemizer_.reset();
}

void KokoroAneManager::setMandarinCustomLexicon(MandarinCustomLexicon lexicon) {
    Lock hold(lock_);
    store_->setMandarinCustomLexicon(std::move(lexicon));
}

void KokoroAneManager::prepareEnglishFrontend() {
    Lock hold(lock_);
    if (englishFrontendReady_) return;
    KokoroAneResourceDownloader::ensureG2PAssets();
    G2PModel::shared().ensureModelsAvailable();
    KokoroAneResourceDownloader::ensureEnglishLexicon();
    englishFrontendReady_ = true;
}

const KokoroAneEnglishPhonemizer& KokoroAneManager::ensureEnglishPhonemizer() {
    if (englishPhonemizer_) return *englishPhonemizer_;
    std::set<std::string, std::less<>> punctuation;
    const auto fallback = [&](const std::exception& error) -> const KokoroAneEnglishPhonemizer& {
        logger_.warning(std::string("English lexicon unavailable (") + error.what() + "); using BART G2P only");
        return englishFallback_.emplace(KokoroAneEnglishPhonemizer{{}, {}, englishCustomLexicon_, punctuation});
    };
    std::set<std::string, std::less<>> symbols;
    try {
        store_->loadIfNeeded();
        const KokoroAneVocab vocab = store_->vocabulary();
        for (const auto& [symbol, id] : vocab.map()) {
            symbols.insert(symbol);
            const char32_t scalar = phoneme_text::firstScalar(symbol);
            const auto category = platform::unicode::generalCategory(scalar);
            using Category = platform::unicode::GeneralCategory;
            const bool letter = category >= Category::Lu && category <= Category::Lo;
            const bool number = category >= Category::Nd && category <= Category::No;
            if (!letter && !number && !platform::unicode::isWhiteSpace(scalar)) punctuation.insert(symbol);
        }
    } catch (const std::exception& error) {
        punctuation.clear();
        return fallback(error);
    }
    const auto folder = KokoroAneResourceDownloader::ensureEnglishLexicon();
    if (!folder) return englishFallback_.emplace(KokoroAneEnglishPhonemizer{{}, {}, englishCustomLexicon_, punctuation});
    try {
        englishLexiconCache_.ensureLoaded(*folder, symbols);
    } catch (const std::exception& error) {
        return fallback(error);
    }
    auto [words, caseSensitive] = englishLexiconCache_.lexicons();
    englishPhonemizer_ = KokoroAneEnglishPhonemizer{std::move(words), std::move(caseSensitive), englishCustomLexicon_,
                                                    punctuation};
    return *englishPhonemizer_;
}

std::pair<std::optional<std::string>, std::string> KokoroAneManager::englishFrontend(std::string_view text,
                                                                                     EnglishDialect dialect,
                                                                                     const std::stop_token& stop) {
    std::string n = normalizePieceByPiece(text, "en", stop, [dialect](std::string_view piece) {
        return std::optional(EnglishTextNormalizer::normalizeForFrontend(piece, dialect));
    });
    // Each word the lexicon lacks is a model call, so the stop is looked at before each too.
    std::string p = ensureEnglishPhonemizer().phonemize(
        n,
        [&](const std::string& key) {
            throwIfStopRequested(stop);
            return G2PModel::shared().phonemize(key);
        },
        stop);
    return {std::move(n), std::move(p)};
}

std::string KokoroAneManager::englishPhonemes(std::string_view text) {
    Lock hold(lock_);
    prepareEnglishFrontend();
    return englishFrontend(text, dialectOf(defaultVoice_)).second;
}

std::string KokoroAneManager::phonemes(std::string_view text) {
    Lock hold(lock_);
    return resolveFrontend(text, std::nullopt).second;
}

std::pair<std::optional<std::string>, std::string> KokoroAneManager::resolveFrontend(std::string_view text,
                                                                                     const Voice& voice,
                                                                                     const std::stop_token& stop) {
    switch (variant_) {
    case KokoroAneVariant::english: return englishFrontend(text, dialectOf(voice.value_or(defaultVoice_)), stop);
    case KokoroAneVariant::mandarin: {
        store_->loadIfNeeded();
        std::string n = verbalithNormalizePieceByPiece(MandarinG2P::beforeNormalizing(text), "zh", stop);
        if (!MandarinG2P::looksLikeHanzi(n)) return {std::nullopt, std::move(n)};
        // Latin words as English says them, from the English lexicon alone: the neural model is
        // not fetched for them, and a word the lexicon lacks keeps its letters' Chinese names.
        const KokoroAneEnglishPhonemizer& english = ensureEnglishPhonemizer();
        const auto latinWords = [&](std::string_view word) { return englishLexiconReading(english, word); };
        std::string p = store_->mandarinG2PPipeline()->phonemize(n, stop, latinWords);
        return {std::move(n), std::move(p)};
    }
    case KokoroAneVariant::japanese: {
        if (!text.empty() && looksLikePrecomputedJapaneseIPA(text)) return {std::nullopt, std::string(text)};
        const std::string n = verbalithNormalizePieceByPiece(JapaneseRomanizer::beforeNormalizing(text), "ja", stop);
        // English words in katakana by how the English lexicon says them (than ザン), not by their
        // spelling; without the lexicon, by their spelling.
        ensureEnglishPhonemizer();
        const KokoroAneEnglishPhonemizer* english = englishPhonemizer_ ? &*englishPhonemizer_ : nullptr;
        const auto pronunciation = [english](std::string_view word) {
            return english ? englishWordPronunciation(*english, word) : std::nullopt;
        };
        return {n, store_->japaneseG2PPipeline()->phonemize(n, stop, pronunciation)};
    }
    case KokoroAneVariant::spanish: {
        const std::string n = verbalithNormalizePieceByPiece(RomanceWrittenSigns::spanish(text), "es", stop);
        return {n, nonEmpty(SpanishG2P::phonemize(n, store_->spanishLexicon()), text)};
    }
    case KokoroAneVariant::french: {
        const std::string n = verbalithNormalizePieceByPiece(RomanceWrittenSigns::french(text), "fr", stop);
        return {n, nonEmpty(store_->frenchG2PPipeline()->phonemize(n, stop), text)};
    }
    }
    return {std::nullopt, std::string(text)};
}

std::string KokoroAneManager::nonEmpty(std::string phonemes, std::string_view text) {
    for (const auto& character : phoneme_text::characters(phonemes))
        if (platform::unicode::isAlphabetic(phoneme_text::firstScalar(character))) return phonemes;
    throw KokoroAneError::inputProcessingFailed("G2P produced no phonemes for '" + std::string(text) + "'.");
}

bool KokoroAneManager::looksLikePrecomputedJapaneseIPA(std::string_view text) {
    for (const char32_t c : phoneme_text::scalars(text)) {
        const bool allowed = (c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x7E) || c == 0xAB || c == 0xBB ||
                             (c >= 0xC0 && c <= 0x3FF) || (c >= 0x1D00 && c <= 0x1DBF) ||
                             (c >= 0x2010 && c <= 0x2027) || c == 0x2039 || c == 0x203A;
        if (!allowed) return false;
    }
    return true;
}

KokoroAneSynthesisResult KokoroAneManager::synthesisPass(std::string_view phonemes, const Voice& voice, float speed,
                                                         const std::stop_token& stop) {
    store_->loadIfNeeded();
    const KokoroAneVocab vocab = store_->vocabulary();
    const auto pack = store_->voicePack(voice.value_or(defaultVoice_));
    const auto ids = vocab.encode(phonemes);
    const auto [styleS, styleTimbre] =
        pack->slice(static_cast<long long>(KokoroAneVocab::phonemeLength(phonemes)));
    return KokoroAneSynthesizer::synthesize(ids, styleS, styleTimbre, speed, *store_, stop);
}

KokoroAneSynthesisResult KokoroAneManager::synthesizeDetailed(std::string_view text, const Voice& voice, float speed,
                                                              std::stop_token stop) {
    Lock hold(lock_);
    requireSpeed(speed);
    auto [normalizedText, phonemeText] = resolveFrontend(text, voice, stop);
    // A stop that came during the front end's last step ends the call as any other does.
    throwIfStopRequested(stop);
    // Every front end may pass punctuation, symbols or emoji through; alone they are silence.
    phonemeText = nonEmpty(std::move(phonemeText), text);
    const auto chunks = PhonemeChunker::chunk(phonemeText, KokoroAneConstants::maxPhonemeLength,
                                              PhonemeChunker::defaultBoundaryPunctuation(), true);
    KokoroAneSynthesisResult result;
    if (chunks.size() < 2) {
        result = synthesisPass(phonemeText, voice, speed, stop);
    } else {
        std::vector<KokoroAneSynthesisResult> pieces;
        for (const auto& chunk : chunks) {
            if (stop.stop_requested()) throw CancellationError();
            pieces.push_back(synthesisPass(chunk, voice, speed, stop));
            pieces.back().phonemes = chunk;
        }
        result = KokoroAneSynthesisResult::concatenating(pieces);
    }
    result.normalizedText = std::move(normalizedText);
    result.phonemes = std::move(phonemeText);
    return result;
}

KokoroAneSynthesisResult KokoroAneManager::synthesizeFromPhonemesDetailed(std::string_view phonemes, const Voice& voice,
                                                                          float speed) {
    Lock hold(lock_);
    requireSpeed(speed);
    if (!hasSpeakableText(phonemes)) throw KokoroAneError::inputProcessingFailed(std::string(nothingToSpeak));
    KokoroAneSynthesisResult result = synthesisPass(phonemes, voice, speed, {});
    result.normalizedText.reset();
    result.phonemes = std::string(phonemes);
    return result;
}

std::vector<std::uint8_t> KokoroAneManager::wav(const KokoroAneSynthesisResult& result) {
    try {
        return AudioWAV::data(result.samples, result.sampleRate, false);
    } catch (const std::exception& error) {
        throw KokoroAneError::audioConversionFailed(error.what());
    }
}

std::vector<std::uint8_t> KokoroAneManager::synthesize(std::string_view text, const Voice& voice, float speed,
                                                       std::stop_token stop) {
    return wav(synthesizeDetailed(text, voice, speed, std::move(stop)));
}

std::vector<std::uint8_t> KokoroAneManager::synthesizeFromPhonemes(std::string_view phonemes, const Voice& voice,
                                                                   float speed) {
    return wav(synthesizeFromPhonemesDetailed(phonemes, voice, speed));
}

void KokoroAneManager::cleanup() {
    Lock hold(lock_);
    store_->cleanup();
    englishPhonemizer_.reset();
}

}  // namespace kestrune::tts
