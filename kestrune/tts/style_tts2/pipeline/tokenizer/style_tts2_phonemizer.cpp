#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"

#include <algorithm>

#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/shared/english_again_prefix.hpp"
#include "kestrune/tts/shared/english_compound_reading.hpp"
#include "kestrune/tts/shared/english_heteronyms.hpp"
#include "kestrune/tts/shared/english_initialisms.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "kestrune/tts/shared/english_system_words.hpp"
#include "kestrune/tts/shared/english_text_normalizer.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_text_cleaner.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

namespace unicode = platform::unicode;

char32_t firstScalar(std::string_view character) {
    std::size_t position = 0;
    return unicode::decodeNext(character, position);
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator = "") {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += separator;
        text += pieces[i];
    }
    return text;
}

bool isPunctuationToken(std::string_view token) {
    const std::string& marks = StyleTTS2TextCleaner::punctuation();
    for (std::string_view character : unicode::graphemes(token)) {
        if (unicode::graphemeCount(character) != 1 || marks.find(character) == std::string::npos) return false;
    }
    return true;
}

bool isShortCapitalWord(std::string_view token) {
    const auto characters = unicode::graphemes(token);
    if (characters.size() < 2 || characters.size() > 5) return false;
    return std::all_of(characters.begin(), characters.end(), [](std::string_view character) {
        return unicode::isUppercaseLetter(firstScalar(character));
    });
}

}  // namespace

StyleTTS2Phonemizer::StyleTTS2Phonemizer(Lexicon wordToPhonemes, Lexicon caseSensitiveWordToPhonemes)
    : StyleTTS2Phonemizer(std::move(wordToPhonemes), std::move(caseSensitiveWordToPhonemes), G2PModel::shared()) {}

StyleTTS2Phonemizer::StyleTTS2Phonemizer(Lexicon wordToPhonemes, Lexicon caseSensitiveWordToPhonemes,
                                         G2PModel& fallback)
    : wordToPhonemes_(std::move(wordToPhonemes)),
      caseSensitiveWordToPhonemes_(std::move(caseSensitiveWordToPhonemes)),
      fallback_(&fallback) {
    // Built with its manager's models: the first text no longer loads them where a stop cannot reach.
    loadVerbalithGrammars("en");
}

std::string StyleTTS2Phonemizer::expandLexiconShorthand(std::string_view pieces) {
    std::string expanded;
    expanded.reserve(pieces.size() + 8);
    for (char c : pieces) {
        switch (c) {
        case 'A': expanded += "e\u026a"; break;
        case 'I': expanded += "a\u026a"; break;
        case 'O': expanded += "o\u028a"; break;
        case 'W': expanded += "a\u028a"; break;
        case 'Y': expanded += "\u0254\u026a"; break;
        default: expanded += c;  // bytes of other characters pass whole
        }
    }
    return expanded;
}

std::vector<std::string> StyleTTS2Phonemizer::splitWords(std::string_view text) {
    std::vector<std::string> tokens;
    std::string word;
    const auto flush = [&] {
        if (!word.empty()) tokens.push_back(std::move(word));
        word.clear();
    };
    for (std::string_view character : unicode::graphemes(text)) {
        const char32_t scalar = firstScalar(character);
        if (unicode::isWhiteSpace(scalar)) {
            flush();
        } else if (unicode::isAlphabetic(scalar) || unicode::hasNumericType(scalar) || scalar == U'\'' || scalar == U'-') {
            word += character;
        } else {
            flush();
            tokens.emplace_back(character);
        }
    }
    flush();
    return tokens;
}

std::string StyleTTS2Phonemizer::normalizeKey(std::string_view word) {
    return KokoroAneEnglishPhonemizer::normalizeKey(word);
}

std::optional<std::vector<std::string>> StyleTTS2Phonemizer::lookupLexicon(const std::string& word) const {
    if (const auto found = caseSensitiveWordToPhonemes_.find(word); found != caseSensitiveWordToPhonemes_.end()) {
        return found->second;
    }
    const std::string key = normalizeKey(word);
    if (key.empty()) return std::nullopt;
    if (const auto found = caseSensitiveWordToPhonemes_.find(key); found != caseSensitiveWordToPhonemes_.end()) {
        return found->second;
    }
    if (const auto found = wordToPhonemes_.find(key); found != wordToPhonemes_.end()) return found->second;
    // Quotes around a word ('hello') are no part of it.
    if (const std::string_view bare = platform::unicode::trimmingAscii(word, "'");
        !bare.empty() && bare.size() < word.size())
        return lookupLexicon(std::string(bare));
    return std::nullopt;
}

std::optional<std::string> StyleTTS2Phonemizer::heteronymReading(const std::vector<std::string>& tokens,
                                                                 std::size_t index, bool inCompound) const {
    if (!EnglishHeteronyms::hasReadingsByPart(wordToPhonemes_, tokens[index])) return std::nullopt;
    for (const std::string& key : EnglishHeteronyms::keysAt(tokens, index, inCompound))
        if (const auto found = wordToPhonemes_.find(key); found != wordToPhonemes_.end() && !found->second.empty())
            return joined(found->second);
    return std::nullopt;
}

std::optional<std::string> StyleTTS2Phonemizer::againPrefixedNoun(const std::vector<std::string>& tokens,
                                                                  std::size_t index) const {
    const auto key = EnglishHeteronyms::againPrefixedNounKeyAt(tokens, index);
    if (!key || lookupLexicon(tokens[index])) return std::nullopt;
    const auto found = wordToPhonemes_.find(*key);
    if (found == wordToPhonemes_.end() || found->second.empty()) return std::nullopt;
    return "ɹˌi" + expandLexiconShorthand(joined(found->second));
}

std::optional<std::string> StyleTTS2Phonemizer::spellAsLetterNames(std::string_view word) const {
    if (caseSensitiveWordToPhonemes_.empty()) return std::nullopt;
    std::vector<std::string> letters;
    for (std::string_view character : unicode::graphemes(word)) {
        const auto found = caseSensitiveWordToPhonemes_.find(std::string(character));
        if (found == caseSensitiveWordToPhonemes_.end() || found->second.empty()) return std::nullopt;
        letters.push_back(expandLexiconShorthand(joined(found->second)));
    }
    if (letters.empty()) return std::nullopt;
    return joined(letters, " ");
}

std::optional<std::string> StyleTTS2Phonemizer::knownReading(const std::string& word) const {
    if (EnglishInitialisms::letterNameOverrides().contains(word))
        if (auto spelled = spellAsLetterNames(platform::unicode::uppercased(word))) return spelled;
    if (const auto entry = lookupLexicon(word); entry && !entry->empty()) return expandLexiconShorthand(joined(*entry));
    if (auto reading = systemWordReading(word)) return reading;
    if (isShortCapitalWord(word) && !EnglishPronounceableCapitals::saidAsWord(word)) return spellAsLetterNames(word);
    return std::nullopt;
}

std::optional<std::string> StyleTTS2Phonemizer::systemWordReading(const std::string& word) const {
    return EnglishSystemWords::read(word, [this](std::string_view part) {
        const std::string piece(part);
        return piece[0] >= 'A' && piece[0] <= 'Z' ? spellAsLetterNames(piece) : lexiconReading(piece);
    });
}

std::optional<std::string> StyleTTS2Phonemizer::compoundReading(const std::string& word) const {
    return EnglishCompoundReading::readWord(word, [this](std::string_view part, bool) -> std::optional<std::string> {
        const std::string piece(part);
        if (piece.find('|') != std::string::npos) {
            const auto found = wordToPhonemes_.find(piece);
            if (found == wordToPhonemes_.end() || found->second.empty()) return std::nullopt;
            return expandLexiconShorthand(joined(found->second));
        }
        const auto entry = lookupLexicon(piece);
        if (!entry || entry->empty()) return std::nullopt;
        // A word read by its part of speech has a plain row too: only a word found can be one.
        if (auto reading = heteronymReading({piece}, 0)) return expandLexiconShorthand(*reading);
        return expandLexiconShorthand(joined(*entry));
    });
}

std::optional<std::string> StyleTTS2Phonemizer::lexiconReading(const std::string& word) const {
    if (auto reading = knownReading(word)) return reading;
    if (EnglishInitialisms::spelledForWantOfVowels(word))
        if (auto spelled = spellAsLetterNames(platform::unicode::asciiUppercased(word))) return spelled;
    if (auto reading = compoundReading(word)) return reading;
    if (auto reading = EnglishCompoundReading::readMixedCase(
            word, [this](std::string_view part, bool) { return lexiconReading(std::string(part)); },
            [](std::string_view, bool) { return std::optional<std::string>(); }))
        return reading;
    if (word.size() > 2 && word.ends_with("'s") && word[word.size() - 3] != '\'')
        if (const auto base = lexiconReading(word.substr(0, word.size() - 2)))
            return *base + std::string(EnglishCompoundReading::sEnding(*base));
    return std::nullopt;
}

std::optional<std::string> StyleTTS2Phonemizer::mixedCaseReading(const std::string& word) const {
    return EnglishCompoundReading::readMixedCase(
        word,
        [this](std::string_view part, bool) {
            const std::string piece(part);
            if (piece.size() == 1) return spellAsLetterNames(piece);
            if (auto reading = knownReading(piece)) return reading;
            return compoundReading(piece);
        },
        [this](std::string_view part, bool) -> std::optional<std::string> {
            try {
                const auto phonemes = fallback_->phonemize(std::string(part));
                if (phonemes && !phonemes->empty()) return expandLexiconShorthand(joined(*phonemes));
            } catch (const std::exception& error) {
                logger_.warning("G2P failed for '" + std::string(part) + "': " + error.what());
            }
            return std::nullopt;
        });
}

std::optional<std::string> StyleTTS2Phonemizer::hyphenatedReading(const std::string& word) const {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t hyphen = word.find('-', start);
        pieces.push_back(word.substr(start, hyphen == std::string::npos ? std::string::npos : hyphen - start));
        if (hyphen == std::string::npos) break;
        start = hyphen + 1;
    }
    std::vector<std::string> readings;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::string& piece = pieces[k];
        if (k == 0 && pieces.size() > 1 && isEnglishAgainPrefix(piece)) {
            readings.emplace_back("ɹˌi");
        } else if (!piece.empty()) {
            // A piece read either way is read as the pieces beside it ask (lead-in, read-only).
            std::optional<std::string> reading;
            if (EnglishInitialisms::spelledInCompound(word, piece)) reading = spellAsLetterNames(piece);
            else if (auto chosen = heteronymReading(pieces, k, true)) reading = expandLexiconShorthand(*chosen);
            else reading = lexiconReading(piece);
            if (!reading) return std::nullopt;
            readings.push_back(std::move(*reading));
        }
    }
    if (readings.size() < 2) return std::nullopt;
    return joined(readings, " ");
}

std::string StyleTTS2Phonemizer::phonemize(std::string_view text, const std::stop_token& stop) const {
    const std::string_view trimmed = unicode::trimmingWhiteSpace(text);
    if (trimmed.empty()) return {};
    // A piece at a time, as Kokoro's English front end reads it, so that a stop is honoured inside a long text.
    const std::string normalized = normalizePieceByPiece(trimmed, "en", stop, [](std::string_view piece) {
        return std::optional(EnglishTextNormalizer::normalizeForFrontend(piece));
    });
    const std::vector<std::string> tokens = splitWords(normalized);
    int lexiconHits = 0;
    int fallbackHits = 0;
    bool resolved = false;
    std::vector<std::string> output;
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        throwIfStopRequested(stop);
        const std::string& token = tokens[index];
        if (isPunctuationToken(token)) {
            output.push_back(token);
            resolved = true;
            continue;
        }
        if (EnglishInitialisms::spelledAmongLowerCase(tokens, index) && !caseSensitiveWordToPhonemes_.contains(token))
            if (auto spelled = spellAsLetterNames(token)) {
                output.push_back(std::move(*spelled));
                ++lexiconHits;
                resolved = true;
                continue;
            }
        if (const auto reading = heteronymReading(tokens, index)) {
            output.push_back(expandLexiconShorthand(*reading));
            ++lexiconHits;
            resolved = true;
            continue;
        }
        if (const auto noun = againPrefixedNoun(tokens, index)) {
            output.push_back(*noun);
            ++lexiconHits;
            resolved = true;
            continue;
        }
        if (EnglishInitialisms::letterNameOverrides().contains(token)) {
            if (auto spelled = spellAsLetterNames(platform::unicode::uppercased(token))) {
                output.push_back(std::move(*spelled));
                ++lexiconHits;
                resolved = true;
                continue;
            }
            logger_.notice("Letter-name override '" + token +
                           "' unspellable (missing per-letter lexicon entries); falling back to the bundled pronunciation");
        }
        if (const auto entry = lookupLexicon(token); entry && !entry->empty()) {
            output.push_back(expandLexiconShorthand(joined(*entry)));
            ++lexiconHits;
            resolved = true;
            continue;
        }
        if (auto said = systemWordReading(token)) {
            output.push_back(std::move(*said));
            ++lexiconHits;
            resolved = true;
            continue;
        }
        // A hyphenated word the lexicon lacks whole is said piece by piece, as the Kokoro front
        // end says it, rather than handed whole to the fallback (HP-UX, CD-ROM, use-after-free).
        if (token.find('-') != std::string::npos)
            if (auto pieces = hyphenatedReading(token)) {
                output.push_back(std::move(*pieces));
                ++lexiconHits;
                resolved = true;
                continue;
            }
        // Short capitals are spelled (HTML, JPEG) unless their letters make a word (COBOL, FEMA).
        if (isShortCapitalWord(token) && !EnglishPronounceableCapitals::saidAsWord(token)) {
            if (auto spelled = spellAsLetterNames(token)) {
                output.push_back(std::move(*spelled));
                ++lexiconHits;
                resolved = true;
                continue;
            }
        }
        if (EnglishInitialisms::spelledForWantOfVowels(token))
            if (auto spelled = spellAsLetterNames(platform::unicode::asciiUppercased(token))) {
                output.push_back(std::move(*spelled));
                ++lexiconHits;
                resolved = true;
                continue;
            }
        // A word the lexicon lacks whole but holds the words of (keyword, readme, reboot), or its possessive.
        if (auto compound = token.ends_with("'s") ? lexiconReading(token) : compoundReading(token)) {
            output.push_back(std::move(*compound));
            ++lexiconHits;
            resolved = true;
            continue;
        }
        if (auto words = mixedCaseReading(token)) {
            output.push_back(std::move(*words));
            ++lexiconHits;
            resolved = true;
            continue;
        }
        try {
            const auto phonemes = fallback_->phonemize(token);
            if (phonemes && !phonemes->empty()) {
                output.push_back(expandLexiconShorthand(joined(*phonemes)));
                ++fallbackHits;
                resolved = true;
            } else {
                logger_.notice("G2P returned nil for '" + token + "'; passing graphemes");
                output.push_back(token);
            }
        } catch (const std::exception& error) {
            logger_.warning("G2P failed for '" + token + "': " + error.what() + "; passing graphemes");
            output.push_back(token);
        }
    }
    if (!wordToPhonemes_.empty()) {
        logger_.debug("Phonemized " + std::to_string(tokens.size()) + " tokens \u2014 lexicon hits: " +
                      std::to_string(lexiconHits) + ", G2P fallback: " + std::to_string(fallbackHits));
    }
    if (!resolved) {
        const auto characters = unicode::graphemes(text);
        std::string quoted;
        for (std::size_t i = 0; i < characters.size() && i < 40; ++i) quoted += characters[i];
        throw StyleTTS2Error::phonemizationFailed("no words resolved by lexicon or G2P (input='" + quoted + "')");
    }
    return joined(output, " ");
}

std::vector<std::int32_t> StyleTTS2Phonemizer::encode(std::string_view text) const {
    return StyleTTS2TextCleaner::encode(phonemize(text), true);
}

}  // namespace kestrune::tts
