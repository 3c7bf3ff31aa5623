#include "kestrune/diarizer/sortformer/sortformer_model_settings.hpp"

#include <cstdio>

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
