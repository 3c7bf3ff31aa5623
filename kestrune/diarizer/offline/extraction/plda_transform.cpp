#include "kestrune/diarizer/offline/extraction/plda_transform.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"

namespace kestrune::diarizer {

namespace {

using platform::ml::FeatureValue;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

std::shared_ptr<platform::ml::FeatureProvider> predict(const platform::ml::Model* model, const MultiArray& input) {
    if (!model) throw OfflineDiarizationError::modelNotLoaded("PldaRho");
    const ZeroCopyDiarizerFeatureProvider features({{"embeddings", FeatureValue(input)}});
    return model->prediction(features);
}

}  // namespace

PLDATransform::PLDATransform(std::shared_ptr<platform::ml::Model> pldaRhoModel, std::vector<double> psi)
    : pldaRhoModel_(std::move(pldaRhoModel)),
      psi_(std::move(psi)),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()),
      logger_("OfflinePLDA") {}

std::vector<std::vector<double>> PLDATransform::transform(const std::vector<std::vector<float>>& embeddings,
                                                          std::stop_token stop) const {
    if (embeddings.empty()) return {};
    for (const auto& embedding : embeddings) {
        if (static_cast<std::int64_t>(embedding.size()) != embeddingDimension) {
            throw OfflineDiarizationError::invalidConfiguration("Expected " + std::to_string(embeddingDimension) +
                                                                "-dim embeddings, got " +
                                                                std::to_string(embedding.size()));
        }
    }
    try {
        performWarmup();
    } catch (const std::exception& error) {
        logger_.debug(std::string("PLDA warmup skipped due to error: ") + error.what());
    }
    std::vector<std::vector<double>> rows;
    rows.reserve(embeddings.size());
    const auto batch = static_cast<std::size_t>(maxBatchSize);
    for (std::size_t first = 0; first < embeddings.size(); first += batch) {
        if (stop.stop_requested()) throw CancellationError();
        auto batchRows = transformBatch(embeddings, first, std::min(batch, embeddings.size() - first));
        for (auto& row : batchRows) rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<double> PLDATransform::transform(const std::vector<float>& embedding, std::stop_token stop) const {
    if (static_cast<std::int64_t>(embedding.size()) != embeddingDimension) {
        throw OfflineDiarizationError::invalidConfiguration("Expected " + std::to_string(embeddingDimension) +
                                                            "-dim embedding, got " + std::to_string(embedding.size()));
    }
    auto rows = transform(std::vector<std::vector<float>>{embedding}, std::move(stop));
    return rows.empty() ? std::vector<double>{} : std::move(rows.front());
}

void PLDATransform::performWarmup() const {
    const auto buffer = memoryOptimizer_->getPooledBuffer(
        "offline_plda_warmup_embedding_" + std::to_string(embeddingDimension), {1, embeddingDimension},
        MultiArrayDataType::Float32);
    buffer.fill(0);
    predict(pldaRhoModel_.get(), buffer);
}

std::vector<std::vector<double>> PLDATransform::transformBatch(const std::vector<std::vector<float>>& embeddings,
                                                               std::size_t first, std::size_t count) const {
    if (count == 0) return {};
    const auto n = static_cast<std::int64_t>(count);
    if (n > maxBatchSize) {
        throw OfflineDiarizationError::invalidBatchSize("PldaRho batch size must be <= " +
                                                        std::to_string(maxBatchSize) + ", got " + std::to_string(n));
    }
    const auto input = memoryOptimizer_->createAlignedArray({n, embeddingDimension}, MultiArrayDataType::Float32);
    float* data = input.data<float>();
    const std::int64_t rowStride = input.strides()[0];
    const std::int64_t columnStride = input.strides()[1];
    for (std::int64_t r = 0; r < n; ++r) {
        const auto& embedding = embeddings[first + static_cast<std::size_t>(r)];
        float* row = data + r * rowStride;
        for (std::int64_t c = 0; c < embeddingDimension; ++c) row[c * columnStride] = embedding[c];
    }

    const auto output = predict(pldaRhoModel_.get(), input);
    const auto rho = output->featureValue("rho");
    const MultiArray* values = rho ? rho->multiArrayValue() : nullptr;
    if (!values) throw OfflineDiarizationError::processingFailed("PldaRho model did not produce rho output");
    if (values->count() < n * rhoDimension) {
        throw OfflineDiarizationError::processingFailed("PldaRho model produced " + std::to_string(values->count()) +
                                                        " rho values for " + std::to_string(n) + " embeddings");
    }

    // Row-major over the logical elements, converted from whatever element type the model gives.
    std::vector<std::vector<double>> rows(count, std::vector<double>(static_cast<std::size_t>(rhoDimension)));
    for (std::int64_t r = 0; r < n; ++r) {
        for (std::int64_t c = 0; c < rhoDimension; ++c) {
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                static_cast<float>(values->value(r * rhoDimension + c));
        }
    }
    return rows;
}

double PLDATransform::score(const std::vector<double>& a, const std::vector<double>& b) const {
    if (static_cast<std::int64_t>(a.size()) != rhoDimension || b.size() != a.size()) return 0;
    double dot = 0, normA = 0, normB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        normA += a[i] * a[i];
        normB += b[i] * b[i];
    }
    const double norms = std::sqrt(normA) * std::sqrt(normB);
    if (!(norms > 0)) return 0;
    return dot / norms;
}

}  // namespace kestrune::diarizer
