// A read-only strided view of the encoder output, in either [1, H, T] or [1, T, H] layout, that
// copies one frame at a time into the joint network's encoder step without element accessors.
//
//   EncoderFrameView frames(encoderOutput, validLength, 1024);
//   frames.copyFrame(t, encoderStep.data<float>(), encoderStep.strides()[1]);
#pragma once

#include <cstdint>

#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

struct EncoderFrameView {
    std::int64_t hiddenSize = 0;
    std::int64_t count = 0;  // usable frames
    platform::ml::MultiArray array;
    std::int64_t timeAxis = 2;
    std::int64_t hiddenAxis = 1;
    std::int64_t timeStride = 0;
    std::int64_t hiddenStride = 0;
    std::int64_t timeBaseOffset = 0;
    const float* basePointer = nullptr;

    // ASRError.processingFailed for a shape, batch, hidden size or element type it cannot read,
    // and when no frame is valid.
    EncoderFrameView(const platform::ml::MultiArray& encoderOutput, std::int64_t validLength,
                     std::int64_t expectedHiddenSize);

    void copyFrame(std::int64_t index, float* destination, std::int64_t destinationStride) const;
};

}  // namespace kestrune::asr
