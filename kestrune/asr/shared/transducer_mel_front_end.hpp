// The log-mel front end shared by the streaming transducer recognizers (Parakeet Unified, the
// end-of-utterance model and Nemotron): 16 kHz, 512-point transform, hop 160, a symmetric Hann
// window of 400, Slaney mel bands from 0 to 8 kHz, pre-emphasis 0.97 and the additive log floor
// 2^-24. Built once at model load; one front end serves one computation at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kestrune/shared/audio_mel_spectrogram.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

inline constexpr std::int64_t transducerMelHopLength = 160;
// The frequency bins of the 512-point transform: no more mel bands than these can each take one.
inline constexpr std::int64_t transducerMelBins = 512 / 2 + 1;

std::shared_ptr<AudioMelSpectrogram> makeTransducerMelFrontEnd(std::int64_t nMels);

// Frame-major values (frame t, band m at t x nMels + m) as a new Float32 [1, nMels, frames] array
// laid out band-major, as the encoders take them.
platform::ml::MultiArray bandMajorMel(const std::vector<float>& frameMajor, std::int64_t nMels, std::int64_t frames);

}  // namespace kestrune::asr
