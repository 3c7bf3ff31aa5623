// The NeuTts text tokenizer: byte-level byte-pair encoding from one tokenizer description
// ("tokenizer.json"), split by the description's "Split" pattern or a fallback. Special tokens
// written in the text are encoded as ordinary characters; the prompt code looks their ids up in
// addedTokens() and vocab() itself. Immutable after construction; any thread may call it.
//
//   NeuTtsBpeTokenizer tokenizer(repoDir / "tokenizer.json");
//   auto ids = tokenizer.encode("Hello world");
#pragma once

#include <cstdint>
#include <stop_token>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrune/tts/chatterbox/tokenizer/byte_level_bpe.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

class NeuTtsBpeTokenizer {
public:
    class TokenizerError : public std::runtime_error {
    public:
        enum class Kind { malformedTokenizerJson };
        static TokenizerError malformedTokenizerJson(const std::string& message) {
            return TokenizerError("Malformed tokenizer.json: " + message);
        }
        Kind kind() const { return Kind::malformedTokenizerJson; }

    private:
        using std::runtime_error::runtime_error;
    };

    static constexpr std::string_view fallbackPattern =
        R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";

    // Throws TokenizerError for a description without its root object, "model"."vocab" or
    // "model"."merges"; read, JSON and pattern errors pass as the platform's own.
    explicit NeuTtsBpeTokenizer(const std::filesystem::path& tokenizerJsonURL);

    // May be empty. Fails only on a stop request, with CancellationError, looked at piece by piece.
    std::vector<int64_t> encode(std::string_view text, const std::stop_token& stop = {}) const;

    const BpeVocabulary& vocab() const { return vocab_; }
    const std::unordered_map<std::string, int64_t>& addedTokens() const { return addedTokens_; }
    const std::string& splitPattern() const { return splitRegex_.pattern(); }

    // The pattern of the "Split" pre-tokenizer (itself or the first of its "pretokenizers").
    static std::optional<std::string> extractSplitPattern(const nlohmann::json& description);

private:
    NeuTtsBpeTokenizer(const nlohmann::json& description, int);

    BpeVocabulary vocab_;
    std::unordered_map<std::string, int64_t> addedTokens_;
    BpeMergeRanks mergeRank_;
    platform::unicode::Regex splitRegex_;
};

}  // namespace kestrune::tts
