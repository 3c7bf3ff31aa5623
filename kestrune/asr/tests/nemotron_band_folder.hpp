// The English Nemotron set on the band recipe, with small caches, in 2,240 ms chunks: the tests
// of model folders that break one of its models write it, change it and transcribe with it.
#pragma once

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/tests/band_recognizer_inputs.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr::testing {

inline const test_support::ml::band::NemotronGeometry bandNemotronGeometry{9, {1, 2, 3, 4}, {1, 2, 4, 2}};

// Writes the set and its metadata into `folder`, runs `change`, then transcribes the band script.
inline void transcribeWithNemotron(const std::filesystem::path& folder, const std::function<void()>& change) {
    namespace band = test_support::ml::band;
    const auto recipe = band::nemotronRecipe();
    band::writeNemotronModels(folder, recipe, bandNemotronGeometry);
    const nlohmann::json metadata = {{"chunk_mel_frames", 224},
                                     {"chunk_ms", 2240},
                                     {"total_mel_frames", 233},
                                     {"cache_channel_shape", bandNemotronGeometry.cacheChannelShape},
                                     {"cache_time_shape", bandNemotronGeometry.cacheTimeShape}};
    platform::writeFileAtomically(folder / "metadata.json", metadata.dump());
    change();
    StreamingNemotronAsrManager manager(std::nullopt, NemotronChunkSize::ms560);
    manager.loadModelsFrom(folder);
    manager.appendSamples(band::speak(recipe, bandScript));
    manager.finish();
}

}  // namespace kestrune::asr::testing
