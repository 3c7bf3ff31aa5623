// What both Parakeet Unified recognizers share when they load: the model folder in the models
// root, the compute units of each model, and the three models with their tokenizer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/parakeet/unified/unified_config.hpp"
#include "kestrune/asr/parakeet/unified/unified_mel_extractor.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

struct UnifiedModelSet {
    std::shared_ptr<platform::ml::Model> encoder, decoder, jointDecision;
    std::shared_ptr<Tokenizer> tokenizer;
};

// Low-precision accumulation allowed, CPU and Neural Engine.
platform::ml::ModelConfiguration unifiedDefaultConfiguration();

// "parakeet-unified-en-0.6b" in the given models root, else in the default one.
std::filesystem::path unifiedModelFolder(const std::optional<std::filesystem::path>& modelsRoot);
std::filesystem::path unifiedModelsRoot(const std::optional<std::filesystem::path>& modelsRoot);

// Loads the encoder file (with the recognizer's configuration; an int8 encoder asked for all
// compute units gets CPU and Neural Engine), then the decoder and joint decision on the CPU, then
// "vocab.json". An int8 encoder that fails to load is logged first. Errors pass on.
UnifiedModelSet loadUnifiedModelSet(const std::filesystem::path& folder, const std::string& encoderFile,
                                    UnifiedEncoderPrecision precision,
                                    const platform::ml::ModelConfiguration& configuration, const AppLogger& logger);

struct UnifiedEncoding {
    platform::ml::MultiArray encoded;  // [1, H, T]
    std::int64_t encoderLength = 0;    // valid frames
};

// A full window's features through the encoder; ASRError "Unified encoder failed to produce
// output" when an output is missing.
UnifiedEncoding encodeUnifiedWindow(const platform::ml::Model& encoder, const UnifiedMelExtractor& extractor,
                                    const std::vector<float>& window, std::int64_t validCount);

}  // namespace kestrune::asr
