// The one loading path of both Parakeet Unified recognizers: the model folder in the models root,
// its download, the compute units of each model, and what the recognizers run from the models.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/parakeet/unified/unified_config.hpp"
#include "kestrune/asr/parakeet/unified/unified_mel_extractor.hpp"
#include "kestrune/asr/parakeet/unified/unified_rnnt_decoder.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

// What loading gives either recognizer: the encoder, the decoder over the decoder and joint
// decision models (it carries the decoding state), the tokenizer and the window's mel front end.
struct UnifiedModels {
    std::shared_ptr<platform::ml::Model> encoder;
    std::unique_ptr<UnifiedRnntDecoder> rnntDecoder;
    std::shared_ptr<Tokenizer> tokenizer;
    UnifiedMelExtractor melExtractor;
};

// Low-precision accumulation allowed, CPU and Neural Engine.
platform::ml::ModelConfiguration unifiedDefaultConfiguration();

// "parakeet-unified-en-0.6b" in the given models root, else in the default one.
std::filesystem::path unifiedModelFolder(const std::optional<std::filesystem::path>& modelsRoot);
std::filesystem::path unifiedModelsRoot(const std::optional<std::filesystem::path>& modelsRoot);

// Fetches the set into the models root when needed (the hub's `variant` folder holds the
// encoder), then `loadFrom(folder)`; a failed load purges the folder and fetches it once more.
void loadUnifiedModelsWithRecovery(const std::optional<std::filesystem::path>& modelsRoot,
                                   const std::string& encoderFile, const std::optional<std::string>& variant,
                                   const DownloadProgressHandler& progressHandler,
                                   const std::function<void(const std::filesystem::path&)>& loadFrom);

// Loads the encoder file (with the recognizer's configuration; an int8 encoder asked for all
// compute units gets CPU and Neural Engine), then the decoder and joint decision on the CPU, then
// "vocab.json", and makes the decoder and a front end for windows of `windowSamples`. An int8
// encoder that fails to load is logged first. Errors pass on.
UnifiedModels loadUnifiedModels(const std::filesystem::path& folder, const std::string& encoderFile,
                                UnifiedEncoderPrecision precision,
                                const platform::ml::ModelConfiguration& configuration, const UnifiedConfig& config,
                                std::int64_t windowSamples, const AppLogger& logger);

struct UnifiedEncoding {
    platform::ml::MultiArray encoded;  // [1, H, T]
    std::int64_t encoderLength = 0;    // valid frames
};

// A full window's features through the encoder; ASRError "Unified encoder failed to produce
// output" when an output is missing.
UnifiedEncoding encodeUnifiedWindow(const platform::ml::Model& encoder, const UnifiedMelExtractor& extractor,
                                    const std::vector<float>& window, std::int64_t validCount);

}  // namespace kestrune::asr
