// The NeuTts prompt: the speaker reference record, the layout of the token sequence (text
// prompt markers around the reference transcript and the text, then the reference speaker's
// speech tokens to continue from), the extraction of codec codes from generated tokens, and the
// prompt errors. Stateless.
//
//   auto ids = NeuTtsPrompt::buildIds(tokenizer, "Hello.", reference, "neutral");
//   auto codes = NeuTtsPrompt::extractCodes(tokenizer, sampled);
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/neu_tts/tokenizer/neu_tts_bpe_tokenizer.hpp"

namespace kestrune::tts::NeuTtsPrompt {

struct SpeakerReference {
    std::vector<int64_t> codes;  // codec codes 0 … 65535
    std::string text;            // their transcript

    // Reads {"codes": [...], "text": "..."}; both keys required, other keys ignored. Read and
    // JSON errors pass on; a code outside 0 … 65535 is refused as a JSON out-of-range error.
    static SpeakerReference load(const std::filesystem::path& url);
    std::string json() const;  // "codes" then "text"
};

class PromptError : public std::runtime_error {
public:
    enum class Kind { unknownSpeaker, unknownEmotion, missingSpecialToken, promptTooLong };

    static PromptError unknownSpeaker(const std::string& name);
    static PromptError unknownEmotion(const std::string& name);
    static PromptError missingSpecialToken(const std::string& token);
    static PromptError promptTooLong(int64_t length, int64_t window);

    Kind kind() const { return kind_; }

private:
    PromptError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
};

// The id of a special token: the added-token map first, then the vocabulary.
int64_t specialTokenId(const NeuTtsBpeTokenizer& tokenizer, const std::string& token);
// Curly quotes straightened, then NFKC. A stop request ends it with CancellationError.
std::string cleaned(std::string_view text, const std::stop_token& stop = {});

// At most 768 ids; throws PromptError (unknownEmotion, missingSpecialToken, promptTooLong) and,
// on a stop request while the text is tokenized, CancellationError.
std::vector<int64_t> buildIds(const NeuTtsBpeTokenizer& tokenizer, std::string_view text,
                              const SpeakerReference& reference, std::string_view emotion,
                              const std::stop_token& stop = {});
// The ids from "<|speech_0|>" to "<|speech_0|>" + 65535 as codes, in order.
std::vector<int64_t> extractCodes(const NeuTtsBpeTokenizer& tokenizer, const std::vector<int64_t>& ids);

}  // namespace kestrune::tts::NeuTtsPrompt
