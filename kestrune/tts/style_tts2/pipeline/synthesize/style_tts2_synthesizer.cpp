#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_synthesizer.hpp"

#include <algorithm>

#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/style_tts2/pipeline/sampler/style_tts2_noise_source.hpp"
#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_glue_ops.hpp"
#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_multi_array.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::tts {

using platform::ml::MultiArray;
using platform::ml::shapeText;
namespace Glue = StyleTTS2GlueOps;
namespace Arrays = StyleTTS2MultiArray;

namespace {

constexpr int styleDim = StyleTTS2Constants::styleDim;
constexpr int halfStyle = StyleTTS2Constants::refSplit;
constexpr std::int64_t decoderChannels = 512;

std::string bracketed(const std::string& prefix, std::int64_t last) {
    return prefix + std::to_string(last) + "]";
}

// The values of an output that must hold a whole number (at least 1) of `length`-long rows.
std::vector<float> rowsOf(const MultiArray& array, std::int64_t length, const std::string& stage,
                          const std::string& expected) {
    const std::int64_t count = array.count();
    if (count == 0 || count % length != 0) throw StyleTTS2Error::invalidTensorShape(stage, expected, shapeText(array.shape()));
    return Arrays::extractFloats(array);
}

// A 256-value style vector.
std::vector<float> styleOf(const MultiArray& array, const std::string& stage) {
    if (array.count() != styleDim)
        throw StyleTTS2Error::invalidTensorShape(stage, bracketed("[1, ", styleDim), shapeText(array.shape()));
    return Arrays::extractFloats(array);
}

}  // namespace

StyleTTS2Synthesizer::StyleTTS2Synthesizer(std::shared_ptr<StyleTTS2ModelStore> store) : store_(std::move(store)) {}

int StyleTTS2Synthesizer::paddedLength(int tokenCount) {
    if (tokenCount <= StyleTTS2Constants::defaultBertTokens) return StyleTTS2Constants::defaultBertTokens;
    const int bucket = StyleTTS2ModelStore::resolveBucket(tokenCount);
    if (bucket < tokenCount) throw StyleTTS2Error::textTooLong(tokenCount, bucket);
    return bucket;
}

std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>> StyleTTS2Synthesizer::bertInputs(
    const std::vector<std::int32_t>& tokenIds, int paddedT) {
    std::vector<std::int32_t> ids(static_cast<std::size_t>(paddedT), 0), mask(static_cast<std::size_t>(paddedT), 0);
    std::copy(tokenIds.begin(), tokenIds.end(), ids.begin());
    std::fill_n(mask.begin(), tokenIds.size(), 1);
    return {std::move(ids), std::move(mask)};
}

std::vector<std::string> StyleTTS2Synthesizer::orderedOutputs(const platform::ml::Model& model) {
    std::vector<std::string> names;
    for (const auto& output : model.modelDescription().outputs) names.push_back(output.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<platform::ml::FeatureProvider> StyleTTS2Synthesizer::predict(
    const platform::ml::Model& model, const platform::ml::FeatureProvider& provider, const std::string& stage) {
    try {
        return model.prediction(provider);
    } catch (const std::exception& error) {
        throw StyleTTS2Error::inferenceFailed(stage, error.what());
    }
}

MultiArray StyleTTS2Synthesizer::firstOutput(const platform::ml::Model& model,
                                             const platform::ml::FeatureProvider& output, const std::string& stage) {
    const auto names = orderedOutputs(model);
    const auto value = names.empty() ? std::nullopt : output.featureValue(names.front());
    if (!value || !value->multiArrayValue()) throw StyleTTS2Error::inferenceFailed(stage, "no output value");
    return *value->multiArrayValue();
}

std::vector<MultiArray> StyleTTS2Synthesizer::outputs(const platform::ml::Model& model,
                                                      const platform::ml::FeatureProvider& output, std::size_t count,
                                                      const std::string& stage) {
    const auto names = orderedOutputs(model);
    if (names.size() != count)
        throw StyleTTS2Error::inferenceFailed(
            stage, "expected " + std::to_string(count) + " outputs, got " + std::to_string(names.size()));
    std::vector<MultiArray> arrays;
    for (const auto& name : names) {
        const auto value = output.featureValue(name);
        if (!value || !value->multiArrayValue()) throw StyleTTS2Error::inferenceFailed(stage, "missing output value(s)");
        arrays.push_back(*value->multiArrayValue());
    }
    return arrays;
}

std::vector<float> StyleTTS2Synthesizer::runTextEncoder(const std::vector<std::int32_t>& tokenIds, int realN) const {
    const auto model = store_->textEncoder();
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("tokens", Arrays::makeInt32(tokenIds, {1, realN}));
    inputs.set("input_lengths", Arrays::makeInt32({realN}, {1}));
    inputs.set("text_mask", Arrays::makeFloat32(std::vector<float>(static_cast<std::size_t>(realN), 0.0f), {1, realN}));
    return rowsOf(firstOutput(*model, *predict(*model, inputs, "text_encoder"), "text_encoder"), realN, "text_encoder",
                  bracketed("[1, C, ", realN));
}

StyleTTS2Synthesizer::Bert StyleTTS2Synthesizer::runBert(const std::vector<std::int32_t>& tokenIds, int realN,
                                                         int paddedT) const {
    const auto model = store_->bert(realN);
    const auto [ids, mask] = bertInputs(tokenIds, paddedT);
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("tokens", Arrays::makeInt32(ids, {1, paddedT}));
    inputs.set("attention_mask", Arrays::makeInt32(mask, {1, paddedT}));
    const auto arrays = outputs(*model, *predict(*model, inputs, "bert"), 2, "bert");
    std::vector<float> bertDur = rowsOf(arrays[0], paddedT, "bert", bracketed("[1, ", paddedT) + ", C]");
    const auto& shape = arrays[1].shape();
    if (shape.size() != 3 || shape[2] != paddedT)
        throw StyleTTS2Error::invalidTensorShape("bert.d_en", bracketed("[1, C, ", paddedT), shapeText(shape));
    const std::vector<float> full = Arrays::extractFloats(arrays[1]);
    const std::size_t channels = full.size() / static_cast<std::size_t>(paddedT);
    std::vector<float> dEn(channels * static_cast<std::size_t>(realN));
    for (std::size_t c = 0; c < channels; ++c)
        std::copy_n(full.begin() + static_cast<std::ptrdiff_t>(c * paddedT), realN,
                    dEn.begin() + static_cast<std::ptrdiff_t>(c * realN));
    return {std::move(bertDur), std::move(dEn)};
}

std::vector<float> StyleTTS2Synthesizer::runRefEncoder(const std::vector<float>& mel, std::int64_t frames) const {
    const auto model = store_->refEncoder();
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("mel", Arrays::makeFloat32(mel, {1, 1, StyleTTS2Constants::melNMels, frames}));
    return styleOf(firstOutput(*model, *predict(*model, inputs, "ref_encoder"), "ref_encoder"), "ref_encoder");
}

std::vector<float> StyleTTS2Synthesizer::runFusedSampler(const std::vector<float>& bertDur,
                                                         std::int64_t bertDurChannels, int paddedT,
                                                         const std::vector<float>& refS, std::uint64_t noiseSeed,
                                                         int tokenCount) const {
    const auto model = store_->sampler(tokenCount);
    // One stream: the first 256 draws start the sampling, the next 1024 feed its four later steps.
    StyleTTS2NoiseSource noise(noiseSeed);
    const std::vector<float> noiseInit = noise.nextGaussianArray(styleDim);
    const std::vector<float> noisesAux = noise.nextGaussianArray(4 * styleDim);
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("noise_init", Arrays::makeFloat32(noiseInit, {1, 1, styleDim}));
    inputs.set("noises_aux", Arrays::makeFloat32(noisesAux, {4, 1, 1, styleDim}));
    inputs.set("embedding", Arrays::makeFloat32(bertDur, {1, paddedT, bertDurChannels}));
    inputs.set("features", Arrays::makeFloat32(refS, {1, styleDim}));
    const std::string stage = "fused_diffusion_sampler";
    return styleOf(firstOutput(*model, *predict(*model, inputs, stage), stage), stage);
}

StyleTTS2Synthesizer::Durations StyleTTS2Synthesizer::runDurationPredictor(const std::vector<float>& dEn,
                                                                           std::int64_t dEnChannels, int realN,
                                                                           const std::vector<float>& s) const {
    const auto model = store_->durationPredictor();
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("d_en", Arrays::makeFloat32(dEn, {1, dEnChannels, realN}));
    inputs.set("s", Arrays::makeFloat32(s, {1, halfStyle}));
    inputs.set("text_mask", Arrays::makeFloat32(std::vector<float>(static_cast<std::size_t>(realN), 0.0f), {1, realN}));
    auto arrays = outputs(*model, *predict(*model, inputs, "duration_predictor"), 2, "duration_predictor");
    return {rowsOf(arrays[0], realN, "duration_predictor", bracketed("[1, ", realN) + ", C]"), std::move(arrays[1])};
}

StyleTTS2Synthesizer::Prosody StyleTTS2Synthesizer::runFusedF0nHarSource(const std::vector<float>& en,
                                                                         std::int64_t enChannels,
                                                                         std::int64_t totalFrames,
                                                                         const std::vector<float>& s) const {
    const auto model = store_->fusedF0nHarSource();
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("en", Arrays::makeFloat32(en, {1, enChannels, totalFrames}));
    inputs.set("s", Arrays::makeFloat32(s, {1, halfStyle}));
    const auto arrays = outputs(*model, *predict(*model, inputs, "fused_f0n_har_source"), 3, "fused_f0n_har_source");
    return {Arrays::extractFloats(arrays[0]), Arrays::extractFloats(arrays[1]), Arrays::extractFloats(arrays[2])};
}

std::vector<float> StyleTTS2Synthesizer::runDecoderPre(const std::vector<float>& asr, std::int64_t asrChannels,
                                                       std::int64_t totalFrames, const std::vector<float>& f0Pred,
                                                       const std::vector<float>& nPred,
                                                       const std::vector<float>& ref) const {
    const auto model = store_->decoderPre();
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("asr", Arrays::makeFloat32(asr, {1, asrChannels, totalFrames}));
    inputs.set("f0_pred", Arrays::makeFloat32(f0Pred, {1, static_cast<std::int64_t>(f0Pred.size())}));
    inputs.set("n_pred", Arrays::makeFloat32(nPred, {1, static_cast<std::int64_t>(nPred.size())}));
    inputs.set("ref", Arrays::makeFloat32(ref, {1, halfStyle}));
    const MultiArray xPre = firstOutput(*model, *predict(*model, inputs, "decoder_pre"), "decoder_pre");
    const std::int64_t frames = 2 * totalFrames;
    if (xPre.count() != decoderChannels * frames)
        throw StyleTTS2Error::invalidTensorShape(
            "decoder_pre", bracketed("[1, " + std::to_string(decoderChannels) + ", ", frames), shapeText(xPre.shape()));
    return Arrays::extractFloats(xPre);
}

std::vector<float> StyleTTS2Synthesizer::runDecoderUpsample(const std::vector<float>& xPre, std::int64_t xPreChannels,
                                                            std::int64_t xPreFrames, const std::vector<float>& ref,
                                                            const std::vector<float>& harSource) const {
    const auto model = store_->decoderUpsample();
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("x_pre", Arrays::makeFloat32(xPre, {1, xPreChannels, xPreFrames}));
    inputs.set("ref", Arrays::makeFloat32(ref, {1, halfStyle}));
    inputs.set("har_source", Arrays::makeFloat32(harSource, {1, 1, static_cast<std::int64_t>(harSource.size())}));
    return Arrays::extractFloats(firstOutput(*model, *predict(*model, inputs, "decoder_upsample"), "decoder_upsample"));
}

std::vector<float> StyleTTS2Synthesizer::synthesize(const std::vector<std::int32_t>& tokenIds,
                                                    const std::vector<float>& referenceMel,
                                                    std::int64_t referenceMelFrames, float alpha, float beta,
                                                    std::uint64_t noiseSeed) const {
    // Every size below is divided by N; an empty list is refused before any stage.
    if (tokenIds.empty()) throw StyleTTS2Error::inferenceFailed("text_encoder", "empty token list");
    for (const auto& fault : {finiteFault("alpha", alpha), finiteFault("beta", beta)})
        if (fault) throw StyleTTS2Error::invalidParameter(*fault);
    if (tokenIds.size() > static_cast<std::size_t>(StyleTTS2Constants::bucketTokenSizes.back()))
        throw StyleTTS2Error::noBucketAvailable(static_cast<int>(std::min<std::size_t>(tokenIds.size(), INT32_MAX)));
    const int n = static_cast<int>(tokenIds.size());
    const int paddedT = paddedLength(n);
    const std::int64_t melBands = StyleTTS2Constants::melNMels;
    if (referenceMelFrames < 1 || static_cast<std::int64_t>(referenceMel.size()) != melBands * referenceMelFrames)
        throw StyleTTS2Error::invalidTensorShape(
            "ref_encoder", "[1, 1, 80, " + std::to_string(referenceMelFrames) + "]",
            "[" + std::to_string(referenceMel.size()) + "]");

    const std::vector<float> tEn = runTextEncoder(tokenIds, n);
    const Bert bert = runBert(tokenIds, n, paddedT);
    const std::vector<float> refS = runRefEncoder(referenceMel, referenceMelFrames);
    const std::int64_t bertChannels = static_cast<std::int64_t>(bert.bertDur.size()) / paddedT;
    const std::vector<float> sPred = runFusedSampler(bert.bertDur, bertChannels, paddedT, refS, noiseSeed, n);
    const auto [ref128, s128] = Glue::blendStyle(sPred, refS, alpha, beta);

    const std::int64_t dEnChannels = static_cast<std::int64_t>(bert.dEn.size()) / n;
    const Durations durations = runDurationPredictor(bert.dEn, dEnChannels, n, s128);
    const std::vector<std::int64_t> frames = Glue::roundDurations(durations.logits);
    // One duration per real token, or the alignment below would not fit the features.
    if (frames.size() != static_cast<std::size_t>(n))
        throw StyleTTS2Error::invalidTensorShape("duration_logits", bracketed("[1, ", n) + ", C]",
                                                 shapeText(durations.logits.shape()));
    const auto [alignment, totalFrames] = Glue::buildAlignmentMatrix(frames);
    logger_.info("StyleTTS2 alignment: " + std::to_string(n) + " tokens \u2192 " + std::to_string(totalFrames) +
                 " frames");

    const std::int64_t prosodyChannels = static_cast<std::int64_t>(durations.d.size()) / n;
    const std::vector<float> dT = Glue::transposeLast2D(durations.d, n, prosodyChannels);
    std::vector<float> en = Glue::matmulAligned(dT, prosodyChannels, n, alignment, totalFrames);
    const std::int64_t textChannels = static_cast<std::int64_t>(tEn.size()) / n;
    std::vector<float> asr = Glue::matmulAligned(tEn, textChannels, n, alignment, totalFrames);
    if constexpr (StyleTTS2Constants::applyHifiganAsrShift) {
        en = Glue::hifiganShift(en, prosodyChannels, totalFrames);
        asr = Glue::hifiganShift(asr, textChannels, totalFrames);
    }

    const Prosody prosody = runFusedF0nHarSource(en, prosodyChannels, totalFrames, s128);
    const std::vector<float> xPre = runDecoderPre(asr, textChannels, totalFrames, prosody.f0, prosody.n, ref128);
    std::vector<float> waveform = runDecoderUpsample(xPre, decoderChannels, 2 * totalFrames, ref128, prosody.har);
    waveform.resize(waveform.size() - std::min<std::size_t>(StyleTTS2Constants::tailTrimSamples, waveform.size()));
    platform::ml::requireFinite(waveform, "waveform", [](const std::string& fault) {
        return StyleTTS2Error::inferenceFailed("decoder_upsample", fault);
    });
    return waveform;
}

}  // namespace kestrune::tts
