#include "kestrune/diarizer/ls-eend/lseend_model.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "kestrune/diarizer/ls-eend/lseend_error.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune {

namespace {

const AppLogger& lseendModelLogger() {
    static const AppLogger instance("LS-EEND Model");
    return instance;
}

std::shared_ptr<platform::ml::Model> loadModel(const std::filesystem::path& url, platform::ml::ComputeUnits units) {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = units;
    return platform::ml::Model::load(url, configuration);
}

LSEENDMetadata metadataOf(const platform::ml::Model& model) {
    const auto& entries = model.modelDescription().metadata;
    const auto config = entries.find("config");
    if (config == entries.end()) throw LSEENDError::initializationFailed("No `config` found in model metadata");
    return LSEENDMetadata::fromJson(config->second);
}

// The geometry the "config" entry states makes every array the model is fed and writes into, and
// the audio front end's framing: a value that lies would make arrays of any size, or frame audio
// by nothing. Each array must be one the model takes, and the framing must advance.
void requireGeometryTheModelTakes(const LSEENDMetadata& m, const platform::ml::Model& model) {
    const std::string where = model.folder().string() + ": the \"config\" metadata";
    const auto positive = [&](const char* key, std::int64_t value) {
        if (value < 1) throw LSEENDError::initializationFailed(where + " states " + key + " " + std::to_string(value));
    };
    positive("sampleRate", m.sampleRate);
    positive("hopLength", m.hopLength);
    positive("winLength", m.winLength);
    positive("subsampling", m.subsampling);
    // The front end resamples its audio to the stated rate and takes a transform of the window's
    // size rounded up to a power of two: no audio is recorded above 384 kHz, and a window of more
    // than a second would make each mel frame of the features span more audio than a whole call.
    constexpr std::int64_t highestSampleRate = 384000;
    if (m.sampleRate > highestSampleRate)
        throw LSEENDError::initializationFailed(where + " states sampleRate " + std::to_string(m.sampleRate) + ", above " +
                                                std::to_string(highestSampleRate));
    if (m.winLength > m.sampleRate)
        throw LSEENDError::initializationFailed(where + " states winLength " + std::to_string(m.winLength) +
                                                ", more than a second at its sampleRate " + std::to_string(m.sampleRate));
    positive("chunkSize", m.chunkSize);
    if (m.contextSize < 0 || m.convDelay < 0 || m.contextSize > INT32_MAX || m.convDelay > INT32_MAX ||
        m.chunkSize > INT32_MAX || m.subsampling > INT32_MAX)
        throw LSEENDError::initializationFailed(where + " states a context, delay or chunk out of range");
    const auto require = [&](const char* name, const std::vector<std::int64_t>& shape, bool output) {
        const auto& description = model.modelDescription();
        const auto* feature = output ? description.output(name) : description.input(name);
        if (!feature || !feature->multiArrayConstraint || feature->multiArrayConstraint->accepts(shape)) return;
        throw LSEENDError::initializationFailed(where + " gives " + platform::ml::shapeText(shape) + " for \"" + name +
                                                "\", which the model does not take");
    };
    require("features", {1, m.melFrames(), m.nMels}, false);
    require("valid_mask", {m.chunkSize}, false);
    require("enc_kv", {m.encNLayers, 1, m.nHeads, m.headDim(), m.headDim()}, false);
    require("enc_scale", {m.encNLayers, 1}, false);
    require("enc_conv_cache", {m.encNLayers, 1, m.convKernelSize, m.nUnits}, false);
    require("cnn_window", {1, m.nUnits, 2 * m.convDelay}, false);
    require("dec_kv", {m.decNLayers, m.maxNspks, m.nHeads, m.headDim(), m.headDim()}, false);
    require("dec_scale", {m.decNLayers, 1}, false);
    require("probs", {1, m.chunkSize, m.maxSpeakers}, true);
}

}  // namespace

LSEENDModel::LSEENDModel(const std::filesystem::path& modelURL, platform::ml::ComputeUnits computeUnits)
    : LSEENDModel(loadModel(modelURL, computeUnits)) {}

LSEENDModel::LSEENDModel(std::shared_ptr<platform::ml::Model> loaded)
    : metadata(metadataOf(*loaded)), model(std::move(loaded)) {
    requireGeometryTheModelTakes(metadata, *model);
}

std::vector<float> LSEENDModel::predict(LSEENDInput& input) {
    std::lock_guard guard(lock_);
    platform::ml::finitePrediction(*model, input, input.predictionOptions());
    const std::int64_t kept = metadata.chunkSize - input.warmupFrames;
    if (kept < 1 || metadata.maxSpeakers < 1) return {};
    const auto& probs = input.outputProbs();
    const auto& strides = probs.strides();
    if (strides.empty() || strides.back() != 1) {
        throw LSEENDError::inferenceFailed("Probs innermost stride must be 1. CoreML model produced strides: " +
                                           platform::ml::shapeText(strides) + ".");
    }
    // Rows may be padded: read them through the frame stride.
    const std::int64_t rowStride = strides.size() > 1 ? strides[1] : metadata.maxSpeakers;
    const auto columns = static_cast<std::size_t>(metadata.maxSpeakers);
    std::vector<float> result(static_cast<std::size_t>(kept) * columns, 0.0f);
    const float* source = probs.data<float>() + input.warmupFrames * rowStride;
    for (std::int64_t row = 0; row < kept; ++row)
        std::copy_n(source + row * rowStride, columns, result.begin() + static_cast<std::ptrdiff_t>(row) * metadata.maxSpeakers);
    return result;
}

std::shared_ptr<LSEENDModel> LSEENDModel::loadFromHub(ModelNames::LSEEND::Variant variant,
                                                      ModelNames::LSEEND::StepSize stepSize,
                                                      const std::optional<std::filesystem::path>& cacheDirectory,
                                                      platform::ml::ComputeUnits computeUnits,
                                                      const DownloadProgressHandler& progressHandler,
                                                      std::stop_token stop) {
    const auto base = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
    std::filesystem::create_directories(base);
    const Repo repo = ModelNames::LSEEND::repo(variant);
    const auto repoFolder = base / repo.folderName();
    const auto fileName = ModelNames::LSEEND::fileName(variant, stepSize);
    const auto subPath = repo.subPath();
    const std::string relative = subPath ? *subPath + "/" + fileName : fileName;
    const auto modelURL = repoFolder / relative;
    // An empty folder (a download that found nothing) holds no model either.
    const auto present = [&] {
        std::error_code error;
        return std::filesystem::exists(modelURL, error) && !std::filesystem::is_empty(modelURL, error);
    };
    if (!present()) {
        lseendModelLogger().info("Models not found in cache at " + modelURL.string() + "; downloading " + relative + "\u2026");
        ModelHub::download(repo, relative, repoFolder, DownloadConfig::defaultConfig(), progressHandler, {}, std::nullopt,
                           stop);
    }
    if (!present())
        throw LSEENDError::initializationFailed("Hub download completed but mlmodelc missing at " + modelURL.string() +
                                                ". Expected hub path: " + relative);
    return std::make_shared<LSEENDModel>(modelURL, computeUnits);
}

}  // namespace kestrune
