// Token ids back to text for the transducer recognizers, from the flat vocabulary file beside
// their models: one JSON object mapping decimal ids to pieces. Its pieces are immutable after
// loading and what it says of missing pieces is guarded, so one instance may serve several
// recognizers at once.
//
//   kestrune::asr::Tokenizer tokenizer(folder / "vocab.json");
//   std::string text = tokenizer.decode({17, 4, 230});
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ml/vocabulary_gaps.hpp"

namespace kestrune::asr {

class Tokenizer {
public:
    // Throws platform::FileError when the file cannot be read and nlohmann::json's error when it
    // is not an object of strings. Names that are not whole decimal 64-bit ids are skipped.
    explicit Tokenizer(const std::filesystem::path& vocabPath);

    // Pieces joined, word-boundary marks as spaces, spaces and tabs trimmed. An id without a piece
    // adds nothing, but is logged as a warning the first time this tokenizer meets it.
    std::string decode(const std::vector<std::int64_t>& ids) const;
    // Logs, the first time, a decoded id without a piece, for a decoder that joins pieces itself.
    void noteMissing(std::int64_t id) const { gaps_.noteMissing(id); }

    // Says once, at load, that the file has no piece for some of the model's `tokenCount` token
    // ids (its blank id, or the width of its logits): models may pad their logits past the
    // vocabulary, so that alone is no error, but a folder whose files do not belong together
    // shows here. Returns the count of ids without a piece.
    std::int64_t noteCoverage(std::int64_t tokenCount) const;

    // The piece as stored (mark included), or none.
    std::optional<std::string> piece(std::int64_t id) const;
    std::optional<std::string> rawToken(std::int64_t id) const { return piece(id); }

    const std::map<std::string, std::string>& vocab() const { return vocab_; }
    const std::unordered_map<std::int64_t, std::string>& idToToken() const { return idToToken_; }

private:
    platform::ml::VocabularyGaps gaps_;
    std::map<std::string, std::string> vocab_;
    std::unordered_map<std::int64_t, std::string> idToToken_;
};

}  // namespace kestrune::asr
