// Turns vocabulary terms into the CTC models' token ids with the byte-pair tokenizer of a model
// folder's "tokenizer.json". Immutable; any thread may encode.
//
//   auto tokenizer = CtcTokenizer::load(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m));
//   auto ids = tokenizer->encode("Kubernetes");
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/bpe_tokenizer.hpp"

namespace kestrune::asr {

class CtcTokenizer {
public:
    class Error : public std::runtime_error {
    public:
        enum class Kind { tokenizerNotFound, missingFile, initializationFailed, applicationSupportNotFound };
        static Error tokenizerNotFound(const std::filesystem::path& folder) {
            return {Kind::tokenizerNotFound, "tokenizer.json not found at " + folder.string()};
        }
        static Error missingFile(const std::string& name, const std::filesystem::path& folder) {
            return {Kind::missingFile, "Missing required file '" + name + "' in " + folder.string()};
        }
        static Error initializationFailed(const std::exception& underlying) {
            return {Kind::initializationFailed, std::string("Failed to initialize the model hub tokenizer: ") + underlying.what()};
        }
        static Error applicationSupportNotFound() {
            return {Kind::applicationSupportNotFound, "Application Support directory not found"};
        }
        Kind kind() const { return kind_; }

    private:
        Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
        Kind kind_;
    };

    // From the 110M model set's folder, whatever variant is in use.
    static std::shared_ptr<const CtcTokenizer> load();
    static std::shared_ptr<const CtcTokenizer> load(const std::filesystem::path& folder);
    // The 110M model set's default folder; applicationSupportNotFound without a data home.
    static std::filesystem::path getCtcModelDirectory();

    std::vector<std::int64_t> encode(std::string_view text) const;  // with the word-boundary mark first
    std::vector<std::int64_t> encodeWithoutBoundary(std::string_view text) const;
    // encode alone when both encodings agree, else encode then encodeWithoutBoundary.
    std::vector<std::vector<std::int64_t>> encodeVariants(std::string_view text) const;

    explicit CtcTokenizer(std::shared_ptr<const BpeTokenizer> bpeTokenizer) : bpeTokenizer_(std::move(bpeTokenizer)) {}

private:
    std::shared_ptr<const BpeTokenizer> bpeTokenizer_;
};

}  // namespace kestrune::asr
