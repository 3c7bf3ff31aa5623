#pragma once

#include <functional>
#include <span>

#include "kestrune/diarizer/offline/diarization_result.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_models.hpp"

namespace kestrune::diarizer {

// Splits a recording into speakers, offline, with caller-installed models.
// Created with a configuration and no models.
class OfflineDiarizerManager {
public:
    // (units done, units in total); may be called from the diarizer's own threads.
    using ProgressCallback = std::function<void(int done, int total)>;

    virtual ~OfflineDiarizerManager() = default;

    // Installs the models; process() then uses them. Does not fail.
    virtual void initialize(OfflineDiarizerModels models) = 0;

    // `audio` is 16 kHz mono. Throws OfflineDiarizationError::noSpeechDetected
    // when there is no speech, other errors on failure.
    virtual DiarizationResult process(std::span<const float> audio, ProgressCallback progressCallback = {}) = 0;
};

}  // namespace kestrune::diarizer
