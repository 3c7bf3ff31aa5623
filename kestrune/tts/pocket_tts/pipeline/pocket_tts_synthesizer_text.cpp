#include <algorithm>
#include <cmath>
#include <set>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/sentence_full_stop.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/whitespace.hpp"
#include "platform/unicode/words.hpp"

namespace kestrune::tts {

namespace {

using platform::unicode::replacingOccurrences;

constexpr int64_t cacheCapacity = 512;

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

bool isNumeric(std::string_view character) {
    size_t position = 0;
    return !character.empty() && platform::unicode::hasNumericType(platform::unicode::decodeNext(character, position));
}

// The search by characters reads the whole text into graphemes (a quarter of a second on 1 MB):
// a sign that no other spelling stands for is looked for as bytes first.
void replaceSign(std::string& text, std::string_view sign, std::string_view replacement, const std::stop_token& stop) {
    throwIfStopRequested(stop);
    if (text.find(sign) != std::string::npos) text = replacingOccurrences(text, sign, replacement);
}

// Steps 1-4: trimmed, plain quotes, French spaces and guillemets, one space per white-space run.
// A stop request ends it with CancellationError, between the signs and at each white-space run.
std::string clean(std::string_view input, PocketTtsLanguage language, const std::stop_token& stop = {}) {
    std::string text(platform::unicode::trimmingWhiteSpace(input));
    replaceSign(text, "\u2018", "'", stop);
    replaceSign(text, "\u2019", "'", stop);
    replaceSign(text, "\u201C", "\"", stop);
    replaceSign(text, "\u201D", "\"", stop);
    if (language == PocketTtsLanguage::french24L) {
        replaceSign(text, "\u00AB", "\"", stop);
        replaceSign(text, "\u00BB", "\"", stop);
        replaceSign(text, "\u00A0", " ", stop);
        replaceSign(text, "\u202F", " ", stop);
    }
    throwIfStopRequested(stop);
    static const platform::unicode::Regex whiteSpace("\\s+");
    return rewritingMatches(whiteSpace, text, [](const MatchGroups&) { return std::optional<std::string>(" "); }, stop);
}

struct Budget {
    const SentencePieceTokenizer& tokenizer;
    int64_t maxTokens;
    std::optional<int64_t> position;
    PocketTtsLanguage language;
    const std::stop_token& stop;

    // Tokens of the text as the model gets it at a sentence start; with a voice
    // position, the chunk's audio frames must fit in the cache as well.
    bool fits(std::string_view s, int64_t limit, bool isMidSentence = false) const {
        throwIfStopRequested(stop);
        auto normalized = PocketTtsSynthesizer::normalizeText(s, isMidSentence, language, stop).text;
        throwIfStopRequested(stop);
        int64_t tokens = int64_t(tokenizer.encode(normalized, stop).size());
        if (tokens > limit) return false;
        return !position || *position + tokens + PocketTtsSynthesizer::estimateRequiredCacheFrames(normalized) <= cacheCapacity;
    }
    bool fits(std::string_view s) const { return fits(s, maxTokens); }
};

}  // namespace

int64_t PocketTtsSynthesizer::voiceCachePosition(const PocketTtsVoiceData& voice) {
    if (voice.cacheSnapshot) {
        const auto& layers = voice.cacheSnapshot->layers;
        if (layers.empty()) return voice.cacheSnapshot->cacheSeqLen;
        int64_t largest = layers.front().offset;
        for (const auto& layer : layers) largest = std::max(largest, layer.offset);
        return largest;
    }
    return voice.promptLength >= 1 ? voice.promptLength + 1 : 0;
}

std::vector<std::vector<float>> PocketTtsSynthesizer::embedTokens(const std::vector<int64_t>& tokens,
                                                                  const PocketTtsConstantsBundle& constants) {
    const auto& table = constants.textEmbedTable;
    const int64_t width = 1024;
    int64_t rows = int64_t(table.size()) / width;
    std::vector<std::vector<float>> out;
    for (int64_t id : tokens) {
        if (id < 0 || id >= rows) {
            pocketTtsSynthesizerLogger().warning("Token ID " + std::to_string(id) + " out of range [0, " + std::to_string(rows) + "), clamping");
            id = std::clamp<int64_t>(id, 0, std::max<int64_t>(rows - 1, 0));
        }
        if (rows == 0) {
            out.emplace_back(size_t(width), 0.f);  // no table at all: nothing to clamp to
            continue;
        }
        auto begin = table.begin() + id * width;
        out.emplace_back(begin, begin + width);
    }
    return out;
}

platform::ml::MultiArray PocketTtsSynthesizer::createBosEmbedding(const std::vector<float>& bos) {
    platform::ml::MultiArray array({32}, platform::ml::MultiArrayDataType::Float32);
    std::vector<float> values(32, 0.f);
    std::copy_n(bos.begin(), std::min<size_t>(bos.size(), 32), values.begin());
    array.assign(values);
    return array;
}

int64_t PocketTtsSynthesizer::effectiveMaxTokensPerChunk(int64_t requested, int64_t voiceCachePosition) {
    if (requested < 1) throw PocketTTSError::processingFailed("PocketTTS maxTokensPerChunk must be greater than zero");
    if (voiceCachePosition < 0) throw PocketTTSError::processingFailed("PocketTTS voice cache position cannot be negative");
    if (voiceCachePosition > cacheCapacity - 2) {
        throw PocketTTSError::processingFailed("PocketTTS voice conditioning uses " + std::to_string(voiceCachePosition) + " of " +
                                               std::to_string(cacheCapacity) +
                                               " cache positions, leaving too little room for generation");
    }
    return std::min(requested, cacheCapacity - 1 - voiceCachePosition);
}

PocketTtsSynthesizer::NormalizedText PocketTtsSynthesizer::normalizeText(std::string_view input, bool isMidSentence,
                                                                         PocketTtsLanguage language,
                                                                         const std::stop_token& stop) {
    std::string text = clean(input, language, stop);
    if (!isMidSentence) {
        text.resize(platform::unicode::trimmingTrailingAscii(text, ",;:").size());
        text = std::string(platform::unicode::trimmingSpacesAndTabs(text));
        if (!text.empty()) {
            std::string_view first = platform::unicode::firstGrapheme(text);
            size_t position = 0;
            bool letter = platform::unicode::generalCategory(platform::unicode::decodeNext(first, position)) <=
                          platform::unicode::GeneralCategory::Lo;  // Lu, Ll, Lt, Lm, Lo
            if (letter) text = platform::unicode::uppercased(first) + text.substr(first.size());
        }
        if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    }
    int64_t words = int64_t(platform::unicode::splitDroppingEmpty(text, ' ').size());
    if (!isMidSentence && words < 5) return {std::string(8, ' ') + text, 3};
    return {text, 1};
}

int64_t PocketTtsSynthesizer::estimateRequiredCacheFrames(std::string_view text) {
    const auto words = platform::unicode::splitWords(text).size();
    return std::max<int64_t>(1, int64_t(std::ceil((0.5 * double(words) + 2.0) * 12.5)));
}

int64_t PocketTtsSynthesizer::estimateMaxFrames(std::string_view text) {
    return int64_t((double(platform::unicode::splitDroppingEmpty(text, ' ').size()) + 2.0) * 12.5);
}

std::vector<std::string> PocketTtsSynthesizer::splitSentences(std::string_view text, PocketTtsLanguage language,
                                                              const std::stop_token& stop) {
    const std::string_view code = language == PocketTtsLanguage::french24L ? "fr"
                                  : language == PocketTtsLanguage::spanish || language == PocketTtsLanguage::spanish24L
                                      ? "es"
                                      : "en";
    auto characters = platform::unicode::graphemes(text);
    std::vector<std::string> sentences;
    std::string current;
    auto end = [&] {
        std::string s = std::string(platform::unicode::trimmingSpacesAndTabs(current));
        if (!s.empty()) sentences.push_back(std::move(s));
        current.clear();
    };
    std::size_t offset = 0;  // of the next grapheme in `text`
    std::size_t read = 0;
    throwIfStopRequested(stop);
    for (const std::string_view c : characters) {
        if (++read % 1024 == 0) throwIfStopRequested(stop);  // often enough, and off the hot path
        current += c;
        offset += c.size();
        if (c == "!" || c == "?" || (c == "." && SentenceFullStop::endsSentence(current, text.substr(offset), code))) end();
    }
    end();
    return sentences;
}

std::vector<std::string> PocketTtsSynthesizer::splitAtClauseBoundaries(std::string_view text,
                                                                       const std::stop_token& stop) {
    auto characters = platform::unicode::graphemes(text);
    throwIfStopRequested(stop);
    std::vector<std::string> pieces;
    std::string current;
    auto end = [&] {
        std::string s = std::string(platform::unicode::trimmingSpacesAndTabs(current));
        if (!s.empty()) pieces.push_back(std::move(s));
        current.clear();
    };
    for (size_t k = 0; k < characters.size(); ++k) {
        if (k % 1024 == 1023) throwIfStopRequested(stop);
        std::string_view c = characters[k];
        current += c;
        if (c != "," && c != ";" && c != ":") continue;
        bool thousands = c == "," && k > 0 && k + 1 < characters.size() && isNumeric(characters[k - 1]) &&
                         isNumeric(characters[k + 1]);
        if (!thousands) end();
    }
    end();
    return pieces;
}

std::vector<std::string> PocketTtsSynthesizer::splitAtWordBoundaries(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                                     int64_t maxTokens, std::optional<int64_t> voiceCachePosition,
                                                                     PocketTtsLanguage language, const std::stop_token& stop) {
    Budget budget{tokenizer, maxTokens, voiceCachePosition, language, stop};
    const auto spaced = platform::unicode::splitDroppingEmpty(text, ' ');
    const std::vector<std::string> words(spaced.begin(), spaced.end());
    if (words.size() < 2) return {std::string(text)};
    std::vector<std::vector<std::string>> pieces;
    std::vector<std::string> current;
    for (const auto& word : words) {
        auto candidate = current;
        candidate.push_back(word);
        if (budget.fits(joined(candidate))) {
            current = std::move(candidate);
        } else if (current.empty()) {
            current = {word};  // a word that alone does not fit stays a piece of its own
        } else {
            pieces.push_back(std::move(current));
            current = {word};
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    // A lone last word borrows the previous piece's last word when both still fit.
    if (pieces.size() >= 2 && pieces.back().size() == 1 && pieces[pieces.size() - 2].size() >= 2) {
        auto shortened = pieces[pieces.size() - 2];
        auto lengthened = pieces.back();
        lengthened.insert(lengthened.begin(), shortened.back());
        shortened.pop_back();
        if (budget.fits(joined(shortened)) && budget.fits(joined(lengthened))) {
            pieces[pieces.size() - 2] = std::move(shortened);
            pieces.back() = std::move(lengthened);
        }
    }
    std::vector<std::string> out;
    for (const auto& p : pieces) out.push_back(joined(p));
    return out;
}

std::vector<std::string> PocketTtsSynthesizer::splitOversizedSentence(std::string_view sentence,
                                                                      const SentencePieceTokenizer& tokenizer, int64_t maxTokens,
                                                                      std::optional<int64_t> voiceCachePosition,
                                                                      PocketTtsLanguage language, const std::stop_token& stop) {
    Budget budget{tokenizer, maxTokens, voiceCachePosition, language, stop};
    std::vector<std::string> result;
    std::string current;
    for (const auto& clause : splitAtClauseBoundaries(sentence, stop)) {
        std::string candidate = current.empty() ? clause : current + " " + clause;
        if (budget.fits(candidate)) {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty()) result.push_back(current);
        if (budget.fits(clause)) {
            current = clause;
        } else {
            for (auto& piece : splitAtWordBoundaries(clause, tokenizer, maxTokens, voiceCachePosition, language, stop)) {
                result.push_back(std::move(piece));
            }
            current.clear();
        }
    }
    if (!current.empty()) result.push_back(current);
    if (result.empty()) result.emplace_back(sentence);
    return result;
}

std::vector<PocketTtsSynthesizer::TextChunk> PocketTtsSynthesizer::chunkTextWithMetadata(
    std::string_view text, const SentencePieceTokenizer& tokenizer, int64_t maxTokens, std::optional<int64_t> preferredMaxTokens,
    std::optional<int64_t> voiceCachePosition, PocketTtsLanguage language, const std::stop_token& stop) {
    Budget budget{tokenizer, maxTokens, voiceCachePosition, language, stop};
    int64_t preferred = preferredMaxTokens ? std::min(maxTokens, *preferredMaxTokens) : maxTokens;
    throwIfStopRequested(stop);
    std::string cleaned = clean(text, language, stop);
    if (int64_t(tokenizer.encode(cleaned, stop).size()) <= preferred && budget.fits(cleaned)) return {{cleaned, false}};
    throwIfStopRequested(stop);
    std::vector<TextChunk> pieces;
    for (const auto& sentence : splitSentences(cleaned, language, stop)) {
        if (budget.fits(sentence)) {
            pieces.push_back({sentence, false});
            continue;
        }
        auto parts = splitOversizedSentence(sentence, tokenizer, maxTokens, voiceCachePosition, language, stop);
        for (size_t k = 0; k < parts.size(); ++k) pieces.push_back({std::move(parts[k]), k > 0});
    }
    if (pieces.empty()) return {{cleaned, false}};
    std::vector<TextChunk> chunks;
    TextChunk current = pieces[0];
    for (size_t k = 1; k < pieces.size(); ++k) {
        const auto& piece = pieces[k];
        if (piece.isMidSentence == current.isMidSentence) {
            std::string candidate = current.text + " " + piece.text;
            if (int64_t(tokenizer.encode(candidate, stop).size()) <= preferred &&
                budget.fits(candidate, maxTokens, current.isMidSentence)) {
                current.text = std::move(candidate);
                continue;
            }
        }
        chunks.push_back(std::move(current));
        current = piece;
    }
    chunks.push_back(std::move(current));
    return chunks;
}

}  // namespace kestrune::tts
