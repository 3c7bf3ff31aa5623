#include "kestrune/diarizer/nemotron3/nemotron3_models.hpp"

#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/compiled_model_package.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune {

namespace {

namespace fs = std::filesystem;
using platform::ml::MultiArray;
using Type = platform::ml::MultiArrayDataType;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t projectionRows = 1024;
constexpr std::size_t projectionBytes = 1024 * 512 * sizeof(float);

const AppLogger& nemotron3ModelsLogger() {
    static const AppLogger instance("Nemotron3Models");
    return instance;
}

std::optional<std::string> readBytes(const fs::path& path) {
    try {
        return platform::readRegularFile(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Raw little-endian fp32 values (this machine's order).
std::vector<float> floatsOf(const std::string& bytes) {
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

}  // namespace

struct Nemotron3Models::Buffers {
    ANEMemoryOptimizer memoryOptimizer;
    MultiArray chunk, chunkLength, spkcache, spkcacheLength, fifo, fifoLength;
    MultiArray packed, attnBias, outputMask;  // split-graph only
    platform::ml::PredictionOptions options;
};

Nemotron3Models::Nemotron3Models(const Nemotron3Config& config, std::shared_ptr<const platform::ml::Model> model,
                                 std::vector<float> silenceEmbedding,
                                 std::optional<std::vector<float>> preEncodeProjection, double compilationDuration)
    : config_(config),
      model_(std::move(model)),
      silenceEmbedding_(std::move(silenceEmbedding)),
      preEncodeProjection_(std::move(preEncodeProjection)),
      compilationDuration_(compilationDuration),
      buffers_(std::make_shared<Buffers>()) {
    auto& b = *buffers_;
    const std::int64_t D = config.preEncoderDims, S = config.numSpeakers, P = config.packedFrames();
    b.chunk = b.memoryOptimizer.createAlignedArray({1, config.chunkMelFrames(), config.melFeatures}, Type::Float32);
    b.spkcache = b.memoryOptimizer.createAlignedArray({1, config.spkcacheLen, D}, Type::Float32);
    b.fifo = b.memoryOptimizer.createAlignedArray({1, config.fifoLen, D}, Type::Float32);
    b.chunkLength = b.memoryOptimizer.createAlignedArray({1}, Type::Int32);
    b.spkcacheLength = b.memoryOptimizer.createAlignedArray({1}, Type::Int32);
    b.fifoLength = b.memoryOptimizer.createAlignedArray({1}, Type::Int32);
    if (config.splitGraph) {
        b.packed = b.memoryOptimizer.createAlignedArray({1, P, D}, Type::Float32);
        b.attnBias = MultiArray({1, 1, 1, P}, Type::Float32);
        b.outputMask = MultiArray({1, P, 1}, Type::Float32);
    }
    // Each backing in the type its output declares, half precision when it declares none.
    const auto backing = [&](const std::string& name, std::vector<std::int64_t> shape) {
        const auto* output = model_->modelDescription().output(name);
        const auto type = output && output->multiArrayConstraint ? output->multiArrayConstraint->dataType : Type::Float16;
        b.options.outputBackings[name] = MultiArray(std::move(shape), type);
    };
    backing("speaker_preds", {1, P, S});
    backing("speaker_preds_10ms", {1, P * config.upsampleFactor, S});
    if (!config.splitGraph) backing("chunk_pre_encode_embs", {1, config.chunkEncFrames(), D});
}

Nemotron3Models Nemotron3Models::load(const Nemotron3Config& config, const fs::path& directory,
                                      platform::ml::ComputeUnits computeUnits) {
    return load(config, directory / config.modelFileName, directory, computeUnits);
}

Nemotron3Models Nemotron3Models::load(const Nemotron3Config& config, const fs::path& path, const fs::path& directory,
                                      platform::ml::ComputeUnits computeUnits) {
    const auto started = Clock::now();
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    auto package = path;
    package.replace_extension(".mlpackage");
    std::error_code error;
    std::shared_ptr<platform::ml::Model> model;
    if (fs::exists(path, error)) {
        model = platform::ml::Model::load(path, configuration);
    } else if (fs::exists(package, error)) {
        model = loadCompiledPackage(package, configuration);
    } else {
        throw Nemotron3Error::modelLoadFailed("Neither " + config.modelFileName + " nor its .mlpackage found at " +
                                              path.parent_path().string());
    }
    const std::string silenceName(ModelNames::Nemotron3::silenceEmbeddingFile);
    const auto silenceBytes = readBytes(directory / silenceName);
    if (!silenceBytes) throw Nemotron3Error::modelLoadFailed("Missing " + silenceName + " in " + directory.string());
    auto silence = floatsOf(*silenceBytes);
    if (silence.size() != static_cast<std::size_t>(config.preEncoderDims))
        throw Nemotron3Error::modelLoadFailed(silenceName + " has " + std::to_string(silenceBytes->size() / 4) +
                                              " floats, expected " + std::to_string(config.preEncoderDims));
    std::optional<std::vector<float>> projection;
    if (config.splitGraph) {
        const std::string projectionName(ModelNames::Nemotron3::preEncodeProjectionFile);
        const auto bytes = readBytes(directory / projectionName);
        if (!bytes || bytes->size() != projectionBytes)
            throw Nemotron3Error::modelLoadFailed("Split-graph mode requires " + projectionName +
                                                  " ([1024,512] fp32) in " + directory.string());
        projection = floatsOf(*bytes);
    }
    const double elapsed = secondsSince(started);
    nemotron3ModelsLogger().info("Loaded Nemotron 3 diarization model in " + platform::fixedText(elapsed, 2) + "s");
    return Nemotron3Models(config, std::move(model), std::move(silence), std::move(projection), elapsed);
}

void Nemotron3Models::discardStaleCache(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) return;
    const auto marker = readBytes(folder / std::string(ModelNames::Nemotron3::weightsVersionFile));
    const std::string release(ModelNames::Nemotron3::weightsVersion);
    const auto text = marker ? std::optional(std::string(platform::unicode::trimmingAscii(*marker))) : std::nullopt;
    if (text == release) return;
    nemotron3ModelsLogger().info("Cached Nemotron 3 models are from " + text.value_or("an earlier release") + "; replacing with " +
                  release + ".");
    fs::remove_all(folder);  // a failure ends the load
}

Nemotron3Models Nemotron3Models::loadFromHub(const Nemotron3Config& config,
                                             const std::optional<fs::path>& cacheDirectory,
                                             platform::ml::ComputeUnits computeUnits,
                                             const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    const Repo repo = Repo::nemotron3Diarization;
    const auto base = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
    const auto repoFolder = base / repo.folderName();
    const std::string modelPath = config.hubSubdirectory() + "/" + config.modelFileName;
    const auto modelFolder = repoFolder / modelPath;
    discardStaleCache(repoFolder);
    std::error_code error;
    if (!fs::exists(modelFolder / "coremldata.bin", error)) {
        nemotron3ModelsLogger().info("Downloading " + modelPath + " from " + repo.remotePath() + "...");
        ModelHub::download(repo, modelPath, repoFolder, DownloadConfig::defaultConfig(), progressHandler, {},
                           std::nullopt, stop);
    }
    std::set<std::string> missing;
    for (const auto name : {ModelNames::Nemotron3::silenceEmbeddingFile, ModelNames::Nemotron3::preEncodeProjectionFile}) {
        if (name == ModelNames::Nemotron3::preEncodeProjectionFile && !config.splitGraph) continue;
        if (!fs::exists(repoFolder / std::string(name), error)) missing.insert(std::string(name));
    }
    if (!missing.empty())
        ModelHub::download(repo, "", repoFolder, DownloadConfig::defaultConfig(), {},
                           [&](const std::string& path) { return !missing.contains(path); }, std::nullopt, stop);
    try {
        platform::writeFileAtomically(repoFolder / std::string(ModelNames::Nemotron3::weightsVersionFile),
                                      std::string(ModelNames::Nemotron3::weightsVersion) + "\n");
    } catch (const std::exception&) {
        // The marker only spares a later check; the models are in place.
    }
    return load(config, modelFolder, repoFolder, computeUnits);
}

bool Nemotron3Models::usesOutputBackings() const { return !buffers_->options.outputBackings.empty(); }

std::vector<float> Nemotron3Models::floats(const MultiArray& array) { return array.toFloats(); }

std::vector<float> Nemotron3Models::packedInput() const {
    return buffers_->packed.valid() ? buffers_->packed.toFloats() : std::vector<float>{};
}

std::vector<float> Nemotron3Models::attentionBias() const {
    return buffers_->attnBias.valid() ? buffers_->attnBias.toFloats() : std::vector<float>{};
}

std::shared_ptr<platform::ml::FeatureProvider> Nemotron3Models::predict(const platform::ml::FeatureProvider& input) const {
    auto& options = buffers_->options;
    std::shared_ptr<platform::ml::FeatureProvider> outputs;
    try {
        outputs = model_->prediction(input, options);
    } catch (const std::exception& error) {
        if (options.outputBackings.empty()) throw;
        nemotron3ModelsLogger().warning("Output backings rejected (" + std::string(error.what()) + "); retrying without them");
        options.outputBackings.clear();
        outputs = model_->prediction(input, options);
    }
    // Checked once the prediction ran: values that are not numbers are the model's fault, which
    // no retry without the backings would mend.
    platform::ml::requireFiniteOutputs(*model_, *outputs);
    return outputs;
}

Nemotron3Models::Output Nemotron3Models::readOutputs(const platform::ml::FeatureProvider& results,
                                                     bool withEmbeddings) const {
    const auto take = [&](const std::string& name) -> std::optional<std::vector<float>> {
        if (const auto value = results.featureValue(name); value && value->multiArrayValue())
            return floats(*value->multiArrayValue());
        const auto& backings = buffers_->options.outputBackings;
        if (const auto found = backings.find(name); found != backings.end()) return floats(found->second);
        return std::nullopt;
    };
    Output output;
    output.predictions = take("speaker_preds").value_or(std::vector<float>{});
    output.highResPredictions = take("speaker_preds_10ms").value_or(std::vector<float>{});
    if (withEmbeddings) {
        auto embeddings = take("chunk_pre_encode_embs");
        if (!embeddings) throw Nemotron3Error::inferenceFailed("Missing chunk_pre_encode_embs output");
        output.chunkEmbeddings = std::move(*embeddings);
    }
    return output;
}

Nemotron3Models::Output Nemotron3Models::run(std::span<const float> chunk, int chunkLength,
                                             const Nemotron3StreamingState& state) const {
    auto clock = Clock::now();
    auto& b = *buffers_;
    b.memoryOptimizer.optimizedCopy(chunk, b.chunk, 0, true);
    b.memoryOptimizer.optimizedCopy(state.spkcache, b.spkcache, 0, true);
    b.memoryOptimizer.optimizedCopy(state.fifo, b.fifo, 0, true);
    b.chunkLength.data<std::int32_t>()[0] = chunkLength;
    b.spkcacheLength.data<std::int32_t>()[0] = state.spkcacheLength;
    b.fifoLength.data<std::int32_t>()[0] = state.fifoLength;
    using platform::ml::FeatureValue;
    const ZeroCopyDiarizerFeatureProvider input({{"chunk", FeatureValue(b.chunk)},
                                                 {"chunk_lengths", FeatureValue(b.chunkLength)},
                                                 {"spkcache", FeatureValue(b.spkcache)},
                                                 {"spkcache_lengths", FeatureValue(b.spkcacheLength)},
                                                 {"fifo", FeatureValue(b.fifo)},
                                                 {"fifo_lengths", FeatureValue(b.fifoLength)}});
    const double prep = secondsSince(clock);
    clock = Clock::now();
    const auto results = predict(input);
    const double predictTime = secondsSince(clock);
    clock = Clock::now();
    auto output = readOutputs(*results, true);
    output.chunkLength = (chunkLength + config_.subsamplingFactor - 1) / config_.subsamplingFactor;
    output.inputPrepSeconds = prep;
    output.predictSeconds = predictTime;
    output.readbackSeconds = secondsSince(clock);
    return output;
}

Nemotron3Models::Output Nemotron3Models::runSplit(std::span<const float> chunk, int chunkLength,
                                                  const Nemotron3StreamingState& state) const {
    auto& b = *buffers_;
    if (!b.packed.valid() || !b.attnBias.valid() || !b.outputMask.valid() || !preEncodeProjection_)
        throw Nemotron3Error::invalidState("runSplit called on a non-split configuration");
    auto clock = Clock::now();
    const std::int64_t M = config_.chunkEncFrames(), D = config_.preEncoderDims, P = config_.packedFrames();
    if (static_cast<std::int64_t>(chunk.size()) < M * projectionRows)
        throw Nemotron3Error::invalidState("the chunk holds " + std::to_string(chunk.size()) + " mel values, expected " +
                                           std::to_string(M * projectionRows));
    // Eight stacked mel frames (1,024 values) per encoder frame, times the projection.
    std::vector<float> embeddings(static_cast<std::size_t>(M * D));
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(M), static_cast<int>(D),
                static_cast<int>(projectionRows), 1.0f, chunk.data(), static_cast<int>(projectionRows),
                preEncodeProjection_->data(), static_cast<int>(D), 0.0f, embeddings.data(), static_cast<int>(D));
    const int encLength = (chunkLength + config_.subsamplingFactor - 1) / config_.subsamplingFactor;

    // Valid cache rows, valid FIFO rows, the chunk's rows, then zeros.
    float* packed = b.packed.data<float>();
    std::int64_t row = 0;
    const auto put = [&](const std::vector<float>& source, std::int64_t rows) {
        std::copy_n(source.begin(), rows * D, packed + row * D);
        row += rows;
    };
    put(state.spkcache, state.spkcacheLength);
    put(state.fifo, state.fifoLength);
    put(embeddings, std::min<std::int64_t>(encLength, M));
    const std::int64_t valid = std::min(row, P);
    std::fill(packed + valid * D, packed + P * D, 0.0f);
    float* bias = b.attnBias.data<float>();
    float* mask = b.outputMask.data<float>();
    for (std::int64_t r = 0; r < P; ++r) {
        bias[r] = r < valid ? 0.0f : -30000.0f;
        mask[r] = r < valid ? 1.0f : 0.0f;
    }
    using platform::ml::FeatureValue;
    const ZeroCopyDiarizerFeatureProvider input({{"packed", FeatureValue(b.packed)},
                                                 {"attn_bias", FeatureValue(b.attnBias)},
                                                 {"output_mask", FeatureValue(b.outputMask)}});
    const double prep = secondsSince(clock);
    clock = Clock::now();
    const auto results = predict(input);
    const double predictTime = secondsSince(clock);
    clock = Clock::now();
    auto output = readOutputs(*results, false);
    output.chunkEmbeddings = std::move(embeddings);
    output.chunkLength = encLength;
    output.inputPrepSeconds = prep;
    output.predictSeconds = predictTime;
    output.readbackSeconds = secondsSince(clock);
    return output;
}

}  // namespace kestrune
