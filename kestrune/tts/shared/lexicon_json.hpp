// Reading the word-to-phoneme lexicon files of the synthesis front ends (members of word ->
// array of phoneme tokens), with the decoder's texts for what does not fit.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::tts {

class LexiconDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The document of a lexicon file; LexiconDecodingError unless it is one JSON object.
nlohmann::json parseLexiconDocument(const std::string& text);
// Hands each word of the object `member` with its tokens to `add`. Returns false when the member
// is absent and not required; throws LexiconDecodingError when it is required and absent or
// when anything in it has another JSON type.
bool readWordTokens(const nlohmann::json& document, const char* member, bool required,
                    const std::function<void(const std::string& word, std::vector<std::string> tokens)>& add);
// An error's text without the JSON parser's "[json.exception.parse_error.101] " tag.
std::string lexiconErrorText(const std::exception& error);

}  // namespace kestrune::tts
