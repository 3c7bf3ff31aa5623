// Token ids back to text for the transducer recognizers, from the flat vocabulary file beside
// their models: one JSON object mapping decimal ids to pieces. Immutable after loading, so one
// instance may serve several recognizers at once.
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

namespace kestrune::asr {

class Tokenizer {
public:
    // Throws platform::FileError when the file cannot be read and nlohmann::json's error when it
    // is not an object of strings. Names that are not whole decimal 64-bit ids are skipped.
    explicit Tokenizer(const std::filesystem::path& vocabPath);

    // Pieces joined, word-boundary marks as spaces, spaces and tabs trimmed; unknown ids skipped.
    std::string decode(const std::vector<std::int64_t>& ids) const;

    // The piece as stored (mark included), or none.
    std::optional<std::string> piece(std::int64_t id) const;
    std::optional<std::string> rawToken(std::int64_t id) const { return piece(id); }

    const std::map<std::string, std::string>& vocab() const { return vocab_; }
    const std::unordered_map<std::int64_t, std::string>& idToToken() const { return idToToken_; }

private:
    std::map<std::string, std::string> vocab_;
    std::unordered_map<std::int64_t, std::string> idToToken_;
};

}  // namespace kestrune::asr
