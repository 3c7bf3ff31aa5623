#include "kestrune/asr/parakeet/streaming/streaming_model_variant.hpp"

#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "kestrune/shared/raw_value_lookup.hpp"

namespace kestrune::asr {

using Variant = StreamingModelVariant;

std::string_view rawValue(Variant variant) {
    switch (variant) {
    case Variant::parakeetEou160ms: return "parakeet-eou-160ms";
    case Variant::parakeetEou320ms: return "parakeet-eou-320ms";
    case Variant::parakeetEou1280ms: return "parakeet-eou-1280ms";
    case Variant::nemotron2240ms: return "nemotron-2240ms";
    case Variant::nemotron1120ms: return "nemotron-1120ms";
    case Variant::nemotron560ms: return "nemotron-560ms";
    case Variant::parakeetUnified2080ms: return "parakeet-unified-2080ms";
    case Variant::parakeetUnified1120ms: return "parakeet-unified-1120ms";
    case Variant::parakeetUnified320ms: return "parakeet-unified-320ms";
    case Variant::parakeetUnified640ms: return "parakeet-unified-640ms";
    case Variant::parakeetUnifiedOffline15s: return "parakeet-unified-offline-15s";
    }
    return "";
}

std::optional<Variant> streamingModelVariant(std::string_view raw) {
    return caseOfRawValue(allStreamingModelVariants, raw);
}

std::string_view rawValue(StreamingEngineFamily family) {
    switch (family) {
    case StreamingEngineFamily::parakeetEou: return "parakeet-eou";
    case StreamingEngineFamily::nemotron: return "nemotron";
    case StreamingEngineFamily::parakeetUnified: return "parakeet-unified";
    }
    return "";
}

std::optional<StreamingEngineFamily> streamingEngineFamily(std::string_view raw) {
    return caseOfRawValue(std::array{StreamingEngineFamily::parakeetEou, StreamingEngineFamily::nemotron,
                                     StreamingEngineFamily::parakeetUnified},
                          raw);
}

std::optional<StreamingChunkSize> eouChunkSize(Variant variant) {
    switch (variant) {
    case Variant::parakeetEou160ms: return StreamingChunkSize::ms160;
    case Variant::parakeetEou320ms: return StreamingChunkSize::ms320;
    case Variant::parakeetEou1280ms: return StreamingChunkSize::ms1280;
    default: return std::nullopt;
    }
}

std::optional<NemotronChunkSize> nemotronChunkSize(Variant variant) {
    switch (variant) {
    case Variant::nemotron2240ms: return NemotronChunkSize::ms2240;
    case Variant::nemotron1120ms: return NemotronChunkSize::ms1120;
    case Variant::nemotron560ms: return NemotronChunkSize::ms560;
    default: return std::nullopt;
    }
}

std::optional<UnifiedConfig> unifiedConfig(Variant variant) {
    switch (variant) {
    case Variant::parakeetUnified2080ms: return UnifiedConfig::published(13, 13);
    case Variant::parakeetUnified1120ms: return UnifiedConfig::published(7, 7);
    case Variant::parakeetUnified320ms: return UnifiedConfig::published(2, 2);
    case Variant::parakeetUnified640ms: return UnifiedConfig::published(7, 1);
    default: return std::nullopt;
    }
}

StreamingEngineFamily engineFamily(Variant variant) {
    if (eouChunkSize(variant)) return StreamingEngineFamily::parakeetEou;
    if (nemotronChunkSize(variant)) return StreamingEngineFamily::nemotron;
    return StreamingEngineFamily::parakeetUnified;
}

std::string displayName(Variant variant) {
    if (const auto size = eouChunkSize(variant)) {
        // The variant names its nominal chunk, unlike the recognizer (630 ms at 320).
        const char* names[] = {"160", "320", "1280"};
        return std::string("Parakeet EOU 120M (") + names[int(*size)] + "ms)";
    }
    if (const auto size = nemotronChunkSize(variant)) return "Nemotron 0.6B (" + std::to_string(rawValue(*size)) + "ms)";
    if (const auto config = unifiedConfig(variant))
        return "Parakeet Unified 0.6B (" + std::to_string(config->latencyMs()) + "ms)";
    return "Parakeet Unified 0.6B (offline 15s batch)";
}

Repo repo(Variant variant) {
    if (const auto size = eouChunkSize(variant)) return repo(*size);
    if (const auto size = nemotronChunkSize(variant)) return repo(*size);
    return Repo::parakeetUnified;
}

std::unique_ptr<StreamingAsrManager> createManager(Variant variant,
                                                   const std::optional<platform::ml::ModelConfiguration>& configuration) {
    const platform::ml::ModelConfiguration chosen = configuration.value_or(platform::ml::ModelConfiguration{});
    if (const auto size = eouChunkSize(variant)) return std::make_unique<StreamingEouAsrManager>(chosen, *size, 1280, false);
    if (const auto size = nemotronChunkSize(variant)) return std::make_unique<StreamingNemotronAsrManager>(chosen, *size);
    if (const auto config = unifiedConfig(variant))
        return std::make_unique<StreamingUnifiedAsrManager>(chosen, *config, UnifiedEncoderPrecision::int8);
    return std::make_unique<UnifiedAsrManager>(chosen, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
}

}  // namespace kestrune::asr
