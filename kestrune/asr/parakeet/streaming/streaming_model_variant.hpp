// The ready-made streaming recognition set-ups: each names a model family and a latency, and
// makes a new recognizer (models not yet loaded) behind the common streaming interface. The one
// place that knows every streaming family.
//
//   auto variant = streamingModelVariant("nemotron-1120ms");        // StreamingModelVariant::nemotron1120ms
//   auto manager = createManager(*variant);
//   manager->loadModels();
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/asr/parakeet/streaming/eou/streaming_chunk_size.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_chunk_size.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_config.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::asr {

enum class StreamingModelVariant {
    parakeetEou160ms,
    parakeetEou320ms,
    parakeetEou1280ms,
    nemotron2240ms,
    nemotron1120ms,
    nemotron560ms,
    parakeetUnified2080ms,
    parakeetUnified1120ms,
    parakeetUnified320ms,
    parakeetUnified640ms,
    parakeetUnifiedOffline15s,
};

enum class StreamingEngineFamily { parakeetEou, nemotron, parakeetUnified };

inline constexpr std::array<StreamingModelVariant, 11> allStreamingModelVariants = {
    StreamingModelVariant::parakeetEou160ms,      StreamingModelVariant::parakeetEou320ms,
    StreamingModelVariant::parakeetEou1280ms,     StreamingModelVariant::nemotron2240ms,
    StreamingModelVariant::nemotron1120ms,        StreamingModelVariant::nemotron560ms,
    StreamingModelVariant::parakeetUnified2080ms, StreamingModelVariant::parakeetUnified1120ms,
    StreamingModelVariant::parakeetUnified320ms,  StreamingModelVariant::parakeetUnified640ms,
    StreamingModelVariant::parakeetUnifiedOffline15s};

std::string_view rawValue(StreamingModelVariant variant);  // "parakeet-eou-160ms", ...
// Exact, case-sensitive match.
std::optional<StreamingModelVariant> streamingModelVariant(std::string_view rawValue);
std::string_view rawValue(StreamingEngineFamily family);  // "parakeet-eou", "nemotron", "parakeet-unified"
std::optional<StreamingEngineFamily> streamingEngineFamily(std::string_view rawValue);

std::string displayName(StreamingModelVariant variant);
StreamingEngineFamily engineFamily(StreamingModelVariant variant);
Repo repo(StreamingModelVariant variant);
std::optional<StreamingChunkSize> eouChunkSize(StreamingModelVariant variant);
std::optional<NemotronChunkSize> nemotronChunkSize(StreamingModelVariant variant);
// The four streaming Parakeet Unified variants only.
std::optional<UnifiedConfig> unifiedConfig(StreamingModelVariant variant);

// A new recognizer with the given configuration as it is, or a default one; every family gets the
// same configuration, never a fallback of its own.
std::unique_ptr<StreamingAsrManager> createManager(
    StreamingModelVariant variant, const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt);

}  // namespace kestrune::asr
