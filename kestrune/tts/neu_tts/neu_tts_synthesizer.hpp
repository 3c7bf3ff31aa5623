// One NeuTts synthesis: the prompt (reference transcript, text, reference speech tokens), one
// prefill run, its key/value caches moved once into the stateful decode model, seeded top-k
// sampling of one token per decode step until the end-of-speech token or position 2047, then
// the NeuCodec decoder over the codes in one call.
//
//   NeuTtsSynthesizer synthesizer{models};
//   auto result = synthesizer.synthesize("Hello.", "emily", "neutral", 1.0f, 50, seed);
//
// A value made per request; it keeps nothing between calls, and calls may run at the same time
// on one model set (each owns its decode state, inputs and generator).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/chatterbox/pipeline/split_mix64.hpp"
#include "kestrune/tts/neu_tts/neu_tts_models.hpp"

namespace kestrune::tts {

struct NeuTtsSynthesizer {
    class SynthesisError : public std::runtime_error {
    public:
        enum class Kind { missingOutput, noSpeechGenerated, invalidTopK, invalidInput, nonFiniteOutput };

        static SynthesisError missingOutput(const std::string& text) {
            return {Kind::missingOutput, "Model output '" + text + "' missing or has unexpected type"};
        }
        static SynthesisError noSpeechGenerated() {
            return {Kind::noSpeechGenerated, "The language model produced no speech tokens"};
        }
        static SynthesisError invalidTopK(int64_t topK, int64_t logits) {
            return {Kind::invalidTopK,
                    "topK " + std::to_string(topK) + " outside 1..." + std::to_string(logits) + " (the logit count)"};
        }
        // Text with nothing to say or a parameter that is no number.
        static SynthesisError invalidInput(const std::string& text) { return {Kind::invalidInput, text}; }
        static SynthesisError nonFiniteOutput(const std::string& fault) {
            return {Kind::nonFiniteOutput, "The codec produced " + fault};
        }
        Kind kind() const { return kind_; }

    private:
        SynthesisError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
        Kind kind_;
    };

    struct Result {
        std::vector<float> samples;
        int64_t codeCount = 0;  // before the codec's cap of 2000
        double prefillSeconds = 0;
        double decodeSeconds = 0;
        int64_t decodeSteps = 0;  // sampled tokens, the end token included
        double codecSeconds = 0;
    };

    NeuTtsModels models;

    // Throws NeuTtsPrompt::PromptError, SynthesisError, the reference file's read and JSON
    // errors, and model errors. A stop request ends it with CancellationError, looked at while the
    // text is tokenized, at each decode step and before the codec.
    Result synthesize(std::string_view text, std::string_view speaker, std::string_view emotion, float temperature,
                      int64_t topK, uint64_t seed, const std::stop_token& stop = {}) const;

    // Top-k over k slots filled in position order (a replaced slot is the lowest-numbered one
    // holding the smallest value), softmax at the temperature, one draw walking the slots in
    // slot order. A zero or NaN sum returns slot 0 without a draw; -1 when no logit entered a slot.
    static int64_t sampleTopK(const std::vector<float>& logits, int64_t k, float temperature,
                              std::optional<int64_t> excluding, SplitMix64& rng);
};

}  // namespace kestrune::tts
