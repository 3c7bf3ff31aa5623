// The log-mel front end of the Nemotron streaming recognizers: one chunk of 16 kHz samples into
// Float32 [1, nMels, frames] laid out band by band, natural-log energies with no normalisation.
// Pre-emphasis restarts with every chunk. The front end's work buffers make one extractor serve
// one caller at a time; a recognizer that computes two chunks at once builds a second one.
//
//   NemotronMelExtractor extractor(128);
//   auto mel = extractor.melSpectrogram(chunk);   // 35,840 samples -> [1, 128, 225]
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "kestrune/shared/audio_mel_spectrogram.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

struct NemotronMelExtractor {
    explicit NemotronMelExtractor(std::int64_t nMels);
    static NemotronMelExtractor make(std::int64_t nMels) { return NemotronMelExtractor(nMels); }

    platform::ml::MultiArray melSpectrogram(std::span<const float> samples) const;

    std::shared_ptr<AudioMelSpectrogram> mel;
    std::int64_t nMels;
    std::int64_t hopLength;  // for callers; the computation does not read it
};

}  // namespace kestrune::asr
