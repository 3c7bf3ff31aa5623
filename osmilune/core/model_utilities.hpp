// The engine's model questions: which models suit a device, which variant loaded models
// belong to, where a variant's tokenizer lives and how to load it, and which model
// folders hold a known size. Adds to the core package's operations of the same name.
#pragma once

#include "osmilune/core/model_support.hpp"
#include "osmilune/core/text/whisper_tokenizer.hpp"
#include "tarvenic/core/model_utilities.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace osmilune {

struct ModelUtilities : tarvenic::ModelUtilities {
    // From `config`, or from the built-in table when there is none.
    static ModelSupport modelSupport(const std::string& deviceName,
                                     const std::optional<ModelSupportConfig>& config = std::nullopt);

    // From the decoder's vocabulary size and the encoder's embedding width; an unknown
    // vocabulary size gives `base` after an error log line.
    static ModelVariant detectVariant(std::int64_t logitsDim, std::int64_t encoderDim);

    // "openai/whisper-<description>".
    static std::string tokenizerNameForVariant(ModelVariant variant);

    // The first local folder holding "tokenizer.json" (the hub cache under
    // `tokenizerFolder`, that folder itself, then `additionalSearchPaths`), else a
    // download into the hub cache. Blocks; the download's errors pass unchanged.
    static std::shared_ptr<WhisperTokenizer> loadTokenizer(
        ModelVariant variant, const std::optional<std::filesystem::path>& tokenizerFolder = std::nullopt,
        const std::vector<std::filesystem::path>& additionalSearchPaths = {}, bool useBackgroundSession = false);
    // The tokenizer of `folder`'s own "tokenizer.json", never a download: one that does not load
    // throws WhisperError::tokenizerUnavailable "Tokenizer at <file> is damaged: <reason>", and a
    // file of it that cannot be read (a named pipe, a device) "Tokenizer file <file> cannot be
    // read: <reason>".
    static std::shared_ptr<WhisperTokenizer> loadFolderTokenizer(const std::filesystem::path& folder);

    // The distinct model folder names (first path components) that hold a known size,
    // ordered tiny, base, small, medium, large and by name within a size.
    static std::vector<std::string> formatModelFiles(const std::vector<std::string>& modelFiles);
};

}  // namespace osmilune
