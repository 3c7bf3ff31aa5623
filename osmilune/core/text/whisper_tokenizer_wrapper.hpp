// The engine's tokenizer over a loaded description-file tokenizer: special and language
// token ids resolved once, encoding and decoding forwarded, and word splitting by the
// writing system of the decoded text.
#pragma once

#include "osmilune/core/text/language_recognizer.hpp"
#include "osmilune/core/text/whisper_tokenizer.hpp"
#include "platform/ml/vocabulary_gaps.hpp"
#include "tarvenic/tokenizers/tokenizer_wrapper.hpp"

#include <filesystem>
#include <memory>

namespace osmilune {

class WhisperTokenizerWrapper : public WhisperTokenizer {
public:
    // Special tokens absent from the vocabulary take their fixed ids. The lookup is exact: a
    // tokenizer that answers unknown texts with its unknown token does not hand that id out.
    WhisperTokenizerWrapper(tarvenic::tokenizers::TokenizerWrapper tokenizer,
                            std::optional<std::filesystem::path> tokenizerFolder,
                            std::shared_ptr<const LanguageRecognizer> recognizer = nullptr);

    std::vector<std::int64_t> encode(std::string_view text) const override { return tokenizer_.encode(text); }
    // A text id (below the first special id) without a token adds nothing, but is logged as an
    // error the first time this tokenizer meets it.
    std::string decode(const std::vector<std::int64_t>& tokens) const override;
    std::optional<std::int64_t> convertTokenToId(std::string_view token) const override {
        return tokenizer_.convertTokenToId(token);
    }
    std::optional<std::string> convertIdToToken(std::int64_t id) const override {
        return tokenizer_.convertIdToToken(id);
    }
    const SpecialTokens& specialTokens() const override { return specialTokens_; }
    const std::set<std::int64_t>& allLanguageTokens() const override { return allLanguageTokens_; }
    const std::optional<std::filesystem::path>& tokenizerFolder() const { return tokenizerFolder_; }

    // Character groups for zh, ja, th, lo, my and yue text; words at spaces otherwise.
    WordTokens splitToWordTokens(const std::vector<std::int64_t>& tokenIds) const override;

    // Says once, at load, that the tokenizer has no token for some of the text ids among the
    // `logitsCount` the decoder scores (the ids from the first special one up are marks, never
    // text, and need none). Models may pad their logits, so that alone is no error. Returns the
    // count of text ids without a token.
    std::int64_t noteCoverage(std::int64_t logitsCount) const;

private:
    std::optional<std::int64_t> exactId(std::string_view text) const;
    WordTokens splitTokensOnUnicode(const std::vector<std::int64_t>& tokens) const;
    WordTokens splitTokensOnSpaces(const std::vector<std::int64_t>& tokens) const;

    tarvenic::tokenizers::TokenizerWrapper tokenizer_;
    std::optional<std::filesystem::path> tokenizerFolder_;
    SpecialTokens specialTokens_;
    std::set<std::int64_t> allLanguageTokens_;
    std::shared_ptr<const LanguageRecognizer> recognizer_;
    platform::ml::VocabularyGaps gaps_;
};

}  // namespace osmilune
