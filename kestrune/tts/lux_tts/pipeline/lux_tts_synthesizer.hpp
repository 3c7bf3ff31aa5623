// One LuxTts pass: prompt and text token ids plus the 24 kHz prompt → 48 kHz samples in the
// prompt's voice, through the text encoder, four flow-matching decoder steps and the vocoder of
// the generated frames' bucket. Every input check runs before any model.
//
//   LuxTtsSynthesizer synthesizer(store);
//   auto result = synthesizer.synthesize(promptIds, textIds, prompt24k, 1.0f, 42);
//
// Holds no state of its own: concurrent calls share only the store and its models.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/lux_tts/assets/lux_tts_model_store.hpp"
#include "kestrune/tts/lux_tts/lux_tts_constants.hpp"

namespace kestrune::tts {

class LuxTtsSynthesizer {
public:
    explicit LuxTtsSynthesizer(std::shared_ptr<LuxTtsModelStore> store) : store_(std::move(store)) {}

    // Throws LuxTtsError.
    LuxTtsSynthesisResult synthesize(const std::vector<std::int64_t>& promptTokenIds,
                                     const std::vector<std::int64_t>& textTokenIds, std::vector<float> promptAudio24k,
                                     float speed, std::uint64_t seed) const;

private:
    AppLogger logger_{"LuxTtsSynthesizer"};
    std::shared_ptr<LuxTtsModelStore> store_;
};

}  // namespace kestrune::tts
