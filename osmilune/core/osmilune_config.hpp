// Everything the engine reads once when it is built: model, folders, compute units, audio
// input, component replacements, logging and whether to download, prewarm and load.
#pragma once

#include "osmilune/core/audio/audio_input_options.hpp"
#include "osmilune/core/audio/voice_activity_detector.hpp"
#include "platform/ml/model_configuration.hpp"
#include "tarvenic/core/logging.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace osmilune {

// The engine's replaceable components, defined with the inference code.
class AudioProcessing;
class FeatureExtracting;
class AudioEncoding;
class TextDecoding;
class LogitsFiltering;
class SegmentSeeking;

struct ModelComputeOptions {
    platform::ml::ComputeUnits melCompute = platform::ml::ComputeUnits::cpuAndGPU;
    // Every supported system counts as new enough for the neural engine default.
    platform::ml::ComputeUnits audioEncoderCompute = platform::ml::ComputeUnits::cpuAndNeuralEngine;
    platform::ml::ComputeUnits textDecoderCompute = platform::ml::ComputeUnits::cpuAndNeuralEngine;

    bool operator==(const ModelComputeOptions&) const = default;
};

class OsmiluneConfig {
public:
    std::optional<std::string> model;
    std::optional<std::filesystem::path> downloadBase;
    std::optional<std::string> modelRepo;  // absent: "vantrelhq/osmilune-coreml"
    std::optional<std::string> modelToken;
    std::optional<std::string> modelEndpoint;  // absent: Constants::defaultRemoteEndpoint()
    std::optional<std::string> modelFolder;    // present: used as is, nothing downloaded
    std::optional<std::filesystem::path> tokenizerFolder;
    std::optional<ModelComputeOptions> computeOptions;
    std::optional<AudioInputOptions> audioInputConfig;
    std::shared_ptr<AudioProcessing> audioProcessor;
    std::shared_ptr<FeatureExtracting> featureExtractor;
    std::shared_ptr<AudioEncoding> audioEncoder;
    std::shared_ptr<TextDecoding> textDecoder;
    std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> logitsFilters;
    std::shared_ptr<SegmentSeeking> segmentSeeker;
    std::shared_ptr<VoiceActivityDetector> voiceActivityDetector;
    bool verbose = false;  // false: the engine logs nothing, whatever `logLevel` says
    tarvenic::Logging::LogLevel logLevel = tarvenic::Logging::LogLevel::info;
    std::optional<bool> prewarm;
    std::optional<bool> load;  // absent: load exactly when `modelFolder` is present
    bool download = false;
    bool useBackgroundDownloadSession = false;

    // The log level the engine runs with.
    tarvenic::Logging::LogLevel effectiveLogLevel() const {
        return verbose ? logLevel : tarvenic::Logging::LogLevel::none;
    }
    // Whether the engine loads the models after setting them up.
    bool shouldLoad() const { return load.value_or(modelFolder.has_value()); }
    bool shouldPrewarm() const { return prewarm.value_or(false); }
};

}  // namespace osmilune
