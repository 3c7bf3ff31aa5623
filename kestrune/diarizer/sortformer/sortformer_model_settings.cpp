#include "kestrune/diarizer/sortformer/sortformer_model_settings.hpp"

#include <cstdio>

#include "kestrune/diarizer/sortformer/sortformer_error.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/strict_integer.hpp"

namespace kestrune {

std::optional<SortformerEmbeddedConfig> SortformerEmbeddedConfig::fromMetadata(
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
    return SortformerEmbeddedConfig{*chunkLen, *left, *right, *fifo, *cache};
}

namespace {

// The array of that name when it holds elements of `type`.
const platform::ml::MultiArray* arrayOf(const platform::ml::FeatureProvider& outputs, const std::string& name,
                                        platform::ml::MultiArrayDataType type, std::optional<platform::ml::FeatureValue>& holder) {
    holder = outputs.featureValue(name);
    if (!holder) return nullptr;
    const auto* array = holder->multiArrayValue();
    return array && array->valid() && array->dataType() == type ? array : nullptr;
}

}  // namespace

SortformerMainModelOutput SortformerMainModelOutput::read(const platform::ml::FeatureProvider& outputs) {
    using Type = platform::ml::MultiArrayDataType;
    std::optional<platform::ml::FeatureValue> holder;
    SortformerMainModelOutput result;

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

platform::ml::ComputeUnits recommendedSortformerComputeUnits(const SortformerConfig& config,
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
    char memory[32];
    std::snprintf(memory, sizeof memory, "%.1f", gib);
    static const AppLogger logger("SortformerModels");
    logger.warning(std::string("Loading large fp16 ") +
                   (variant == Variant::highContextV2 ? "highContextV2" : "highContextV2_1") + " head on a " +
                   memory +
                   "GB device with .cpuOnly to avoid the multi-minute ANE compile hang. Use "
                   "SortformerConfig.precision = .palettized for an ANE-friendly ~330MB build, or pass computeUnits "
                   "explicitly to override.");
    return platform::ml::ComputeUnits::cpuOnly;
}

}  // namespace kestrune
