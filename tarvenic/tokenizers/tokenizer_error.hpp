// Errors of the tokenizers. `what()` is the user-facing description.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tarvenic::tokenizers {

class TokenizerError : public std::runtime_error {
public:
    enum class Code {
        unsupportedTokenizer,
        tooLong,
        mismatchedConfig,
        missingConfig,
        missingTokenizerClassInConfig,
        missingVocab,
        malformedVocab,
    };

    static TokenizerError unsupportedTokenizer(const std::string& name) {
        return {Code::unsupportedTokenizer, "The tokenizer type '" + name + "' is not supported."};
    }
    static TokenizerError tooLong(const std::string& text) { return {Code::tooLong, "Input is too long: " + text}; }
    static TokenizerError mismatchedConfig(const std::string& text) {
        return {Code::mismatchedConfig, "Tokenizer configuration mismatch: " + text};
    }
    static TokenizerError missingConfig() { return {Code::missingConfig, "Tokenizer configuration is missing."}; }
    static TokenizerError missingTokenizerClassInConfig() {
        return {Code::missingTokenizerClassInConfig, "The tokenizer class is not specified in the configuration."};
    }
    static TokenizerError missingVocab() {
        return {Code::missingVocab, "Vocabulary file is missing from the tokenizer configuration."};
    }
    // `problem`: what is wrong, as a sentence ("Entry 3 of model.vocab is not a [piece, score] pair.").
    static TokenizerError malformedVocab(const std::string& problem = {}) {
        return {Code::malformedVocab,
                "The vocabulary file is malformed or corrupted." + (problem.empty() ? "" : " " + problem)};
    }

    // The same error about `file`: "<file>: <description>".
    TokenizerError aboutFile(const std::filesystem::path& file) const { return {code_, file.string() + ": " + what()}; }

    Code code() const { return code_; }
    std::string errorDescription() const { return what(); }

private:
    TokenizerError(Code code, const std::string& description) : std::runtime_error(description), code_(code) {}
    Code code_;
};

// A section of tokenizer.json that cannot be built: an unsupported component type, a
// required key missing, a pattern that does not compile, a BPE model without merges.
class TokenizerConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tarvenic::tokenizers
