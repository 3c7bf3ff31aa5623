#include "kestrune/diarizer/offline/extraction/offline_embedding_extractor.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/utils/profiling_line.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using platform::ml::FeatureType;
using platform::ml::FeatureValue;
using platform::ml::MultiArrayConstraint;
using platform::ml::MultiArrayDataType;

const AppLogger& embeddingProfilingLogger() {
    static const AppLogger value("OfflineEmbedding");
    return value;
}

std::string shapeText(const std::vector<std::int64_t>& shape) {
    std::string text;
    for (std::size_t i = 0; i < shape.size(); ++i) text += (i ? "\u00d7" : "") + std::to_string(shape[i]);
    return text;
}

// Fallback entry i, or its last entry when it is shorter, or 1 when it is empty; at least 1.
std::int64_t fallbackEntry(const std::vector<std::int64_t>& fallback, std::size_t i) {
    const std::int64_t value = fallback.empty() ? 1 : i < fallback.size() ? fallback[i] : fallback.back();
    return std::max<std::int64_t>(value, 1);
}

std::vector<std::int64_t> raised(std::vector<std::int64_t> shape) {
    for (auto& dimension : shape) dimension = std::max<std::int64_t>(dimension, 1);
    return shape;
}

// The window's sample count; settings outside the validated domain give 0.
std::int64_t windowSamples(const OfflineDiarizerConfig& config) { return config.samplesPerWindow(); }

// Copies n floats to the start of a Float32 array's storage, the rest staying zero.
OfflineEmbeddingExtractor::MultiArray zeroPadded(ANEMemoryOptimizer& optimizer, const std::vector<std::int64_t>& shape,
                                                 const float* values, std::int64_t available, std::int64_t limit) {
    auto array = optimizer.createAlignedArray(shape, MultiArrayDataType::Float32);
    const std::int64_t n = std::min({available, limit, array.count()});
    if (n > 0) {
        if (array.isContiguous() || shape.size() < 2 || n <= shape.back()) {
            std::memcpy(array.data<float>(), values, static_cast<std::size_t>(n) * sizeof(float));
        } else {
            for (std::int64_t i = 0; i < n; ++i) array.setValue(i, values[i]);
        }
    }
    return array;
}

}  // namespace

OfflineEmbeddingExtractor::OfflineEmbeddingExtractor(std::shared_ptr<platform::ml::Model> fbankModel,
                                                     std::shared_ptr<platform::ml::Model> embeddingModel,
                                                     PLDATransform pldaTransform, OfflineDiarizerConfig config)
    : fbankModel_(std::move(fbankModel)),
      embeddingModel_(std::move(embeddingModel)),
      pldaTransform_(std::move(pldaTransform)),
      config_(std::move(config)),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {
    const auto refuse = [this](const char* message) {
        logger_.error(message);
        return OfflineDiarizationError::processingFailed(message);
    };
    static const platform::ml::ModelDescription none;
    const auto& fbank = fbankModel_ ? fbankModel_->modelDescription() : none;
    const auto* audio = fbank.input("audio");
    if (!audio || !audio->multiArrayConstraint) {
        throw refuse("FBANK model is missing `audio` multiarray input; required for offline pipeline");
    }
    fbankInputName_ = "audio";
    const std::int64_t window = windowSamples(config_);
    const auto* audioConstraint = &*audio->multiArrayConstraint;
    audioSampleCount_ = std::max<std::int64_t>(1, std::min(resolveElementCount(audioConstraint, window), window));
    Shape audioFallback(static_cast<std::size_t>(std::max<std::int64_t>(dimensionHint(audioConstraint), 3)), 1);
    audioFallback.back() = audioSampleCount_;
    fbankInputShape_ = sanitizedShape(audioConstraint, audioFallback);

    const auto* features = fbank.output("fbank_features");
    if (!features || features->type != FeatureType::MultiArray) throw refuse("FBANK model missing `fbank_features` multiarray output");
    fbankOutputName_ = "fbank_features";

    const auto& embedding = embeddingModel_ ? embeddingModel_->modelDescription() : none;
    const auto* featureInput = embedding.input("fbank_features");
    if (!featureInput || featureInput->type != FeatureType::MultiArray) {
        throw refuse("Embedding model missing `fbank_features` multiarray input");
    }
    fbankFeatureName_ = "fbank_features";
    const auto* weights = embedding.input("weights");
    if (!weights || !weights->multiArrayConstraint) throw refuse("Embedding model missing `weights` multiarray input");
    weightInputName_ = "weights";
    const auto* weightConstraint = &*weights->multiArrayConstraint;
    weightFrameCount_ = std::max<std::int64_t>(1, resolveElementCount(weightConstraint, defaultWeightFrames));
    Shape weightFallback(static_cast<std::size_t>(std::max<std::int64_t>(dimensionHint(weightConstraint), 2)), 1);
    weightFallback.back() = weightFrameCount_;
    weightInputShape_ = sanitizedShape(weightConstraint, weightFallback);

    modelBatchLimit_ = std::min<std::int64_t>(std::max<std::int64_t>(config_.embedding.batchSize, 1), 32);
    if (!embedding.output("embedding")) throw refuse("Embedding model missing `embedding` multiarray output");
    embeddingOutputName_ = "embedding";

    logger_.debug("Offline embedding configured with FBANK input " + fbankInputName_ + "[" + shapeText(fbankInputShape_) +
                  "] \u2192 " + fbankOutputName_ + "; embedding consumes " + fbankFeatureName_ + " + " +
                  weightInputName_ + "[" + shapeText(weightInputShape_) + "] (frames=" +
                  std::to_string(weightFrameCount_) + "), maxBatch=" + std::to_string(modelBatchLimit_) +
                  ", output=" + embeddingOutputName_);
}

std::int64_t OfflineEmbeddingExtractor::resolveElementCount(const MultiArrayConstraint* constraint, std::int64_t fallback) {
    if (!constraint || constraint->shape.empty()) return fallback;
    const auto& shape = constraint->shape;
    if (shape.back() >= 1) return shape.back();
    if (shape.size() >= 2 && shape[shape.size() - 2] >= 1) return shape[shape.size() - 2];
    return fallback;
}

std::int64_t OfflineEmbeddingExtractor::dimensionHint(const MultiArrayConstraint* constraint) {
    if (!constraint) return 0;
    if (!constraint->enumeratedShapes.empty() && !constraint->enumeratedShapes.front().empty()) {
        return static_cast<std::int64_t>(constraint->enumeratedShapes.front().size());
    }
    if (!constraint->shape.empty()) return static_cast<std::int64_t>(constraint->shape.size());
    return static_cast<std::int64_t>(constraint->shapeRange.size());
}

OfflineEmbeddingExtractor::Shape OfflineEmbeddingExtractor::sanitizedShape(const MultiArrayConstraint* constraint,
                                                                           const Shape& fallback) {
    if (constraint) {
        if (!constraint->enumeratedShapes.empty() && !constraint->enumeratedShapes.front().empty()) {
            return sanitizedShape(constraint->enumeratedShapes.front(), fallback);
        }
        if (!constraint->shape.empty()) return sanitizedShape(constraint->shape, fallback);
        if (!constraint->shapeRange.empty()) {
            Shape shape;
            for (std::size_t i = 0; i < constraint->shapeRange.size(); ++i) {
                const std::int64_t lower = constraint->shapeRange[i].first;
                shape.push_back(lower >= 1 ? lower : fallbackEntry(fallback, i));
            }
            return raised(std::move(shape));
        }
    }
    return raised(fallback);
}

OfflineEmbeddingExtractor::Shape OfflineEmbeddingExtractor::sanitizedShape(const Shape& shape, const Shape& fallback) {
    if (shape.empty()) return raised(fallback);
    Shape result;
    for (std::size_t i = 0; i < shape.size(); ++i) result.push_back(shape[i] >= 1 ? shape[i] : fallbackEntry(fallback, i));
    return result;
}

OfflineEmbeddingExtractor::MultiArray OfflineEmbeddingExtractor::prepareFbankInput(const float* chunkPointer,
                                                                                   std::int64_t length) const {
    return zeroPadded(*memoryOptimizer_, fbankInputShape_, chunkPointer, length, audioSampleCount_);
}

std::vector<OfflineEmbeddingExtractor::MultiArray> OfflineEmbeddingExtractor::runFbankBatch(
    const std::vector<MultiArray>& audioArrays) const {
    if (audioArrays.empty()) return {};
    std::vector<ZeroCopyDiarizerFeatureProvider> providers;
    providers.reserve(audioArrays.size());
    for (const auto& array : audioArrays) providers.emplace_back(ZeroCopyDiarizerFeatureProvider::Features{{fbankInputName_, FeatureValue(array)}});
    std::vector<const platform::ml::FeatureProvider*> inputs;
    for (const auto& provider : providers) inputs.push_back(&provider);
    const auto results = fbankModel_->predictions(inputs);
    if (results.size() != audioArrays.size()) {
        throw OfflineDiarizationError::processingFailed("FBANK batch produced " + std::to_string(results.size()) +
                                                        " outputs for " + std::to_string(audioArrays.size()) + " inputs");
    }
    std::vector<MultiArray> outputs;
    outputs.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto value = results[i] ? results[i]->featureValue(fbankOutputName_) : std::nullopt;
        if (!value || !value->multiArrayValue()) {
            throw OfflineDiarizationError::processingFailed("FBANK model missing " + fbankOutputName_ +
                                                            " output at batch index " + std::to_string(i));
        }
        outputs.push_back(*value->multiArrayValue());
    }
    return outputs;
}

OfflineEmbeddingExtractor::MultiArray OfflineEmbeddingExtractor::runFbankModel(const MultiArray& audioArray) const {
    return runFbankBatch({audioArray}).front();
}

OfflineEmbeddingExtractor::MultiArray OfflineEmbeddingExtractor::prepareWeightsInput(const std::vector<float>& weights) const {
    return zeroPadded(*memoryOptimizer_, weightInputShape_, weights.data(), static_cast<std::int64_t>(weights.size()),
                      weightFrameCount_);
}

std::vector<float> OfflineEmbeddingExtractor::runEmbeddingModel(const MultiArray& fbankFeatures,
                                                                const MultiArray& weightsArray) const {
    const ZeroCopyDiarizerFeatureProvider input(
        {{fbankFeatureName_, FeatureValue(fbankFeatures)}, {weightInputName_, FeatureValue(weightsArray)}});
    const auto output = embeddingModel_->prediction(input);
    const auto value = output->featureValue(embeddingOutputName_);
    if (!value || !value->multiArrayValue()) {
        throw OfflineDiarizationError::processingFailed("Embedding model missing " + embeddingOutputName_ + " output");
    }
    return value->multiArrayValue()->toFloats();
}

std::vector<float> OfflineEmbeddingExtractor::embedSpan(const AudioSampleSource& audioSource, double startSeconds,
                                                        double endSeconds) const {
    const auto rate = static_cast<double>(config_.segmentation.sampleRate);
    const double first = std::round(startSeconds * rate);
    const double last = std::round(endSeconds * rate);
    const std::int64_t window = windowSamples(config_);
    const auto emptySpan = [&] {
        return OfflineDiarizationError::processingFailed("embedSpan: empty span [" + platform::numberDescription(startSeconds) +
                                                         "s, " + platform::numberDescription(endSeconds) + "s)");
    };
    // Positions that are not finite or do not fit 64 bits are outside the operation's domain.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(first) || !std::isfinite(last) || std::abs(first) > limit || std::abs(last) > limit) throw emptySpan();
    const std::int64_t start = std::max<std::int64_t>(static_cast<std::int64_t>(first), 0);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(last), audioSource.sampleCount());
    const std::int64_t length = std::min(window, end - start);
    if (length < 1) throw emptySpan();

    std::vector<float> buffer(static_cast<std::size_t>(window), 0.0f);
    audioSource.copySamples(buffer.data(), start, length);
    const auto features = runFbankModel(prepareFbankInput(buffer.data(), length));
    const auto frames = static_cast<double>(weightFrameCount_);
    const auto active = static_cast<std::int64_t>(
        std::max(1.0, std::min(frames, std::round(static_cast<double>(length) / static_cast<double>(window) * frames))));
    std::vector<float> weights(static_cast<std::size_t>(weightFrameCount_), 0.0f);
    std::fill_n(weights.begin(), active, 1.0f);
    return runEmbeddingModel(features, prepareWeightsInput(weights));
}

void OfflineEmbeddingExtractor::performEmbeddingWarmup() const {
    const auto audio = memoryOptimizer_->createAlignedArray(fbankInputShape_, MultiArrayDataType::Float32);
    const auto features = runFbankModel(audio);
    runEmbeddingModel(features, prepareWeightsInput(std::vector<float>(static_cast<std::size_t>(weightFrameCount_), 0.0f)));
}

void OfflineEmbeddingExtractor::emitProfileLog(std::string_view message) { writeProfilingLine(message, embeddingProfilingLogger()); }

}  // namespace kestrune::diarizer
