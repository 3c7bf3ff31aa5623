// The English Nemotron set on the band recipe, with small caches, in 2,240 ms chunks: the tests
// of model folders that break one of its models write it, change it and transcribe with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/tests/band_recognizer_inputs.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr::testing {

inline const test_support::ml::band::NemotronGeometry bandNemotronGeometry{9, {1, 2, 3, 4}, {1, 2, 4, 2}};

// "metadata.json" of a chunk of `chunkMelFrames` mel frames after the 9 of the mel cache; 224 is
// the 2,240 ms geometry.
inline void writeNemotronMetadata(const std::filesystem::path& folder,
                                  const test_support::ml::band::NemotronGeometry& geometry,
                                  std::int64_t chunkMelFrames = 224) {
    const nlohmann::json metadata = {{"chunk_mel_frames", chunkMelFrames},
                                     {"chunk_ms", chunkMelFrames * 10},
                                     {"total_mel_frames", chunkMelFrames + 9},
                                     {"cache_channel_shape", geometry.cacheChannelShape},
                                     {"cache_time_shape", geometry.cacheTimeShape}};
    platform::writeFileAtomically(folder / "metadata.json", metadata.dump());
}

// Writes the set and its metadata into `folder`, runs `change`, then transcribes the band script.
inline void transcribeWithNemotron(const std::filesystem::path& folder, const std::function<void()>& change) {
    namespace band = test_support::ml::band;
    const auto recipe = band::nemotronRecipe();
    band::writeNemotronModels(folder, recipe, bandNemotronGeometry);
    writeNemotronMetadata(folder, bandNemotronGeometry);
    change();
    StreamingNemotronAsrManager manager(std::nullopt, NemotronChunkSize::ms560);
    manager.loadModelsFrom(folder);
    manager.appendSamples(band::speak(recipe, bandScript));
    manager.finish();
}

}  // namespace kestrune::asr::testing
