// Maps 256-value speaker embeddings to 128-value PLDA ("rho") features with the PldaRho model,
// at most 32 per prediction, and carries the PLDA parameter vector psi that VBx reads. Copies
// share the model and the warm-up buffer. Predictions run synchronously on the calling thread.
//
//   PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
//   auto rho = plda.transform(embeddings, stopToken);  // one 128-value row per embedding
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

class PLDATransform {
public:
    PLDATransform(std::shared_ptr<platform::ml::Model> pldaRhoModel, std::vector<double> psi);

    // One row of rhoDimension values per embedding, in input order. Every embedding must hold
    // embeddingDimension values (checked before any prediction). A warm-up prediction runs
    // first on every call; its failure is only logged. A stop request is honoured before each
    // batch with CancellationError.
    std::vector<std::vector<double>> transform(const std::vector<std::vector<float>>& embeddings,
                                               std::stop_token stop = {}) const;
    std::vector<double> transform(const std::vector<float>& embedding, std::stop_token stop = {}) const;

    // Cosine similarity; 0 unless a holds rhoDimension values, b as many, and both norms are nonzero.
    double score(const std::vector<double>& a, const std::vector<double>& b) const;

    const std::shared_ptr<platform::ml::Model>& pldaRhoModel() const { return pldaRhoModel_; }
    const std::vector<double>& psi() const { return psi_; }

    static constexpr std::int64_t embeddingDimension = 256;
    static constexpr std::int64_t rhoDimension = 128;
    static constexpr std::int64_t maxBatchSize = 32;

private:
    std::vector<std::vector<double>> transformBatch(const std::vector<std::vector<float>>& embeddings,
                                                    std::size_t first, std::size_t count) const;
    void performWarmup() const;

    std::shared_ptr<platform::ml::Model> pldaRhoModel_;
    std::vector<double> psi_;  // the PLDA prior variances, unchanged; unused by the transform itself
    std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
    AppLogger logger_;
};

}  // namespace kestrune::diarizer
