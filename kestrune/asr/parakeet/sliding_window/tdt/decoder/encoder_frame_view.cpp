#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/encoder_frame_view.hpp"

#include <cblas.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::asr {

EncoderFrameView::EncoderFrameView(const platform::ml::MultiArray& encoderOutput, std::int64_t validLength,
                                   std::int64_t expectedHiddenSize)
    : hiddenSize(expectedHiddenSize), array(encoderOutput) {
    const auto& shape = encoderOutput.shape();
    if (shape.size() != 3)
        throw ASRError::processingFailed("Invalid encoder output shape: " + platform::ml::shapeText(shape));
    if (shape[0] != 1) throw ASRError::processingFailed("Unsupported batch dimension: " + std::to_string(shape[0]));
    if (shape[1] == expectedHiddenSize) {
        hiddenAxis = 1;
        timeAxis = 2;
    } else if (shape[2] == expectedHiddenSize) {
        hiddenAxis = 2;
        timeAxis = 1;
    } else {
        throw ASRError::processingFailed("Encoder hidden size mismatch: " + platform::ml::shapeText(shape) +
                                         ", expected " + std::to_string(expectedHiddenSize));
    }
    const auto& strides = encoderOutput.strides();
    timeStride = strides[static_cast<std::size_t>(timeAxis)];
    hiddenStride = strides[static_cast<std::size_t>(hiddenAxis)];
    const std::int64_t timeLength = shape[static_cast<std::size_t>(timeAxis)];
    timeBaseOffset = timeStride < 0 ? (timeLength - 1) * timeStride : 0;
    count = std::min(timeLength, validLength);
    if (count < 1) throw ASRError::processingFailed("Encoder output has no frames");
    if (encoderOutput.dataType() != platform::ml::MultiArrayDataType::Float32)
        throw ASRError::processingFailed("Unsupported encoder output type: " +
                                         platform::ml::dataTypeName(encoderOutput.dataType()));
    basePointer = encoderOutput.data<float>();
}

void EncoderFrameView::copyFrame(std::int64_t index, float* destination, std::int64_t destinationStride) const {
    if (index < 0 || index >= count)
        throw ASRError::processingFailed("Encoder frame index out of range: " + std::to_string(index));
    const float* source = basePointer + (index * timeStride + timeBaseOffset);
    if (hiddenStride == 0) throw ASRError::processingFailed("Invalid hidden stride: 0");
    if (!std::in_range<std::int32_t>(hiddenSize)) throw ASRError::processingFailed("Hidden size exceeds supported range");
    if (!std::in_range<std::int32_t>(hiddenStride)) throw ASRError::processingFailed("Hidden stride exceeds supported range");
    if (!std::in_range<std::int32_t>(destinationStride)) throw ASRError::processingFailed("Destination stride exceeds supported range");
    if (hiddenStride == 1 && destinationStride == 1) {
        if (source != destination) std::memmove(destination, source, static_cast<std::size_t>(hiddenSize) * sizeof(float));
        return;
    }
    // A negative stride makes BLAS walk from the far end, so its pointer must be the lowest address.
    const float* blasSource = hiddenStride < 0 ? source + (hiddenSize - 1) * hiddenStride : source;
    float* blasDestination = destinationStride < 0 ? destination + (hiddenSize - 1) * destinationStride : destination;
    cblas_scopy(static_cast<int>(hiddenSize), blasSource, static_cast<int>(hiddenStride), blasDestination,
                static_cast<int>(destinationStride));
}

}  // namespace kestrune::asr
