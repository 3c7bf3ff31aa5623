#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_model_inference.hpp"

#include <cblas.h>

#include <limits>
#include <utility>

#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/shared/ane_memory_utils.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/finite_values.hpp"
#include "platform/ml/multi_array_data_type_code.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr std::int64_t decoderHidden = 640;

template <typename Element, typename Result>
std::optional<std::vector<Result>> extractArray(const platform::ml::FeatureProvider& provider, const std::string& key,
                                                MultiArrayDataType expected, const char* expectedName) {
    const auto array = outputArray(provider, key);
    if (!array) return std::nullopt;
    if (array->dataType() != expected)
        throw ASRError::processingFailed(std::string("Expected ") + expectedName + " for " + key + ", got " +
                                         std::to_string(platform::ml::dataTypeCode(array->dataType())));
    const Element* data = array->data<Element>();
    return std::vector<Result>(data, data + array->count());
}

}  // namespace

MultiArray TdtModelInference::normalizeDecoderProjection(const MultiArray& projection,
                                                         std::optional<MultiArray> destination) {
    const auto& shape = projection.shape();
    const auto shapeText = platform::ml::shapeText(shape);
    if (shape.size() != 3) throw ASRError::processingFailed("Invalid decoder projection rank: " + shapeText);
    if (shape[0] != 1)
        throw ASRError::processingFailed("Unsupported decoder batch dimension: " + std::to_string(shape[0]));
    if (projection.dataType() != MultiArrayDataType::Float32)
        throw ASRError::processingFailed("Unsupported decoder projection type: " +
                                         platform::ml::dataTypeName(projection.dataType()));
    std::size_t hiddenAxis, timeAxis;
    if (shape[2] == decoderHidden) {
        hiddenAxis = 2;
        timeAxis = 1;
    } else if (shape[1] == decoderHidden) {
        hiddenAxis = 1;
        timeAxis = 2;
    } else {
        throw ASRError::processingFailed("Decoder projection hidden size mismatch: " + shapeText);
    }
    if (shape[timeAxis] != 1) throw ASRError::processingFailed("Decoder projection time axis must be 1: " + shapeText);

    MultiArray target = destination ? *destination
                                    : ANEMemoryUtils::createAlignedArray({1, decoderHidden, 1},
                                                                         MultiArrayDataType::Float32, true);
    if (target.dataType() != MultiArrayDataType::Float32 || target.shape() != std::vector<std::int64_t>{1, decoderHidden, 1}) {
        std::string dimensions;
        for (const auto dimension : target.shape()) dimensions += (dimensions.empty() ? "" : "x") + std::to_string(dimension);
        throw ASRError::processingFailed("Prepared decoder step shape mismatch: " + dimensions);
    }
    const std::int64_t destinationStride = target.strides()[1];
    const std::int64_t sourceStride = projection.strides()[hiddenAxis];
    if (!std::in_range<std::int32_t>(destinationStride)) throw ASRError::processingFailed("Decoder destination stride exceeds supported range");
    if (!std::in_range<std::int32_t>(sourceStride)) throw ASRError::processingFailed("Decoder projection stride exceeds supported range");
    cblas_scopy(static_cast<int>(decoderHidden), projection.data<float>(), static_cast<int>(sourceStride),
                target.data<float>(), static_cast<int>(destinationStride));
    return target;
}

TdtJointDecision TdtModelInference::runJointPrepared(const EncoderFrameView& encoderFrames, std::int64_t timeIndex,
                                                     const platform::ml::Model& model, float* encoderDestination,
                                                     std::int64_t encoderDestinationStride,
                                                     const ReusableJointInputProvider& inputProvider,
                                                     const MultiArray& tokenIdBacking,
                                                     const MultiArray& tokenProbBacking,
                                                     const MultiArray& durationBacking, bool needsTopK) {
    encoderFrames.copyFrame(timeIndex, encoderDestination, encoderDestinationStride);
    predictionOptions.outputBackings = {
        {"token_id", tokenIdBacking}, {"token_prob", tokenProbBacking}, {"duration", durationBacking}};
    const auto output = platform::ml::finitePrediction(model, inputProvider, predictionOptions);

    const auto token = outputArray(*output, "token_id");
    if (!token) throw ASRError::processingFailed("Joint decision output missing token_id");
    const auto probability = outputArray(*output, "token_prob");
    if (!probability) throw ASRError::processingFailed("Joint decision output missing token_prob");
    const auto duration = outputArray(*output, "duration");
    if (!duration) throw ASRError::processingFailed("Joint decision output missing duration");
    if (token->count() != 1 || probability->count() != 1 || duration->count() != 1)
        throw ASRError::processingFailed("Joint decision returned unexpected tensor shapes");

    TdtJointDecision decision;
    decision.token = token->data<std::int32_t>()[0];
    decision.probability = probability->data<float>()[0];
    decision.durationBin = duration->data<std::int32_t>()[0];
    if (needsTopK) {
        auto ids = extractInt32Array(*output, "top_k_ids");
        auto logits = extractFloat32Array(*output, "top_k_logits");
        if (ids.has_value() != logits.has_value())
            throw ASRError::processingFailed(
                "Joint decision top-K outputs must be present as a pair (top_k_ids + top_k_logits)");
        if (ids && ids->size() != logits->size())
            throw ASRError::processingFailed("Joint decision top-K length mismatch: " + std::to_string(ids->size()) +
                                             " vs " + std::to_string(logits->size()));
        decision.topKIds = std::move(ids);
        decision.topKLogits = std::move(logits);
    }
    return decision;
}

std::optional<std::vector<std::int64_t>> TdtModelInference::extractInt32Array(
    const platform::ml::FeatureProvider& provider, const std::string& key) {
    return extractArray<std::int32_t, std::int64_t>(provider, key, MultiArrayDataType::Int32, "Int32");
}

std::optional<std::vector<float>> TdtModelInference::extractFloat32Array(const platform::ml::FeatureProvider& provider,
                                                                         const std::string& key) {
    return extractArray<float, float>(provider, key, MultiArrayDataType::Float32, "Float32");
}

}  // namespace kestrune::asr
