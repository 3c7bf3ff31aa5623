// Token ids and a reference mel to a 24 kHz waveform through the eight StyleTTS2 stages: text
// encoder, BERT (padded to 57 or a 64/128/256 bucket), reference encoder, the fused diffusion
// sampler fed with seeded noise, style blend, duration predictor, token-to-frame alignment, the
// pitch/energy/harmonic stage and the two decoder stages; the last 50 samples are cut.
//
//   StyleTTS2Synthesizer synthesizer(store);
//   auto samples = synthesizer.synthesize(ids, mel, frames, 0.3f, 0.7f, seed);
//
// Runs on the caller's thread and keeps no state between calls, so calls may overlap; model
// look-ups go through the store, which serialises loading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/style_tts2/assets/style_tts2_model_store.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune::tts {

class StyleTTS2Synthesizer {
public:
    explicit StyleTTS2Synthesizer(std::shared_ptr<StyleTTS2ModelStore> store);

    // referenceMel is 80 × referenceMelFrames, band-major. Throws StyleTTS2Error: an empty token
    // list or over 256 tokens before any stage runs; the store's errors; inferenceFailed for a
    // failed prediction or a wrong output count; invalidTensorShape for outputs whose sizes do
    // not fit together.
    std::vector<float> synthesize(const std::vector<std::int32_t>& tokenIds, const std::vector<float>& referenceMel,
                                  std::int64_t referenceMelFrames, float alpha, float beta,
                                  std::uint64_t noiseSeed) const;

    // The length BERT and the sampler see: 57 up to 57 tokens, else the first bucket that holds them.
    static int paddedLength(int tokenCount);
    // BERT's "tokens" and "attention_mask": the ids, then zeros up to paddedT; ones over the ids.
    static std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>> bertInputs(
        const std::vector<std::int32_t>& tokenIds, int paddedT);
    // A model's output names in ascending byte order.
    static std::vector<std::string> orderedOutputs(const platform::ml::Model& model);

    const std::shared_ptr<StyleTTS2ModelStore>& store() const { return store_; }

private:
    struct Bert {
        std::vector<float> bertDur, dEn;
    };
    struct Durations {
        std::vector<float> d;
        platform::ml::MultiArray logits;
    };
    struct Prosody {
        std::vector<float> f0, n, har;
    };

    std::vector<float> runTextEncoder(const std::vector<std::int32_t>& tokenIds, int realN) const;
    Bert runBert(const std::vector<std::int32_t>& tokenIds, int realN, int paddedT) const;
    std::vector<float> runRefEncoder(const std::vector<float>& mel, std::int64_t frames) const;
    std::vector<float> runFusedSampler(const std::vector<float>& bertDur, std::int64_t bertDurChannels, int paddedT,
                                       const std::vector<float>& refS, std::uint64_t noiseSeed, int tokenCount) const;
    Durations runDurationPredictor(const std::vector<float>& dEn, std::int64_t dEnChannels, int realN,
                                   const std::vector<float>& s) const;
    Prosody runFusedF0nHarSource(const std::vector<float>& en, std::int64_t enChannels, std::int64_t totalFrames,
                                 const std::vector<float>& s) const;
    std::vector<float> runDecoderPre(const std::vector<float>& asr, std::int64_t asrChannels, std::int64_t totalFrames,
                                     const std::vector<float>& f0Pred, const std::vector<float>& nPred,
                                     const std::vector<float>& ref) const;
    std::vector<float> runDecoderUpsample(const std::vector<float>& xPre, std::int64_t xPreChannels,
                                          std::int64_t xPreFrames, const std::vector<float>& ref,
                                          const std::vector<float>& harSource) const;

    // The prediction, its failures as inferenceFailed of the stage.
    static std::shared_ptr<platform::ml::FeatureProvider> predict(const platform::ml::Model& model,
                                                                  const platform::ml::FeatureProvider& provider,
                                                                  const std::string& stage);
    // The first output in ascending name order.
    static platform::ml::MultiArray firstOutput(const platform::ml::Model& model,
                                          const platform::ml::FeatureProvider& output, const std::string& stage);
    // Exactly `count` outputs in ascending name order, as arrays.
    static std::vector<platform::ml::MultiArray> outputs(const platform::ml::Model& model,
                                                         const platform::ml::FeatureProvider& output,
                                                         std::size_t count, const std::string& stage);

    AppLogger logger_{"StyleTTS2Synthesizer"};
    std::shared_ptr<StyleTTS2ModelStore> store_;
};

}  // namespace kestrune::tts
