#include "kestrune/vad/vad_manager.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr std::int64_t stateLength = 128;
constexpr std::int64_t audioInputLength = VadManager::chunkSize + std::int64_t(VadState::contextLength);

// Clears `array` (float32, contiguous) and copies at most `limit` values of `values` to `at`.
void fillArray(const MultiArray& array, std::span<const float> values, std::int64_t at, std::int64_t limit) {
    if (array.dataType() != MultiArrayDataType::Float32) return;
    float* data = array.data<float>();
    std::fill_n(data, array.count(), 0.0f);
    const std::int64_t n = std::min({std::int64_t(values.size()), array.count() - at, limit});
    if (n > 0) std::copy_n(values.data(), n, data + at);
}

std::vector<float> firstValues(const MultiArray& array, std::int64_t count) {
    std::vector<float> values(std::size_t(std::min(count, array.count())));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(array.value(std::int64_t(i)));
    return values;
}

}  // namespace

VadManager::VadManager(VadConfig config, const DownloadProgressHandler& progressHandler) : config_(config) {
    const auto start = std::chrono::steady_clock::now();
    loadUnifiedModel(std::nullopt, progressHandler);
    logger_.info("VAD system initialized in " + platform::fixedText(secondsSince(start), 2) + "s");
}

VadManager::VadManager(VadConfig config, const std::filesystem::path& modelDirectory,
                       const DownloadProgressHandler& progressHandler)
    : config_(config) {
    const auto start = std::chrono::steady_clock::now();
    loadUnifiedModel(modelDirectory, progressHandler);
    logger_.info("VAD system initialized in " + platform::fixedText(secondsSince(start), 2) + "s");
}

VadManager::VadManager(VadConfig config, std::shared_ptr<platform::ml::Model> vadModel)
    : config_(config), vadModel_(std::move(vadModel)) {
    logger_.info("VAD initialized with provided model");
}

std::filesystem::path VadManager::getDefaultBaseDirectory() {
    return MLModelConfigurationUtils::defaultModelsDirectory().parent_path();
}

void VadManager::loadUnifiedModel(const std::optional<std::filesystem::path>& directory,
                                  const DownloadProgressHandler& progressHandler) {
    const std::filesystem::path modelsDirectory = directory.value_or(getDefaultBaseDirectory()) / "Models";
    const std::string name(ModelNames::VAD::sileroVadFile);
    const ModelHub::Models models = ModelHub::loadModels(Repo::vad, {name}, modelsDirectory, config_.computeUnits,
                                                         std::nullopt, DownloadConfig::defaultConfig(), progressHandler);
    const auto found = models.find(name);
    if (found == models.end() || !found->second) {
        logger_.error("Failed to load VAD model from downloaded models");
        throw VadError::modelLoadingFailed();
    }
    vadModel_ = found->second;
    logger_.info("VAD model loaded successfully");
}

bool VadManager::isAvailable() const {
    std::lock_guard guard(lock_);
    return vadModel_ != nullptr;
}

std::vector<VadResult> VadManager::process(const std::filesystem::path& audioFile) {
    const std::vector<float> samples = audioConverter_.resampleAudioFile(audioFile);
    return processAudioSamples(samples);
}

std::vector<VadResult> VadManager::process(const platform::audio::PcmBuffer& buffer) {
    const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
    return processAudioSamples(samples);
}

std::vector<VadResult> VadManager::process(std::span<const float> samples) { return processAudioSamples(samples); }

VadResult VadManager::processChunk(std::span<const float> chunk, const std::optional<VadState>& inputState) {
    std::lock_guard guard(lock_);
    return processChunkLocked(chunk, inputState);
}

std::vector<VadResult> VadManager::processAudioSamples(std::span<const float> samples) {
    std::lock_guard guard(lock_);
    return processAudioSamplesLocked(samples);
}

VadResult VadManager::processChunkLocked(std::span<const float> chunk, const std::optional<VadState>& inputState) {
    if (!vadModel_) throw VadError::notInitialized();
    const auto start = std::chrono::steady_clock::now();
    const VadState state = inputState.value_or(VadState::initial());

    // Exactly 4096 samples: a short chunk goes on with its last sample (zeros when empty).
    std::vector<float> normalized(chunk.begin(), chunk.begin() + std::min<std::size_t>(chunk.size(), chunkSize));
    normalized.resize(chunkSize, chunk.empty() ? 0.0f : normalized.back());
    std::vector<float> context(normalized.end() - VadState::contextLength, normalized.end());

    UnifiedOutput output = processUnifiedModel(normalized, state, *vadModel_);
    return {output.probability, output.probability >= config_.defaultThreshold, secondsSince(start),
            VadState{std::move(output.hiddenState), std::move(output.cellState), std::move(context)}};
}

VadManager::UnifiedOutput VadManager::processUnifiedModel(std::span<const float> chunk, const VadState& inputState,
                                                          const platform::ml::Model& model) {
    const MultiArray audio =
        memoryOptimizer_.getPooledBuffer("vad_audio_input", {1, audioInputLength}, MultiArrayDataType::Float32);
    const MultiArray hidden =
        memoryOptimizer_.getPooledBuffer("vad_hidden_state", {1, stateLength}, MultiArrayDataType::Float32);
    const MultiArray cell =
        memoryOptimizer_.getPooledBuffer("vad_cell_state", {1, stateLength}, MultiArrayDataType::Float32);

    const auto context = std::int64_t(VadState::contextLength);
    fillArray(audio, inputState.context, 0, context);
    if (audio.dataType() == MultiArrayDataType::Float32) {
        const std::int64_t n = std::min({std::int64_t(chunk.size()), audio.count() - context, chunkSize});
        if (n > 0) std::copy_n(chunk.data(), n, audio.data<float>() + context);
    }
    fillArray(hidden, inputState.hiddenState, 0, stateLength);
    fillArray(cell, inputState.cellState, 0, stateLength);

    const platform::ml::DictionaryFeatureProvider input{
        {"audio_input", audio}, {"hidden_state", hidden}, {"cell_state", cell}};
    const std::shared_ptr<platform::ml::FeatureProvider> outputs = compatPrediction(model, input);

    const auto probability = featureValue(*outputs, {"vad_output"});
    if (!probability) {
        logger_.error("No vad output found");
        throw VadError::modelProcessingFailed("No VAD output");
    }
    const auto newHidden = featureValue(*outputs, {"new_hidden_state"});
    if (!newHidden) {
        logger_.error("No new hidden state output found");
        throw VadError::modelProcessingFailed("No new hidden state output");
    }
    const auto newCell = featureValue(*outputs, {"new_cell_state"});
    if (!newCell) {
        logger_.error("No new cell state output found");
        throw VadError::modelProcessingFailed("No new cell state output");
    }
    if (probability->count() < 1) throw VadError::modelProcessingFailed("No VAD output");
    return {float(probability->value(0)), firstValues(*newHidden, stateLength), firstValues(*newCell, stateLength)};
}

std::optional<MultiArray> VadManager::featureValue(const platform::ml::FeatureProvider& provider,
                                                   const std::vector<std::string>& matchingSubstrings) {
    for (const std::string& name : matchingSubstrings) {
        if (const auto value = provider.featureValue(name); value && value->multiArrayValue())
            return *value->multiArrayValue();
    }
    const std::set<std::string> names = provider.featureNames();
    for (const std::string& substring : matchingSubstrings) {
        const std::string wanted = platform::unicode::asciiLowercased(substring);
        const auto match = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return platform::unicode::asciiLowercased(name).find(wanted) != std::string::npos;
        });
        if (match == names.end()) continue;
        if (const auto value = provider.featureValue(*match); value && value->multiArrayValue())
            return *value->multiArrayValue();
    }
    return std::nullopt;
}

std::vector<VadResult> VadManager::processAudioSamplesLocked(std::span<const float> samples) {
    std::vector<VadResult> results;
    if (samples.empty()) return results;
    VadState state = VadState::initial();
    for (std::size_t start = 0; start < samples.size(); start += chunkSize) {
        const std::size_t length = std::min<std::size_t>(chunkSize, samples.size() - start);
        results.push_back(processChunkLocked(samples.subspan(start, length), state));
        state = results.back().outputState;
    }
    return results;
}

}  // namespace kestrune
