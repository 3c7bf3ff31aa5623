#include "kestrune/asr/shared/transducer_mel_front_end.hpp"

#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {

std::shared_ptr<AudioMelSpectrogram> makeTransducerMelFrontEnd(std::int64_t nMels) {
    return std::make_shared<AudioMelSpectrogram>(ASRConstants::sampleRate, nMels, 512, transducerMelHopLength, 400,
                                                 AudioMelSpectrogram::defaultPreemph, 1, 5.9604645e-08f,
                                                 AudioMelSpectrogram::LogFloorMode::additive, false);
}

platform::ml::MultiArray bandMajorMel(const std::vector<float>& frameMajor, std::int64_t nMels, std::int64_t frames) {
    platform::ml::MultiArray mel({1, nMels, frames}, platform::ml::MultiArrayDataType::Float32);
    float* out = mel.data<float>();
    for (std::int64_t t = 0; t < frames; ++t)
        for (std::int64_t m = 0; m < nMels; ++m) out[m * frames + t] = frameMajor[size_t(t * nMels + m)];
    return mel;
}

}  // namespace kestrune::asr
