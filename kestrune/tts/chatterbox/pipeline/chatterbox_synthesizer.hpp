// One multilingual Chatterbox synthesis, text to 24 kHz samples: the grapheme tokenizer, one
// prefill run of the token model over the voice conditioning and the text (a conditional and an
// unconditional guidance row in one batch), its key/value cache moved once into the stateful
// decode model, one decode step per sampled speech token with classifier-free guidance, the
// alignment analyzer and a seeded sampler, then the flow model and the vocoder.
//
//   ChatterboxSynthesizer synthesizer{models};
//   auto result = synthesizer.synthesize("Hello.", "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, seed);
//
// A value made per request; it keeps nothing between calls, and calls may run at the same time
// on one model set (each owns its decode state, arrays and generator).
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "kestrune/tts/chatterbox/assets/chatterbox_models.hpp"
#include "kestrune/tts/chatterbox/pipeline/split_mix64.hpp"

namespace kestrune::tts {

struct ChatterboxSynthesizer {
    struct Result {
        std::vector<float> samples;
        int64_t speechTokenCount = 0;
        double prefillSeconds = 0;
        double decodeSeconds = 0;
        int64_t decodeSteps = 0;  // tokens sampled, the stop token included
        double flowSeconds = 0;
        double vocoderSeconds = 0;
    };

    ChatterboxModels models;

    // Throws ChatterboxError (unsupportedLanguage, textTooLong, generationTooLong,
    // processingFailed) and passes model errors on. A stop request ends it with CancellationError,
    // looked at while the text is tokenized, at each decode step and before each model after.
    Result synthesize(std::string_view text, std::string_view language, float cfgWeight, float temperature,
                      float repetitionPenalty, float minP, float topP, uint64_t seed,
                      const std::stop_token& stop = {}) const;

    // Picks the next token from 8194 logits (rewritten in place): repetition penalty over the
    // distinct history tokens, temperature, softmax, min-p, top-p, one generator step.
    static int64_t sample(std::vector<float>& logits, const std::vector<int64_t>& generated, float temperature,
                          float repetitionPenalty, float minP, float topP, SplitMix64& rng);
};

}  // namespace kestrune::tts
