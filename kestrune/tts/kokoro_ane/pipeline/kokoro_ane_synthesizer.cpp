#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesizer.hpp"

#include <chrono>
#include <cmath>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_arrays.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using Arrays = KokoroAneArrays;
using Inputs = std::map<std::string, MultiArray>;
using Outputs = std::shared_ptr<platform::ml::FeatureProvider>;

void checkCancellation(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancellationError();
}

// Runs one stage; the slot gets the prediction's milliseconds, and only on success.
Outputs predict(KokoroAneStage stage, const platform::ml::Model& model, const Inputs& inputs, double& timing) {
    platform::ml::DictionaryFeatureProvider provider;
    for (const auto& [name, array] : inputs) provider.set(name, array);
    const auto start = std::chrono::steady_clock::now();
    Outputs outputs;
    try {
        outputs = model.prediction(provider);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        throw KokoroAneError::predictionFailed(std::string(stage.rawValue()), error);
    }
    timing = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return outputs;
}

MultiArray outputArray(const platform::ml::FeatureProvider& outputs, const std::string& key, KokoroAneStage stage) {
    const auto value = outputs.featureValue(key);
    const MultiArray* array = value ? value->multiArrayValue() : nullptr;
    if (array == nullptr || !array->valid()) {
        throw KokoroAneError::unexpectedOutputShape(std::string(stage.rawValue()), "MultiArray for '" + key + "'",
                                                    "nil");
    }
    return *array;
}

// Model outputs are copied into fresh arrays, never handed on to the next stage.
MultiArray rebuild16(const platform::ml::FeatureProvider& outputs, const std::string& key, KokoroAneStage stage) {
    const MultiArray array = outputArray(outputs, key, stage);
    return Arrays::float16Array(array.shape(), array);
}

MultiArray rebuild32(const platform::ml::FeatureProvider& outputs, const std::string& key, KokoroAneStage stage) {
    const MultiArray array = outputArray(outputs, key, stage);
    return Arrays::float32Array(array.shape(), array);
}

}  // namespace

std::vector<std::int32_t> KokoroAneSynthesizer::predictedDurations(const std::vector<float>& durations) {
    for (float value : durations) {
        if (!std::isfinite(value)) throw KokoroAneError::nonFiniteModelOutput("postAlbert", "duration");
    }
    std::vector<std::int32_t> frames;
    frames.reserve(durations.size());
    for (float value : durations) {
        const double rounded = std::round(double(value));  // halves away from zero
        if (rounded <= 1) {
            frames.push_back(1);
        } else if (rounded > KokoroAneConstants::maxAcousticFrames) {
            frames.push_back(KokoroAneConstants::maxAcousticFrames);
        } else {
            frames.push_back(static_cast<std::int32_t>(rounded));
        }
    }
    return frames;
}

KokoroAneSynthesisResult KokoroAneSynthesizer::synthesize(const std::vector<std::int32_t>& inputIds,
                                                          const std::vector<float>& styleS,
                                                          const std::vector<float>& styleTimbre, float speed,
                                                          const KokoroAneStageModels& store, std::stop_token stop) {
    if (styleS.size() != 128) {
        throw KokoroAneError::invalidVoicePack("style_s must be length 128, got " + std::to_string(styleS.size()));
    }
    if (styleTimbre.size() != 128) {
        throw KokoroAneError::invalidVoicePack("style_timbre must be length 128, got " +
                                               std::to_string(styleTimbre.size()));
    }
    checkCancellation(stop);
    KokoroAneStageTimings timings;

    const std::int64_t n = static_cast<std::int64_t>(inputIds.size());
    const MultiArray ids = Arrays::int32Array({1, n}, inputIds);
    const MultiArray mask = Arrays::int32Array({1, n}, std::vector<std::int32_t>(inputIds.size(), 1));
    const MultiArray style = Arrays::float16Array({1, 128}, styleS);
    const MultiArray timbre32 = Arrays::float32Array({1, 128}, styleTimbre);
    const MultiArray timbre16 = Arrays::float16Array({1, 128}, styleTimbre);
    const MultiArray speedArray = Arrays::float16Array({1}, std::vector<float>{speed});

    const auto albert = predict(KokoroAneStage::albert, *store.model(KokoroAneStage::albert),
                                {{"input_ids", ids}, {"attention_mask", mask}}, timings.albert);
    const MultiArray bertDur = rebuild16(*albert, "bert_dur", KokoroAneStage::albert);
    checkCancellation(stop);

    const auto postAlbert = predict(KokoroAneStage::postAlbert, *store.model(KokoroAneStage::postAlbert),
                                    {{"bert_dur", bertDur},
                                     {"input_ids", ids},
                                     {"style_s", style},
                                     {"speed", speedArray},
                                     {"attention_mask", mask}},
                                    timings.postAlbert);
    const std::vector<std::int32_t> durations =
        predictedDurations(Arrays::readFloats(outputArray(*postAlbert, "duration", KokoroAneStage::postAlbert)));
    std::int64_t frames = 0;
    for (std::int32_t duration : durations) frames += duration;
    if (frames > KokoroAneConstants::maxAcousticFrames) {
        throw KokoroAneError::acousticFramesExceedCap(frames, KokoroAneConstants::maxAcousticFrames);
    }
    const MultiArray predDur = Arrays::int32Array({1, static_cast<std::int64_t>(durations.size())}, durations);
    const MultiArray d = rebuild16(*postAlbert, "d", KokoroAneStage::postAlbert);
    const MultiArray tEn = rebuild16(*postAlbert, "t_en", KokoroAneStage::postAlbert);
    checkCancellation(stop);

    const auto alignment = predict(KokoroAneStage::alignment, *store.model(KokoroAneStage::alignment),
                                   {{"pred_dur", predDur}, {"d", d}, {"t_en", tEn}}, timings.alignment);
    const MultiArray en = rebuild16(*alignment, "en", KokoroAneStage::alignment);
    const MultiArray asr = rebuild16(*alignment, "asr", KokoroAneStage::alignment);
    checkCancellation(stop);

    const auto prosody = predict(KokoroAneStage::prosody, *store.model(KokoroAneStage::prosody),
                                 {{"en", en}, {"style_s", style}}, timings.prosody);
    const MultiArray f0 = outputArray(*prosody, "F0", KokoroAneStage::prosody);
    const MultiArray noiseOutput = outputArray(*prosody, "N", KokoroAneStage::prosody);
    checkCancellation(stop);
    const MultiArray f0Curve32 = Arrays::float32Array(f0.shape(), f0);

    const auto noise = predict(KokoroAneStage::noise, *store.model(KokoroAneStage::noise),
                               {{"F0_curve", f0Curve32}, {"style_timbre", timbre32}}, timings.noise);
    checkCancellation(stop);
    const MultiArray f0Curve16 = Arrays::float16Array(f0.shape(), f0);
    const MultiArray nPred = Arrays::float16Array(noiseOutput.shape(), noiseOutput);
    const MultiArray source0 = rebuild16(*noise, "x_source_0", KokoroAneStage::noise);
    const MultiArray source1 = rebuild16(*noise, "x_source_1", KokoroAneStage::noise);

    const auto vocoder = predict(KokoroAneStage::vocoder, *store.model(KokoroAneStage::vocoder),
                                 {{"asr", asr},
                                  {"F0_curve", f0Curve16},
                                  {"N_pred", nPred},
                                  {"x_source_0", source0},
                                  {"x_source_1", source1},
                                  {"style_timbre", timbre16}},
                                 timings.vocoder);
    checkCancellation(stop);
    const MultiArray xPre = rebuild32(*vocoder, "x_pre", KokoroAneStage::vocoder);

    const auto tail =
        predict(KokoroAneStage::tail, *store.model(KokoroAneStage::tail), {{"x_pre", xPre}}, timings.tail);

    KokoroAneSynthesisResult result;
    result.samples = Arrays::readFloats(outputArray(*tail, "audio", KokoroAneStage::tail));
    if (!platform::ml::allFinite(result.samples)) throw KokoroAneError::nonFiniteModelOutput("tail", "audio");
    result.sampleRate = KokoroAneConstants::sampleRate;
    result.encoderTokens = static_cast<int>(n);
    result.acousticFrames = static_cast<int>(frames);
    result.timings = timings;
    result.inputIds = inputIds;
    result.predictedDurations = durations;
    result.phonemes = "";
    return result;
}

}  // namespace kestrune::tts
