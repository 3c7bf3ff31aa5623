// The public entry to the multilingual Chatterbox synthesizer: loads the model set on first need
// (into <home>/.cache/kestrune/Models/chatterbox-multilingual), speaks a text in one of its
// languages as 24 kHz mono samples, and logs one timing line per synthesis.
//
//   ChatterboxManager manager;
//   manager.initialize();   // optional: the first synthesize loads too
//   auto audio = manager.synthesize("Bonjour.", "fr", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, 42);
//
// Thread-safe: loads are serialised, so two callers never load into the cache folder at once
// (a caller that finds a load running waits for it); syntheses run on the calling thread and
// may overlap, each with its own decode state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/chatterbox/loaded_once.hpp"
#include "kestrune/tts/shared/synthesized_audio.hpp"
#include "kestrune/tts/chatterbox/assets/chatterbox_models.hpp"
#include "kestrune/tts/chatterbox/chatterbox_constants.hpp"

namespace kestrune::tts {

class ChatterboxManager {
public:
    using Audio = SynthesizedAudio<ChatterboxConstants::sampleRate>;

    // Without a directory the default cache root is used.
    explicit ChatterboxManager(std::optional<std::filesystem::path> directory = std::nullopt);

    // Loads the model set unless it is loaded; load errors are thrown and leave it unloaded.
    void initialize(const DownloadProgressHandler& progressHandler = {});
    // A stop request ends it with CancellationError and no audio, while the text is tokenized or
    // the speech generated.
    Audio synthesize(std::string_view text, std::string_view language = ChatterboxConstants::defaultLanguage,
                     float cfgWeight = ChatterboxConstants::cfgWeight,
                     float temperature = ChatterboxConstants::temperature,
                     float repetitionPenalty = ChatterboxConstants::repetitionPenalty,
                     float minP = ChatterboxConstants::minP, float topP = ChatterboxConstants::topP, uint64_t seed = 0,
                     const std::stop_token& stop = {});

    // "Synthesized 3.00s (72 tokens): prefill 85ms, decode 12.3ms/token, flow 210ms, vocoder 95ms".
    static std::string timingLine(size_t samples, int64_t tokens, double prefillSeconds, double decodeSeconds,
                                  int64_t decodeSteps, double flowSeconds, double vocoderSeconds);

private:
    std::shared_ptr<const ChatterboxModels> loadedModels(const DownloadProgressHandler& progressHandler);

    const std::optional<std::filesystem::path> directory_;
    LoadedOnce<ChatterboxModels> models_;
};

}  // namespace kestrune::tts
