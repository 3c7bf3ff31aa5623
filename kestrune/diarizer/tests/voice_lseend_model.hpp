// An LS-EEND test model in the real format on the four voice bands of the Sortformer test
// models: chunks of 10 output frames of 10 mel frames (0.1 s each), 9 mel frames of context on
// the left, a convolution delay of 2 frames. Output frame j of a chunk reads the normalised
// log10-mel of each voice band averaged over its 10 core mel frames: a voice speaks when its band
// leads every other voice band, and its own mean, by more than 1 (sigmoid of 4 x (lead - 1)). The
// output lags the input by the 2 frames of delay, held in "cnn_window"; every other updated state
// output is its input + 1, so those states count the model runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "kestrune/diarizer/ls-eend/lseend_metadata.hpp"

namespace kestrune::diarizer::testing {

// The metadata of the test model: 4 speakers, 16 kHz, hop 160, window 400, 128 mel bands.
LSEENDMetadata lseendVoiceMetadata();

// <folder>/<name>.mlmodelc. `config` replaces the "config" metadata text (nullopt: none at all).
std::filesystem::path writeLSEENDVoiceModel(const std::filesystem::path& folder, const std::string& name = "LSEEND",
                                            const std::optional<std::string>& config = lseendVoiceMetadata().toJson());

}  // namespace kestrune::diarizer::testing
