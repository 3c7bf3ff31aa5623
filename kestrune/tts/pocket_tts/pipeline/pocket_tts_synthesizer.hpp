// The PocketTTS synthesizer's text rules: cleaning and normalization per
// language, sentence, clause and word splitting, and the greedy chunker that
// keeps each chunk's tokens and audio frames inside the 512-position cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrune/tts/pocket_tts/pocket_tts_language.hpp"
#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_tokenizer.hpp"

namespace kestrune::tts {

class PocketTtsSynthesizer {
public:
    struct TextChunk {
        std::string text;  // cleaned, not yet end-normalized
        bool isMidSentence = false;
        bool operator==(const TextChunk&) const = default;
    };

    struct NormalizedText {
        std::string text;
        int64_t framesAfterEos = 1;
        bool operator==(const NormalizedText&) const = default;
    };

    // Throws PocketTTSError::processingFailed for a limit below 1 or a position
    // outside 0…510.
    static int64_t effectiveMaxTokensPerChunk(int64_t requested, int64_t voiceCachePosition);

    static NormalizedText normalizeText(std::string_view text, bool isMidSentence, PocketTtsLanguage language);
    static int64_t estimateRequiredCacheFrames(std::string_view text);
    static int64_t estimateMaxFrames(std::string_view text);

    static std::vector<std::string> splitSentences(std::string_view text, PocketTtsLanguage language);
    static std::vector<std::string> splitAtClauseBoundaries(std::string_view text);
    static std::vector<std::string> splitAtWordBoundaries(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                          int64_t maxTokens, std::optional<int64_t> voiceCachePosition,
                                                          PocketTtsLanguage language);
    static std::vector<std::string> splitOversizedSentence(std::string_view sentence, const SentencePieceTokenizer& tokenizer,
                                                           int64_t maxTokens, std::optional<int64_t> voiceCachePosition,
                                                           PocketTtsLanguage language);
    // Never empty: an empty text gives one empty chunk.
    static std::vector<TextChunk> chunkTextWithMetadata(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                                        int64_t maxTokens, std::optional<int64_t> preferredMaxTokens,
                                                        std::optional<int64_t> voiceCachePosition,
                                                        PocketTtsLanguage language);
};

}  // namespace kestrune::tts
