// The WordPiece model: isolates CJK ideographs, splits words with the basic tokenizer
// and cuts each word into vocabulary pieces.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/basic_tokenizer.hpp"
#include "tarvenic/tokenizers/id_to_token.hpp"
#include "tarvenic/tokenizers/wordpiece_tokenizer.hpp"

namespace tarvenic::tokenizers {

class BertTokenizer : public TokenizingModel {
public:
    // Throws TokenizerError::missingVocab without a "vocab" object.
    BertTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData, const AddedTokenIds& addedTokens);

    using TokenizingModel::tokenize;
    std::vector<std::string> tokenize(std::string_view text) const override;
    std::optional<std::int64_t> convertTokenToId(std::string_view token) const override;
    std::optional<std::string> convertIdToToken(std::int64_t id) const override;
    std::vector<std::int64_t> tokenIds() const override;

    static constexpr int maxLen = 512;

private:
    bool tokenizeChineseChars_ = true;
    std::shared_ptr<CanonicalVocabulary> vocab_;
    IdToToken idsToTokens_;
    std::unique_ptr<BasicTokenizer> basicTokenizer_;
    std::unique_ptr<WordpieceTokenizer> wordpieceTokenizer_;
};

// CJK Unified Ideographs and their extensions and compatibility blocks.
bool isChineseCharacter(char32_t codePoint);

// The text with a space either side of each Chinese character, so that each becomes a word of its own.
std::string spacingChineseCharacters(std::string_view text);

}  // namespace tarvenic::tokenizers
