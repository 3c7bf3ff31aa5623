// Segmentation test models in the real compiled format. Input "audio" [n, 1, W] (n from 1 to
// 32) is cut into frames of F samples; each frame is projected onto fixed rows, optionally
// squared, and mixed into class logits.
//
// The voice model (F = 256 at 16 kHz, so 625 frames): voice v (0, 1, 2) is a tone of
// (v + 2) x 62.5 Hz; a frame's logits are [silence, 10 x the energy of each voice relative to
// a 0.5-amplitude tone, -100 for the pair classes, ...], so a 0.5-amplitude tone of voice v
// decodes as class v + 1 and silence as class 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"

namespace kestrune::diarizer::testing {

struct VoiceModelOptions {
    std::int64_t classes = 7;                // 7 to 9
    std::string outputName = "segments";
    int outputRank = 3;                      // 3: [n, frames, classes]; 2: [n x frames, classes]; 4: a trailing 1
    std::string name = "Segmentation";
    std::vector<int> voiceClasses{1, 2, 3};  // the class each voice raises
    double silenceLogit = 5.0;               // class 0's constant logit
    bool float16Output = false;              // the logits cast to fp16 (3-D output only)
};

constexpr double voiceSampleRate = 16000;
// Frequency of voice v's tone, in Hz.
inline double voiceFrequency(int voice) { return 62.5 * (voice + 2); }

std::shared_ptr<platform::ml::Model> voiceSegmentationModel(const std::filesystem::path& folder,
                                                            const VoiceModelOptions& options = {});

// A model whose class logits are fixed projections of every `frameSamples` samples of a
// window of `windowSamples`: any change in a window's content changes its output.
std::shared_ptr<platform::ml::Model> echoSegmentationModel(const std::filesystem::path& folder,
                                                           std::int64_t windowSamples, std::int64_t frameSamples);

// A tone of the voice at the given amplitude, `count` samples starting at sample `first`.
std::vector<float> voiceTone(int voice, float amplitude, std::int64_t first, std::int64_t count);

}  // namespace kestrune::diarizer::testing
