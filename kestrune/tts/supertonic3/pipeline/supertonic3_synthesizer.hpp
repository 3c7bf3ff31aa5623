// Turns one chunk of text in one language, with one voice style, into mono samples: duration
// predictor, text encoder, a fixed number of vector-estimator denoising steps and the vocoder,
// all read from the model store at the moment they are needed. Holds no mutable state; calls
// may run at the same time and share the loaded models.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrune/tts/supertonic3/assets/supertonic3_model_store.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_voice_style.hpp"
#include "kestrune/tts/supertonic3/pipeline/supertonic3_latent_sampler.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_unicode_processor.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune::tts {

class Supertonic3Synthesizer {
public:
    struct Result {
        std::vector<float> samples;  // mono, at the configuration's sample rate
        float duration = 0;          // the speed-scaled predicted duration in seconds
    };

    Supertonic3Synthesizer(std::shared_ptr<Supertonic3ModelStore> store, Supertonic3UnicodeProcessor processor,
                           Supertonic3LatentSampler::UniformSource noise = {});

    // A speed that is not finite or a step count outside 0...maxTotalSteps throws invalidParameter
    // before any model runs; audio that is not finite throws inferenceFailed for "vocoder".
    // Throws Supertonic3Error. Without `endsSentence`, the text is a piece cut inside a sentence.
    Result infer(const std::string& text, const std::string& language, const Supertonic3VoiceStyle& style,
                 int totalSteps, float speed, bool endsSentence = true) const;

    // Brings `array` to `shape` as float32 (returned as it is when it already is); a count that
    // differs raises invalidTensorShape for "vector_estimator".
    static platform::ml::MultiArray reshape(const platform::ml::MultiArray& array, const std::vector<int64_t>& shape);

private:
    static std::shared_ptr<platform::ml::FeatureProvider> predict(const std::string& stage,
                                                                  const platform::ml::Model& model,
                                                                  const platform::ml::DictionaryFeatureProvider& inputs);

    std::shared_ptr<Supertonic3ModelStore> store_;
    Supertonic3UnicodeProcessor processor_;
    Supertonic3LatentSampler::UniformSource noise_;  // empty: a fresh system source per call
};

}  // namespace kestrune::tts
