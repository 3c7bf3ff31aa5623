#include "tarvenic/tokenizers/bert_tokenizer.hpp"

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/tokenizers/character_classes.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"
#include "tarvenic/tokenizers/token_entries.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

bool isChineseCharacter(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF) ||
           (c >= 0x2A700 && c <= 0x2CEAF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

std::string spacingChineseCharacters(std::string_view text) {
    std::string spaced;
    for (const auto character : unicode::graphemes(text)) {
        if (isChineseCharacter(firstCodePoint(character))) {
            spaced += ' ';
            spaced.append(character);
            spaced += ' ';
        } else {
            spaced.append(character);
        }
    }
    return spaced;
}

BertTokenizer::BertTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData,
                             const AddedTokenIds& addedTokens) {
    const auto vocab = tokenizerData["model"]["vocab"].dictionary();
    if (!vocab) throw TokenizerError::missingVocab();

    tokenizeChineseChars_ = tokenizerConfig["handleChineseChars"].boolean(true);
    eosToken_ = tokenizerConfig["eosToken"].string();
    bosToken_ = tokenizerConfig["bosToken"].string();
    fuseUnknownTokens_ = tokenizerConfig["fuseUnk"].boolean(false);
    const bool doLowerCase = tokenizerConfig["doLowerCase"].boolean(true);

    vocab_ = std::make_shared<CanonicalVocabulary>();
    const auto add = [this](const std::string& token, std::int64_t id) {
        (*vocab_)[unicode::canonicalKey(token)] = id;
        idsToTokens_[id] = token;
    };
    platform::TokenIds vocabIds;
    for (const auto& [key, value] : *vocab) {
        if (const auto id = value.integer()) {
            addTokenId(vocabIds, *id, key.string());
            add(key.string(), *id);
        }
    }
    if (const auto entries = tokenizerData["addedTokens"].array()) {
        for (const auto& entry : *entries) {
            const auto id = entry["id"].integer();
            const auto content = entry["content"].string();
            if (id && content) add(*content, *id);
        }
    }
    for (const auto& [content, id] : addedTokens) add(content, id);

    const auto idOf = [this](const std::optional<std::string>& token) -> std::optional<std::int64_t> {
        if (!token) return std::nullopt;
        const auto found = vocab_->find(unicode::canonicalKey(*token));
        return found == vocab_->end() ? std::nullopt : std::optional<std::int64_t>(found->second);
    };
    unknownToken_ = WordpieceTokenizer::unkToken;
    unknownTokenId_ = idOf(unknownToken_);
    bosTokenId_ = idOf(bosToken_);
    eosTokenId_ = idOf(eosToken_);
    basicTokenizer_ = std::make_unique<BasicTokenizer>(doLowerCase);
    wordpieceTokenizer_ = std::make_unique<WordpieceTokenizer>(vocab_);
}

std::vector<std::string> BertTokenizer::tokenize(std::string_view text) const {
    const std::string spaced = tokenizeChineseChars_ ? spacingChineseCharacters(text) : std::string(text);
    std::vector<std::string> tokens;
    for (const auto& word : basicTokenizer_->tokenize(spaced)) {
        for (auto& piece : wordpieceTokenizer_->tokenize(word)) tokens.push_back(std::move(piece));
    }
    return tokens;
}

std::optional<std::int64_t> BertTokenizer::convertTokenToId(std::string_view token) const {
    const auto found = vocab_->find(unicode::canonicalKey(token));
    if (found == vocab_->end()) return unknownTokenId_;
    return found->second;
}

std::vector<std::int64_t> BertTokenizer::tokenIds() const { return idsOf(idsToTokens_); }

std::optional<std::string> BertTokenizer::convertIdToToken(std::int64_t id) const { return tokenOf(idsToTokens_, id); }

}  // namespace tarvenic::tokenizers
