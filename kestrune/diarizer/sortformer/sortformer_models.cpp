#include "kestrune/diarizer/sortformer/sortformer_models.hpp"

#include <chrono>

#include "kestrune/diarizer/core/diarizer_models.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/compiled_model_package.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune {

namespace {

using Clock = std::chrono::steady_clock;

const AppLogger& sortformerModelsLogger() {
    static const AppLogger instance("SortformerModels");
    return instance;
}

// The array of that name when it holds elements of `type`.
const platform::ml::MultiArray* arrayOf(const platform::ml::FeatureProvider& outputs, const std::string& name,
                                        platform::ml::MultiArrayDataType type, std::optional<platform::ml::FeatureValue>& holder) {
    holder = outputs.featureValue(name);
    if (!holder) return nullptr;
    const auto* array = holder->multiArrayValue();
    return array && array->valid() && array->dataType() == type ? array : nullptr;
}

}  // namespace

std::optional<SortformerModels::EmbeddedConfig> SortformerModels::EmbeddedConfig::fromMetadata(
    const std::map<std::string, std::string>& metadata) {
    auto read = [&](const char* key) -> std::optional<std::int64_t> {
        const auto found = metadata.find(key);
        if (found == metadata.end()) return std::nullopt;
        return parseStrictInteger(found->second);
    };
    const auto chunkLen = read("chunk_len");
    const auto left = read("chunk_left_context");
    const auto right = read("chunk_right_context");
    const auto fifo = read("fifo_len");
    const auto cache = read("spkcache_len");
    if (!chunkLen || !left || !right || !fifo || !cache) return std::nullopt;
    return EmbeddedConfig{*chunkLen, *left, *right, *fifo, *cache};
}


SortformerModels::MainModelOutput SortformerModels::MainModelOutput::read(const platform::ml::FeatureProvider& outputs) {
    using Type = platform::ml::MultiArrayDataType;
    std::optional<platform::ml::FeatureValue> holder;
    MainModelOutput result;

    const auto* preds = arrayOf(outputs, "speaker_preds_out", Type::Float32, holder);
    if (!preds) preds = arrayOf(outputs, "speaker_preds", Type::Float32, holder);
    if (!preds) throw SortformerError::inferenceFailed("Missing speaker_preds or speaker_preds_out");
    result.predictions = preds->toFloats();

    // A lengths output without values counts as missing.
    const auto* lengths = arrayOf(outputs, "chunk_pre_encoder_lengths_out", Type::Int32, holder);
    if (!lengths || lengths->count() == 0) lengths = arrayOf(outputs, "chunk_pre_encoder_lengths", Type::Int32, holder);
    if (!lengths || lengths->count() == 0) {
        throw SortformerError::inferenceFailed("Missing chunk_pre_encoder_lengths or chunk_pre_encoder_lengths_out");
    }
    result.chunkLength = static_cast<std::int64_t>(lengths->value(0));

    const auto* embs = arrayOf(outputs, "chunk_pre_encoder_embs_out", Type::Float32, holder);
    if (!embs) embs = arrayOf(outputs, "chunk_pre_encoder_embs", Type::Float32, holder);
    if (!embs) embs = arrayOf(outputs, "chunk_pre_encoder_embs_out", Type::Float16, holder);
    if (!embs) throw SortformerError::inferenceFailed("Missing chunk_pre_encoder_embs_out");
    result.chunkEmbeddings = embs->toFloats();  // halves are widened one by one
    return result;
}

platform::ml::ComputeUnits SortformerModels::recommendedComputeUnits(const SortformerConfig& config,
                                                                    const SystemInfoSources& sources) {
    using ModelNames::Sortformer::ModelPrecision;
    using ModelNames::Sortformer::Variant;
    if (!config.modelVariant || config.precision != ModelPrecision::fp16) return platform::ml::ComputeUnits::all;
    const auto variant = *config.modelVariant;
    if (variant != Variant::highContextV2 && variant != Variant::highContextV2_1) return platform::ml::ComputeUnits::all;
    // Unreadable memory tells nothing about the machine: no reason to hold the model back.
    const auto bytes = SystemInfo::physicalMemoryBytes(sources);
    if (!bytes) return platform::ml::ComputeUnits::all;
    const double gib = static_cast<double>(*bytes) / static_cast<double>(1ULL << 30);
    if (gib >= 8.0) return platform::ml::ComputeUnits::all;
    sortformerModelsLogger().warning(std::string("Loading large fp16 ") +
                   (variant == Variant::highContextV2 ? "highContextV2" : "highContextV2_1") + " head on a " +
                   platform::fixedText(gib, 1) +
                   "GB device with .cpuOnly to avoid the multi-minute ANE compile hang. Use "
                   "SortformerConfig.precision = .palettized for an ANE-friendly ~330MB build, or pass computeUnits "
                   "explicitly to override.");
    return platform::ml::ComputeUnits::cpuOnly;
}

// The online diarizer's rule.
platform::ml::ModelConfiguration SortformerModels::defaultConfiguration() {
    return diarizer::DiarizerModels::defaultConfiguration();
}

SortformerModels::SortformerModels(const SortformerConfig& config, std::shared_ptr<const platform::ml::Model> main,
                                   double compilationDuration)
    : mainModel(std::move(main)),
      compilationDuration(compilationDuration),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {
    using Type = platform::ml::MultiArrayDataType;
    chunkArray_ = memoryOptimizer_->createAlignedArray({1, config.chunkMelFrames(), config.melFeatures}, Type::Float32);
    fifoArray_ = memoryOptimizer_->createAlignedArray({1, config.fifoLen, config.preEncoderDims}, Type::Float32);
    spkcacheArray_ = memoryOptimizer_->createAlignedArray({1, config.spkcacheLen, config.preEncoderDims}, Type::Float32);
    chunkLengthArray_ = memoryOptimizer_->createAlignedArray({1}, Type::Int32);
    fifoLengthArray_ = memoryOptimizer_->createAlignedArray({1}, Type::Int32);
    spkcacheLengthArray_ = memoryOptimizer_->createAlignedArray({1}, Type::Int32);
}

SortformerModels SortformerModels::load(const SortformerConfig& config, const std::filesystem::path& mainModelPath,
                                        std::optional<platform::ml::ComputeUnits> computeUnits) {
    sortformerModelsLogger().info("Loading Sortformer models from local paths (combined pipeline mode)");
    const auto started = Clock::now();
    sortformerModelsLogger().info("Compiling main model...");
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits.value_or(recommendedComputeUnits(config));
    auto main = loadCompiledPackage(mainModelPath, configuration);
    sortformerModelsLogger().info("Loaded main Sortformer model (computeUnits=" +
                  std::to_string(static_cast<int>(configuration.computeUnits)) + ")");
    const double elapsed = secondsSince(started);
    sortformerModelsLogger().info("Models loaded in " + platform::fixedText(elapsed, 2) + "s");
    return SortformerModels(config, std::move(main), elapsed);
}

SortformerModels SortformerModels::loadFromHub(const SortformerConfig& config,
                                               const std::optional<std::filesystem::path>& cacheDirectory,
                                               std::optional<platform::ml::ComputeUnits> computeUnits,
                                               const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    sortformerModelsLogger().info("Loading Sortformer models from the model hub...");
    const auto started = Clock::now();
    const auto directory = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
    if (!config.modelVariant) throw SortformerError::modelLoadFailed("Unsupported Sortformer configuration");
    const auto fileName = ModelNames::Sortformer::fileName(*config.modelVariant, config.precision);
    sortformerModelsLogger().info("Downloading Sortformer models from the model hub from bundle: " + fileName + "...");
    const auto units = computeUnits.value_or(recommendedComputeUnits(config));
    // The hub's recovery: a failed load that is not offline mode, a cancellation or a transient
    // network error purges the "sortformer" folder and loads once more.
    const auto models = ModelHub::loadModels(Repo::sortformer, {fileName}, directory, units, fileName,
                                             DownloadConfig::defaultConfig(), progressHandler, stop);
    const auto found = models.find(fileName);
    if (found == models.end() || !found->second)
        throw SortformerError::modelLoadFailed("Failed to load Sortformer models from the model hub");
    const double elapsed = secondsSince(started);
    sortformerModelsLogger().info("Sortformer models loaded from the model hub in " + platform::fixedText(elapsed, 2) + "s");
    return SortformerModels(config, found->second, elapsed);
}

std::optional<SortformerModels::EmbeddedConfig> SortformerModels::embeddedConfig() const {
    return EmbeddedConfig::fromMetadata(mainModel->modelDescription().metadata);
}

SortformerModels::MainModelOutput SortformerModels::runMainModel(std::span<const float> chunk,
                                                                 std::int64_t chunkLength,
                                                                 std::span<const float> spkcache,
                                                                 std::int64_t spkcacheLength,
                                                                 std::span<const float> fifo, std::int64_t fifoLength,
                                                                 const SortformerConfig&) const {
    memoryOptimizer_->optimizedCopy(chunk, chunkArray_, 0, true);
    memoryOptimizer_->optimizedCopy(fifo, fifoArray_, 0, true);
    memoryOptimizer_->optimizedCopy(spkcache, spkcacheArray_, 0, true);
    chunkLengthArray_.data<std::int32_t>()[0] = static_cast<std::int32_t>(chunkLength);
    fifoLengthArray_.data<std::int32_t>()[0] = static_cast<std::int32_t>(fifoLength);
    spkcacheLengthArray_.data<std::int32_t>()[0] = static_cast<std::int32_t>(spkcacheLength);
    using platform::ml::FeatureValue;
    const ZeroCopyDiarizerFeatureProvider input({{"chunk", FeatureValue(chunkArray_)},
                                                 {"chunk_lengths", FeatureValue(chunkLengthArray_)},
                                                 {"spkcache", FeatureValue(spkcacheArray_)},
                                                 {"spkcache_lengths", FeatureValue(spkcacheLengthArray_)},
                                                 {"fifo", FeatureValue(fifoArray_)},
                                                 {"fifo_lengths", FeatureValue(fifoLengthArray_)}});
    const auto output = platform::ml::finitePrediction(*mainModel, input);
    return MainModelOutput::read(*output);
}

}  // namespace kestrune
