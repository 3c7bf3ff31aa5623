// Nemotron-3 test models in the real format on the four voice bands of the Sortformer test
// models, with their weight files. An encoder frame's embedding holds in channels 0 to 3 the
// mean log-mel of each voice band over its 8 mel frames (mel frames past "chunk_lengths" read as
// the log floor); speaker v (0 to 3) speaks with the sigmoid of that channel + 8.6, so silence
// reads 0 and a voice 1; speakers 4 to 7 never speak. Predictions come in packed order (valid
// cache rows, valid FIFO rows, the chunk's frames), the 10 ms ones as 8 copies of each row.
#pragma once

#include <filesystem>

#include "kestrune/diarizer/nemotron3/nemotron3_config.hpp"

namespace kestrune::diarizer::testing {

struct Nemotron3VoiceModelOptions {
    bool asPackage = false;       // "<name>.mlpackage" instead of the compiled folder
    bool refuseBackings = false;  // "speaker_preds" one row longer than declared
    bool withWeights = true;      // the silence embedding (and the split-graph projection)
};

// Writes the model named by `config.modelFileName` (monolithic or split-graph as the
// configuration says) and its weight files into `folder`.
void writeNemotron3VoiceModel(const std::filesystem::path& folder, const Nemotron3Config& config,
                              const Nemotron3VoiceModelOptions& options = {});

// The learned silence embedding of the test models: the log floor in the voice channels.
std::vector<float> nemotron3VoiceSilence();

}  // namespace kestrune::diarizer::testing
