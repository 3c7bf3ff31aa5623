// Text to the token ids of the CTC keyword-spotting models, from the byte-pair-encoding model
// of their "tokenizer.json": lower-case, NFKC, spaces to word-boundary marks, grapheme clusters,
// then greedy merging by rule rank. Pieces compare by canonical equivalence. Immutable after
// loading; encode may run on any number of threads.
//
//   auto tokenizer = BpeTokenizer::load(modelFolder);
//   std::vector<std::int64_t> ids = tokenizer->encode("Quorvane", false, true);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune::asr {

class BpeTokenizer {
public:
    class Error : public std::runtime_error {
    public:
        enum class Kind { fileNotFound, invalidJSON, missingField, unsupportedTokenizerType };
        static Error fileNotFound(const std::filesystem::path& file) {
            return {Kind::fileNotFound, "tokenizer.json not found at " + file.string()};
        }
        static Error invalidJSON(const std::string& message) { return {Kind::invalidJSON, "Invalid JSON: " + message}; }
        static Error missingField(const std::string& field) {
            return {Kind::missingField, "Missing required field: " + field};
        }
        static Error unsupportedTokenizerType(const std::string& type) {
            return {Kind::unsupportedTokenizerType, "Unsupported tokenizer type: " + type + ". Only 'BPE' is supported."};
        }
        Kind kind() const { return kind_; }

    private:
        Error(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
        Kind kind_;
    };

    // Reads folder/"tokenizer.json". Throws Error, platform::FileError or nlohmann::json's error.
    static std::shared_ptr<const BpeTokenizer> load(const std::filesystem::path& folder);
    // From the document's text, for callers that already hold it.
    static std::shared_ptr<const BpeTokenizer> parse(std::string_view json);

    // Never adds beginning or end tokens, whatever addSpecialTokens says. Unknown pieces take the
    // "<unk>" id (added tokens first), or 0 when there is none.
    std::vector<std::int64_t> encode(std::string_view text, bool addSpecialTokens, bool prependWordBoundary) const;

    // The merge rules kept from model.merges, in rank order.
    const std::vector<std::pair<std::string, std::string>>& merges() const { return merges_; }

private:
    BpeTokenizer() = default;
    std::optional<std::int64_t> rank(const std::string& left, const std::string& right) const;
    std::optional<std::int64_t> lookup(const std::unordered_map<std::string, std::int64_t>& table,
                                       const std::string& piece) const;

    std::unordered_map<std::string, std::int64_t> vocab_;        // keyed by canonical form
    std::vector<std::pair<std::string, std::string>> merges_;
    std::unordered_map<std::string, std::int64_t> mergeRanks_;   // canonical pair key to first rank
    std::unordered_map<std::string, std::int64_t> addedTokens_;  // keyed by canonical form
};

}  // namespace kestrune::asr
