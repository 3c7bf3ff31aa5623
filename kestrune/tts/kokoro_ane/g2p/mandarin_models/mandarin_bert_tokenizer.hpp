// Turns a sentence, one token per character, into the fixed-length id, mask and type sequences the
// polyphone classifier reads. No word pieces, no case folding: the vocabulary ("vocab.txt", one
// token per line, ids are line numbers) follows BERT only in its file form and special tokens.
// Keys are kept in NFC, so canonically equivalent characters find the same entry.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune::tts {

class MandarinBertTokenizer {
public:
    using Vocabulary = std::unordered_map<std::string, std::int32_t>;

    static constexpr int defaultMaxLength = 512;

    struct Encoded {
        std::vector<std::int32_t> inputIds;
        std::vector<std::int32_t> attentionMask;
        std::vector<std::int32_t> tokenTypeIds;
        // Where each kept character's token stands in inputIds.
        std::vector<std::int64_t> tokenPositionForChar;
        bool operator==(const Encoded&) const = default;
    };

    class LoadError : public std::exception {
    public:
        static LoadError missingSpecialToken(const std::string& token) {
            return LoadError("BERT vocab is missing required special token '" + token + "'");
        }
        static LoadError emptyVocab(const std::filesystem::path& file) {
            return LoadError("BERT vocab at " + file.string() + " is empty");
        }
        const std::string& errorDescription() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        explicit LoadError(std::string description) : description_(std::move(description)) {}
        std::string description_;
    };

    // Throws LoadError for the first of "[CLS]", "[SEP]", "[PAD]", "[UNK]" the map lacks.
    explicit MandarinBertTokenizer(Vocabulary vocab);

    // Throws platform::FileError for a file it can't read or that is not UTF-8, LoadError for an empty one or one
    // without the special tokens.
    static MandarinBertTokenizer load(const std::filesystem::path& vocabFile);

    // The vocabulary of a file's text: each line's id is its number from 0, empty lines included,
    // a line's final CR removed, an empty last line (after a final line feed) skipped.
    static Vocabulary parseVocabulary(std::string_view text);

    const Vocabulary& vocab() const { return vocab_; }
    std::int32_t clsId() const { return clsId_; }
    std::int32_t sepId() const { return sepId_; }
    std::int32_t padId() const { return padId_; }
    std::int32_t unkId() const { return unkId_; }

    // Keeps the first maxLength − 2 characters; maxLength is at least 2. Never fails.
    Encoded encode(const std::vector<std::string>& chars, int maxLength = defaultMaxLength) const;

private:
    Vocabulary vocab_;
    std::int32_t clsId_ = 0;
    std::int32_t sepId_ = 0;
    std::int32_t padId_ = 0;
    std::int32_t unkId_ = 0;
};

}  // namespace kestrune::tts
