// The public entry to the Chatterbox Nano synthesizer of one output capacity: loads the model
// set on first need (into <home>/.cache/kestrune/Models/chatterbox-nano), speaks a text as
// 24 kHz mono samples and logs one timing line per synthesis.
//
//   ChatterboxNanoManager manager(ChatterboxNanoOutputCapacity::extended);
//   auto audio = manager.synthesize("Hello there.");
//
// Thread-safe: loads are serialised (a caller that finds a load running waits for it);
// syntheses run on the calling thread and may overlap, each with its own decode state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/chatterbox/loaded_once.hpp"
#include "kestrune/tts/shared/synthesized_audio.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_constants.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_models.hpp"

namespace kestrune::tts {

class ChatterboxNanoManager {
public:
    using Audio = SynthesizedAudio<ChatterboxNanoConstants::sampleRate>;

    // Without a directory the default cache root is used.
    explicit ChatterboxNanoManager(ChatterboxNanoOutputCapacity outputCapacity = ChatterboxNanoOutputCapacity::standard,
                                   std::optional<std::filesystem::path> directory = std::nullopt);

    ChatterboxNanoOutputCapacity outputCapacity() const { return outputCapacity_; }

    // Loads the model set unless it is loaded; load errors are thrown and leave it unloaded.
    void initialize(const DownloadProgressHandler& progressHandler = {});
    // A stop request ends it with CancellationError and no audio, while the text is tokenized or
    // the speech generated.
    Audio synthesize(std::string_view text, float temperature = ChatterboxNanoConstants::temperature,
                     int64_t topK = ChatterboxNanoConstants::topK, float topP = ChatterboxNanoConstants::topP,
                     float repetitionPenalty = ChatterboxNanoConstants::repetitionPenalty, uint64_t seed = 0,
                     const std::stop_token& stop = {});

private:
    std::shared_ptr<const ChatterboxNanoModels> loadedModels(const DownloadProgressHandler& progressHandler);

    const ChatterboxNanoOutputCapacity outputCapacity_;
    const std::optional<std::filesystem::path> directory_;
    LoadedOnce<ChatterboxNanoModels> models_;
};

}  // namespace kestrune::tts
