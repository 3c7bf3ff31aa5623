// The last two stages of a Chatterbox synthesis, shared by the multilingual and the Nano engine:
// the flow model turns the voice's prompt tokens and the new speech tokens into an 80-band mel
// spectrogram, and the vocoder turns the new tokens' frames into 24 kHz samples, which are cut
// to 480 per frame, start with 20 ms of silence and fade in over the next 20 ms. Noise and
// phases come from the call's generator, continuing where sampling left it. Stateless.
//
//   auto mel = ChatterboxSpeechDecoder::runFlow(flow, voice, tokens, rng, 500);
//   auto samples = ChatterboxSpeechDecoder::runVocoder(vocoder, mel, 2 * tokens.size(), voice, rng, 500);
#pragma once

#include <cstdint>
#include <vector>

#include "kestrune/tts/chatterbox/assets/chatterbox_tables.hpp"
#include "kestrune/tts/chatterbox/pipeline/split_mix64.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts::ChatterboxSpeechDecoder {

// `tokenBucket` N is the flow's token width; its mel width is 2N frames. The caller has
// checked P + S <= N and S >= 1. Draws 320 × (P + S) generator steps. Throws
// ChatterboxError::processingFailed ("flow output missing", a prompt too long for the bucket)
// and passes model errors on.
platform::ml::MultiArray runFlow(const platform::ml::Model& flow, const ChatterboxTables::Voice& voice,
                                 const std::vector<int64_t>& speechTokens, SplitMix64& rng, int64_t tokenBucket);

// Voices `melFrames` F frames of the flow's mel after the prompt's 2P frames with a vocoder of
// 2N frames: 8 phase steps and 2 × 9 × 2N × 480 noise steps. At most 480·F samples. Throws
// ChatterboxError::processingFailed ("vocoder output missing", a mel too short to read).
std::vector<float> runVocoder(const platform::ml::Model& vocoder, const platform::ml::MultiArray& mel,
                              int64_t melFrames, const ChatterboxTables::Voice& voice, SplitMix64& rng,
                              int64_t tokenBucket);

// Zeroes the first 480 samples and fades the next 480 in with a raised cosine.
void shapeStart(std::vector<float>& samples);

}  // namespace kestrune::tts::ChatterboxSpeechDecoder
