// One Chatterbox Nano synthesis, text to 24 kHz samples: the byte-level tokenizer, one prefill
// run over the voice conditioning, the text and the start-of-speech row, its key/value cache
// moved once into the stateful decode model, one decode step per sampled speech code, three
// silence codes, then the flow model and the vocoder sized by the output capacity. A single
// conditional pass: no guidance, no alignment analysis, no positional tables.
//
//   ChatterboxNanoSynthesizer synthesizer{models};
//   auto result = synthesizer.synthesize("Hello.", 0.8f, 1000, 0.95f, 1.2f, seed);
//
// A value made per request; it keeps nothing between calls, and calls may run at the same time
// on one model set.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "kestrune/tts/chatterbox/nano/chatterbox_nano_models.hpp"
#include "kestrune/tts/chatterbox/pipeline/split_mix64.hpp"

namespace kestrune::tts {

struct ChatterboxNanoSynthesizer {
    struct Result {
        std::vector<float> samples;
        int64_t speechTokenCount = 0;  // the 3 silence codes included
        double prefillSeconds = 0;
        double decodeSeconds = 0;
        int64_t decodeSteps = 0;  // the stop step included
        double flowSeconds = 0;
        double vocoderSeconds = 0;
    };

    ChatterboxNanoModels models;

    // Throws ChatterboxError (textTooLong, generationTooLong, processingFailed) and passes
    // model errors on. A stop request ends it with CancellationError, looked at while the text is
    // tokenized, at each decode step and before each model after.
    Result synthesize(std::string_view text, float temperature, int64_t topK, float topP, float repetitionPenalty,
                      uint64_t seed, const std::stop_token& stop = {}) const;

    // Temperature, top-K (ties at the threshold kept), top-P, then the repetition penalty over
    // the distinct history ids, then one generator step; logits are rewritten in place.
    static int64_t sample(std::vector<float>& logits, const std::vector<int64_t>& generated, float temperature,
                          int64_t topK, float topP, float repetitionPenalty, SplitMix64& rng);
};

}  // namespace kestrune::tts
