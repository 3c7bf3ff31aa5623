#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_mel_extractor.hpp"

#include "kestrune/asr/shared/transducer_mel_front_end.hpp"

namespace kestrune::asr {

NemotronMelExtractor::NemotronMelExtractor(std::int64_t nMels)
    : mel(makeTransducerMelFrontEnd(nMels)), nMels(nMels), hopLength(transducerMelHopLength) {}

platform::ml::MultiArray NemotronMelExtractor::melSpectrogram(std::span<const float> samples) const {
    const auto result = mel->computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
    return bandMajorMel(result.mel, nMels, result.numFrames);
}

}  // namespace kestrune::asr
