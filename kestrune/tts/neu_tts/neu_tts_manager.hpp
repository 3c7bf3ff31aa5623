// The public entry to the NeuTts synthesizer: loads the model set on first need (into
// <home>/.cache/kestrune/Models/neutts-2e), speaks a text with a built-in speaker and emotion as
// 24 kHz mono samples, and logs one timing line per synthesis.
//
//   NeuTtsManager manager;
//   auto audio = manager.synthesize("Hello there.", "paul", "happy");
//
// Thread-safe: loads are serialised (a caller that finds a load running waits for it, so two
// loads never run into one cache folder); syntheses run on the calling thread and may overlap.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/chatterbox/loaded_once.hpp"
#include "kestrune/tts/shared/synthesized_audio.hpp"
#include "kestrune/tts/neu_tts/neu_tts_constants.hpp"
#include "kestrune/tts/neu_tts/neu_tts_models.hpp"

namespace kestrune::tts {

class NeuTtsManager {
public:
    using Audio = SynthesizedAudio<NeuTtsConstants::sampleRate>;

    // Without a directory the default cache root is used.
    explicit NeuTtsManager(std::optional<std::filesystem::path> directory = std::nullopt);

    // Loads the model set unless it is loaded; load errors are thrown and leave it unloaded.
    void initialize(const DownloadProgressHandler& progressHandler = {});
    // A stop request ends it with CancellationError and no audio, while the text is tokenized or
    // the speech generated.
    Audio synthesize(std::string_view text, std::string_view speaker = NeuTtsConstants::defaultSpeaker,
                     std::string_view emotion = NeuTtsConstants::defaultEmotion,
                     float temperature = NeuTtsConstants::temperature, int64_t topK = NeuTtsConstants::topK,
                     uint64_t seed = 0, const std::stop_token& stop = {});

    // "Synthesized 3.42s (171 codes): prefill 212ms, decode 18.4ms/token, codec 96ms".
    static std::string timingLine(size_t samples, int64_t codes, double prefillSeconds, double decodeSeconds,
                                  int64_t decodeSteps, double codecSeconds);

private:
    std::shared_ptr<const NeuTtsModels> loadedModels(const DownloadProgressHandler& progressHandler);

    const std::optional<std::filesystem::path> directory_;
    LoadedOnce<NeuTtsModels> models_;
};

}  // namespace kestrune::tts
