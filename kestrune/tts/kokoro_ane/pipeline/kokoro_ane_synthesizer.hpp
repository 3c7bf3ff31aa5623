// The seven Kokoro stages run in order on one chunk of token ids and one voice's two style
// vectors, giving 24 kHz mono samples. Stateless; runs on the caller's thread and takes each
// stage's model from the store right before the stage runs.
//
//   auto result = KokoroAneSynthesizer::synthesize(vocab.encode(phonemes), styleS, styleTimbre, 1.0f, store);
#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_model_store.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesis_result.hpp"

namespace kestrune::tts {

struct KokoroAneSynthesizer {
    // invalidVoicePack for style vectors not of 128 values (styleS first, before any model is
    // asked for); modelNotLoaded, predictionFailed, unexpectedOutputShape, nonFiniteModelOutput,
    // acousticFramesExceedCap; CancellationError between stages once `stop` is requested.
    static KokoroAneSynthesisResult synthesize(const std::vector<std::int32_t>& inputIds,
                                               const std::vector<float>& styleS, const std::vector<float>& styleTimbre,
                                               float speed, const KokoroAneStageModels& store,
                                               std::stop_token stop = {});

    // Finite values only (all checked first), rounded half away from zero into 1...2000.
    static std::vector<std::int32_t> predictedDurations(const std::vector<float>& durations);
};

}  // namespace kestrune::tts
