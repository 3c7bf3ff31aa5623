#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"

#include <algorithm>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/shared/english_again_prefix.hpp"
#include "kestrune/tts/shared/english_compound_reading.hpp"
#include "kestrune/tts/shared/english_heteronyms.hpp"
#include "kestrune/tts/shared/english_initialisms.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "kestrune/tts/shared/english_system_words.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

using namespace phoneme_text;

const AppLogger& kokoroAneEnglishPhonemizerLogger() {
    static const AppLogger instance("KokoroAneEnglishPhonemizer");
    return instance;
}

bool isLetter(std::string_view character) {
    const auto category = platform::unicode::generalCategory(firstScalar(character));
    using Category = platform::unicode::GeneralCategory;
    return category >= Category::Lu && category <= Category::Lo;
}

bool isNumber(std::string_view character) {
    const auto category = platform::unicode::generalCategory(firstScalar(character));
    using Category = platform::unicode::GeneralCategory;
    return category >= Category::Nd && category <= Category::No;
}

bool isLetterOrNumber(std::string_view character) { return isLetter(character) || isNumber(character); }

bool isWhitespace(std::string_view character) { return platform::unicode::isWhiteSpace(firstScalar(character)); }

std::string joinedTokens(const std::vector<std::string>& tokens) {
    std::string out;
    for (const auto& token : tokens) out += token;
    return out;
}

std::string possessiveSuffix(std::string_view phonemes) { return std::string(EnglishCompoundReading::sEnding(phonemes)); }

// The base of a word ending in 's; none when it is empty or ends in an apostrophe itself.
std::optional<std::string> possessiveBase(const std::string& word) {
    const std::string lowered = platform::unicode::lowercased(word);
    if (!endsWith(lowered, "'s") || word.size() < 2) return std::nullopt;
    std::string base = word.substr(0, word.size() - 2);
    if (base.empty() || base.back() == '\'') return std::nullopt;
    return base;
}

}  // namespace

std::string KokoroAneEnglishPhonemizer::normalizeKey(std::string_view word) {
    using Category = platform::unicode::GeneralCategory;
    // An ASCII word keeps its letters, lowered, its digits and its apostrophes: told by the bytes.
    if (std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string key;
        for (const char c : word) {
            if (c >= 'A' && c <= 'Z') key += static_cast<char>(c - 'A' + 'a');
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'') key += c;
        }
        return key;
    }
    const std::string lower = platform::unicode::lowercased(word);
    std::u32string key;
    for (const char32_t scalar : scalars(lower)) {
        const Category category = platform::unicode::generalCategory(scalar);
        if ((category >= Category::Lu && category <= Category::Me) || category == Category::Nd || scalar == U'\'')
            key.push_back(scalar);
    }
    return utf8(key);
}

std::string KokoroAneEnglishPhonemizer::normalizeApostrophes(std::string_view text) {
    // Most texts hold none of the three: told by their bytes, without splitting into characters.
    if (text.find("\u2019") == std::string_view::npos && text.find("\u2018") == std::string_view::npos &&
        text.find("\u02BC") == std::string_view::npos)
        return std::string(text);
    std::string out;
    bool changed = false;
    for (const auto& character : characters(text)) {
        if (character == "\u2019" || character == "\u2018" || character == "\u02BC") {
            out += '\'';
            changed = true;
        } else {
            out += character;
        }
    }
    return changed ? out : std::string(text);
}

std::vector<std::string> KokoroAneEnglishPhonemizer::splitWords(std::string_view text) {
    static const std::set<std::string, std::less<>> leadingApostropheWords = {
        "'bout", "'cause", "'em", "'n", "'round", "'til", "'tis", "'twas", "'twere"};
    // Words that end in their apostrophe: the dropped g (goin') and th', an', o', ol', 'n'.
    static const std::set<std::string, std::less<>> trailingApostropheWords = {"'n", "an", "o", "ol", "th"};
    const auto endsInApostrophe = [&](const std::string& word) {
        const std::string lower = platform::unicode::lowercased(word);
        return trailingApostropheWords.contains(lower) || (lower.size() >= 4 && lower.ends_with("in"));
    };
    const auto chars = platform::unicode::graphemes(text);
    std::vector<std::string> tokens;
    std::string current;
    const auto flush = [&] {
        if (!current.empty()) tokens.push_back(std::exchange(current, {}));
    };
    const auto startsKnownWord = [&](std::size_t at) {
        if (at + 1 >= chars.size() || !isLetter(chars[at + 1])) return false;
        std::string run = "'";
        for (std::size_t k = at + 1; k < chars.size() && isLetter(chars[k]); ++k) run += chars[k];
        return leadingApostropheWords.contains(platform::unicode::lowercased(run));
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string_view c = chars[i];
        if (isWhitespace(c)) {
            flush();
        } else if (c == "'") {
            if (!current.empty() && i + 1 < chars.size() && isLetterOrNumber(chars[i + 1])) {
                current += c;
            } else if (!current.empty() && endsInApostrophe(current)) {
                current += c;
                flush();
            } else if (!current.empty()) {
                flush();
                tokens.emplace_back(c);
            } else if (startsKnownWord(i)) {
                current += c;
            } else {
                tokens.emplace_back(c);
            }
        } else if (isLetterOrNumber(c) || c == "-") {
            current += c;
        } else {
            flush();
            tokens.emplace_back(c);
        }
    }
    flush();
    return tokens;
}

std::string KokoroAneEnglishPhonemizer::phonemize(std::string_view text, const Fallback& fallback,
                                                  const std::stop_token& stop) const {
    const std::string_view trimmed = platform::unicode::trimmingWhiteSpace(text);
    if (trimmed.empty()) throw KokoroAneError::inputProcessingFailed("(empty input)");
    std::vector<std::string> elements;
    // Split a piece at a time, cut at blanks between ASCII bytes (no word or character spans
    // one), so that a stop reaches a text of megabytes between its pieces too.
    constexpr std::size_t piece = 1 << 16;
    std::vector<std::string> tokens;
    for (std::size_t start = 0; start < trimmed.size();) {
        throwIfStopRequested(stop);
        std::size_t end = std::min(trimmed.size(), start + piece);
        while (end < trimmed.size() && !(trimmed[end] == ' ' && static_cast<unsigned char>(trimmed[end - 1]) < 0x80 &&
                                         end + 1 < trimmed.size() && static_cast<unsigned char>(trimmed[end + 1]) < 0x80))
            ++end;
        if (start == 0 && end == trimmed.size()) {
            tokens = splitWords(normalizeApostrophes(trimmed));
        } else {
            for (std::string& token : splitWords(normalizeApostrophes(trimmed.substr(start, end - start))))
                tokens.push_back(std::move(token));
        }
        start = end;
    }
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        if (index % 64 == 0) throwIfStopRequested(stop);
        const std::string& token = tokens[index];
        if (token.empty()) continue;
        if (platform::unicode::graphemeCount(token) > 1 || isLetterOrNumber(token)) {
            if (auto letters = initialismAmongLowerCase(tokens, index)) elements.push_back(std::move(*letters));
            else if (auto reading = heteronymReading(tokens, index)) elements.push_back(std::move(*reading));
            else if (auto noun = againPrefixedNoun(tokens, index)) elements.push_back(std::move(*noun));
            else if (auto phonemes = resolveWord(token, &fallback)) elements.push_back(std::move(*phonemes));
        } else if (allowedPunctuation.contains(token)) {
            if (elements.empty()) elements.push_back(token);
            else elements.back() += token;
        }
    }
    std::string out;
    for (std::size_t k = 0; k < elements.size(); ++k) out += (k > 0 ? " " : "") + elements[k];
    if (out.empty())
        throw KokoroAneError::inputProcessingFailed("produced no phonemes for input '" + std::string(trimmed) + "'");
    return out;
}

std::optional<std::string> KokoroAneEnglishPhonemizer::resolveWord(const std::string& word,
                                                                   const Fallback* fallback) const {
    const std::string key = normalizeKey(word);
    if (!customLexicon.empty()) {
        if (const auto found = customLexicon.find(word); found != customLexicon.end()) return found->second;
        if (const auto found = customLexicon.find(key); found != customLexicon.end()) return found->second;
    }
    if (EnglishInitialisms::letterNameOverrides().contains(word)) {
        if (auto spelled = spellAsLetterNames(platform::unicode::uppercased(word))) return spelled;
        kokoroAneEnglishPhonemizerLogger().warning("Letter-name override '" + word +
                         "' unspellable (missing per-letter lexicon entries); falling back to the bundled pronunciation");
    }
    if (auto found = lookupLexiconWord(word)) return found;
    if (auto found = EnglishSystemWords::read(word, [this](std::string_view part) {
            const std::string piece(part);
            return piece[0] >= 'A' && piece[0] <= 'Z' ? spellAsLetterNames(piece) : resolveWord(piece, nullptr);
        }))
        return found;
    const auto chars = platform::unicode::graphemes(word);
    const bool shortCapitals = chars.size() >= 2 && chars.size() <= 5 &&
                               std::all_of(chars.begin(), chars.end(), [](std::string_view c) {
                                   return c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z';
                               });
    // Short capitals are spelled (HTML, JPEG) unless their letters make a word (COBOL, FEMA).
    if (shortCapitals && !EnglishPronounceableCapitals::saidAsWord(word))
        if (auto spelled = spellAsLetterNames(word)) return spelled;
    if (EnglishInitialisms::spelledForWantOfVowels(word))
        if (auto spelled = spellAsLetterNames(platform::unicode::asciiUppercased(word))) return spelled;
    if (auto found = resolveWholeCompoundPossessive(word)) return found;
    if (word.find('-') != std::string::npos)
        if (auto found = resolveHyphenatedCompound(word, fallback)) return found;
    if (auto found = resolvePossessive(word)) return found;
    // A regular plural the lexicon lacks whose singular it holds ("parsecs", "kelvins"):
    // the words a normalizer writes for units come in both numbers. Lower case only: a
    // name is no plural ("Ekos" is no more than one "Eko").
    if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's' && word[word.size() - 2] != '\'' &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        if (auto singular = lookupLexiconWord(word.substr(0, word.size() - 1)); singular && !singular->empty())
            return *singular + possessiveSuffix(*singular);
    // A closing quote kept as a dropped g's apostrophe ('come in').
    if (word.size() > 1 && word.back() == '\'')
        if (auto found = resolveWord(word.substr(0, word.size() - 1), fallback)) return found;
    // A word the lexicon lacks whole but holds the words of (keyword, readme, reboot).
    if (auto found = EnglishCompoundReading::readWord(word, [this](std::string_view part, bool) {
            const std::string piece(part);
            auto reading = lookupLexiconWord(piece);
            // A word read by its part of speech has a plain row too: only a word found can be one.
            if (reading)
                if (auto chosen = heteronymReading({piece}, 0)) return chosen;
            return reading;
        }))
        return found;
    if (auto found = resolveMixedCase(word, fallback)) return found;
    if (fallback == nullptr || key.empty()) return std::nullopt;
    std::optional<Tokens> answer;
    try {
        answer = (*fallback)(key);
    } catch (const std::exception& error) {
        kokoroAneEnglishPhonemizerLogger().warning("G2P failed on word '" + key + "': " + error.what());
        throw;
    }
    if (!answer || answer->empty()) {
        kokoroAneEnglishPhonemizerLogger().warning("G2P returned nil for word '" + key + "' \u2014 skipping");
        return std::nullopt;
    }
    return joinedTokens(*answer);
}

std::optional<std::string> KokoroAneEnglishPhonemizer::initialismAmongLowerCase(const std::vector<std::string>& tokens,
                                                                                std::size_t index) const {
    const std::string& word = tokens[index];
    if (!EnglishInitialisms::spelledAmongLowerCase(tokens, index) || customLexicon.contains(word) ||
        caseSensitiveWordToPhonemes.contains(word))
        return std::nullopt;
    return spellAsLetterNames(word);
}

std::optional<std::string> KokoroAneEnglishPhonemizer::heteronymReading(const std::vector<std::string>& tokens,
                                                                        std::size_t index, bool inCompound) const {
    const std::string& word = tokens[index];
    if (!EnglishHeteronyms::hasReadingsByPart(wordToPhonemes, word)) return std::nullopt;
    if (customLexicon.contains(word) || customLexicon.contains(normalizeKey(word))) return std::nullopt;
    for (const std::string& key : EnglishHeteronyms::keysAt(tokens, index, inCompound))
        if (const auto found = wordToPhonemes.find(key); found != wordToPhonemes.end() && !found->second.empty())
            return joinedTokens(found->second);
    return std::nullopt;
}

std::optional<std::string> KokoroAneEnglishPhonemizer::againPrefixedNoun(const std::vector<std::string>& tokens,
                                                                         std::size_t index) const {
    const auto key = EnglishHeteronyms::againPrefixedNounKeyAt(tokens, index);
    if (!key || lookupLexiconWord(tokens[index])) return std::nullopt;
    const auto found = wordToPhonemes.find(*key);
    if (found == wordToPhonemes.end() || found->second.empty()) return std::nullopt;
    return "ɹˌi" + joinedTokens(found->second);
}

std::optional<std::string> KokoroAneEnglishPhonemizer::lookupLexiconWord(const std::string& word) const {
    const std::string key = normalizeKey(word);
    const std::string lowered = platform::unicode::lowercased(word);
    const Tokens* found = nullptr;
    const auto find = [&](const std::unordered_map<std::string, Tokens>& map, const std::string& name) {
        if (found != nullptr) return;
        if (const auto entry = map.find(name); entry != map.end()) found = &entry->second;
    };
    if (!caseSensitiveWordToPhonemes.empty()) {
        find(caseSensitiveWordToPhonemes, word);
        find(caseSensitiveWordToPhonemes, key);
    }
    find(wordToPhonemes, lowered);
    find(wordToPhonemes, key);
    if (found == nullptr || found->empty()) return std::nullopt;  // an empty entry hides the later maps
    return joinedTokens(*found);
}

std::optional<std::string> KokoroAneEnglishPhonemizer::spellAsLetterNames(const std::string& word) const {
    const auto chars = characters(word);
    if (chars.empty()) return std::nullopt;
    std::string out;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const auto found = caseSensitiveWordToPhonemes.find(chars[k]);
        if (found == caseSensitiveWordToPhonemes.end() || found->second.empty()) return std::nullopt;
        out += (k > 0 ? " " : "") + joinedTokens(found->second);
    }
    return out;
}

std::optional<std::string> KokoroAneEnglishPhonemizer::resolveWholeCompoundPossessive(const std::string& word) const {
    if (word.find('-') == std::string::npos) return std::nullopt;
    const auto base = possessiveBase(word);
    if (!base) return std::nullopt;
    std::optional<std::string> phonemes;
    if (!customLexicon.empty()) {
        if (const auto found = customLexicon.find(*base); found != customLexicon.end()) phonemes = found->second;
        else if (const auto keyed = customLexicon.find(normalizeKey(*base)); keyed != customLexicon.end())
            phonemes = keyed->second;
    }
    if (!phonemes) phonemes = lookupLexiconWord(*base);
    if (!phonemes || phonemes->empty()) return std::nullopt;
    return *phonemes + possessiveSuffix(*phonemes);
}

std::optional<std::string> KokoroAneEnglishPhonemizer::resolveHyphenatedCompound(const std::string& word,
                                                                                 const Fallback* fallback) const {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : word + "-") {
        if (c != '-') {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(std::exchange(piece, {}));
        }
    }
    if (pieces.size() < 2) return std::nullopt;
    std::string out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k == 0 && isEnglishAgainPrefix(pieces[k])) {
            out += "ɹˌi";
            continue;
        }
        // A piece read either way is read as the pieces beside it ask (lead-in, read-only: the
        // verb; lead-acid: the metal), as a word is by the words beside it.
        auto resolved = EnglishInitialisms::spelledInCompound(word, pieces[k]) ? spellAsLetterNames(pieces[k])
                                                                              : heteronymReading(pieces, k, true);
        if (!resolved) resolved = resolveWord(pieces[k], fallback);
        if (!resolved || resolved->empty()) return std::nullopt;
        out += (k > 0 ? " " : "") + *resolved;
    }
    return out;
}

std::optional<std::string> KokoroAneEnglishPhonemizer::resolveMixedCase(const std::string& word,
                                                                        const Fallback* fallback) const {
    return EnglishCompoundReading::readMixedCase(
        word,
        [this](std::string_view part, bool) {
            const std::string piece(part);
            return piece.size() == 1 ? spellAsLetterNames(piece) : resolveWord(piece, nullptr);
        },
        [&](std::string_view part, bool) -> std::optional<std::string> {
            if (fallback == nullptr) return std::nullopt;
            const auto answer = (*fallback)(normalizeKey(part));
            return answer && !answer->empty() ? std::optional(joinedTokens(*answer)) : std::nullopt;
        });
}

std::optional<std::string> KokoroAneEnglishPhonemizer::resolvePossessive(const std::string& word) const {
    if (platform::unicode::graphemeCount(platform::unicode::lowercased(word)) <= 2) return std::nullopt;
    const auto base = possessiveBase(word);
    if (!base) return std::nullopt;
    const auto resolved = resolveWord(*base, nullptr);
    if (!resolved || resolved->empty()) return std::nullopt;
    return *resolved + possessiveSuffix(*resolved);
}

}  // namespace kestrune::tts
