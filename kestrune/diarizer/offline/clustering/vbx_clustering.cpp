#include "kestrune/diarizer/offline/clustering/vbx_clustering.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "kestrune/diarizer/offline/clustering/kmeans_clustering.hpp"
#include "kestrune/diarizer/offline/utils/count_histogram.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using FlatMatrix = std::vector<double>;  // flat, row-major

constexpr double initialSmoothing = 7.0;
constexpr double logTwoPi = 1.8378770664093453;

const AppLogger& constraintLogger() {
    static const AppLogger value("OfflineVBx");
    return value;
}

// Index of the largest value, the first on ties; NaN never wins; a row without numbers gives 0.
std::int64_t argmax(const std::vector<double>& row) {
    std::size_t best = row.size();
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (!std::isnan(row[i]) && (best == row.size() || row[i] > row[best])) best = i;
    }
    return best == row.size() ? 0 : static_cast<std::int64_t>(best);
}

struct VBxRun {
    FlatMatrix gamma;
    std::vector<double> pi;
    std::vector<double> elbos;
};

int blasSize(std::size_t value, const char* what) {
    if (value > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw ASRError::processingFailed(std::string(what) + " exceeds supported range");
    }
    return static_cast<int>(value);
}

// Divides a row by its sum, or makes it uniform when the sum is not a finite positive number.
void normalizeRow(double* row, std::size_t count) {
    double sum = 0;
    for (std::size_t s = 0; s < count; ++s) sum += row[s];
    const bool usable = std::isfinite(sum) && sum > 0;
    for (std::size_t s = 0; s < count; ++s) row[s] = usable ? row[s] / sum : 1.0 / static_cast<double>(count);
}

VBxRun runVBx(const FlatMatrix& features, std::size_t frameCount, std::size_t dimension, const std::vector<double>& phi,
              FlatMatrix gamma, std::size_t speakerCount, std::int64_t maxIterations, double epsilon, double Fa, double Fb,
              double initSmoothing) {
    const int N = blasSize(frameCount, "VBx frame count");
    const int S = blasSize(speakerCount, "VBx speaker count");
    const int D = blasSize(dimension, "VBx feature dimension");
    const std::size_t n = frameCount, s = speakerCount, d = dimension;

    for (std::size_t t = 0; t < n; ++t) {
        double* row = gamma.data() + t * s;
        if (initSmoothing >= 0) {
            double maximum = -std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < s; ++k) maximum = std::max(maximum, initSmoothing * row[k]);
            for (std::size_t k = 0; k < s; ++k) row[k] = std::exp(initSmoothing * row[k] - maximum);
            normalizeRow(row, s);
        }
        normalizeRow(row, s);
    }
    std::vector<double> pi(s, 1.0 / static_cast<double>(s));

    std::vector<double> priorVariance(d);
    for (std::size_t k = 0; k < d; ++k) priorVariance[k] = phi[k] <= 1e-12 ? 1e-12 : phi[k];
    FlatMatrix rho(n * d);
    std::vector<double> frameConstant(n);
    for (std::size_t t = 0; t < n; ++t) {
        double sumOfSquares = 0;
        for (std::size_t k = 0; k < d; ++k) {
            const double x = features[t * d + k];
            rho[t * d + k] = x * std::sqrt(priorVariance[k]);
            sumOfSquares += x * x;
        }
        frameConstant[t] = -0.5 * (sumOfSquares + static_cast<double>(d) * logTwoPi);
    }

    const double ratio = Fa / Fb;
    const std::vector<double> ones(n, 1.0);
    std::vector<double> counts(s), penalty(s), logWeights(s), logEvidence(n), exponentials(s);
    FlatMatrix invL(s * d), statistics(s * d), alpha(s * d), likelihood(n * s);
    std::vector<double> elbos;
    elbos.reserve(static_cast<std::size_t>(std::max<std::int64_t>(maxIterations, 1)));

    for (std::int64_t iteration = 0; iteration < maxIterations; ++iteration) {
        cblas_dgemv(CblasRowMajor, CblasTrans, N, S, 1.0, gamma.data(), S, ones.data(), 1, 0.0, counts.data(), 1);
        for (std::size_t k = 0; k < s; ++k) {
            for (std::size_t j = 0; j < d; ++j) {
                const double denominator = 1 + ratio * counts[k] * priorVariance[j];
                invL[k * d + j] = denominator <= 1e-12 ? 1e12 : 1 / denominator;
            }
        }
        cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, S, D, N, 1.0, gamma.data(), S, rho.data(), D, 0.0,
                    statistics.data(), D);
        double sumLogInvL = 0, sumInvL = 0, sumAlphaSquared = 0;
        for (std::size_t k = 0; k < s; ++k) {
            double q = 0;
            for (std::size_t j = 0; j < d; ++j) {
                const double a = ratio * invL[k * d + j] * statistics[k * d + j];
                alpha[k * d + j] = a;
                q += (invL[k * d + j] + a * a) * priorVariance[j];
                sumLogInvL += std::log(invL[k * d + j]);
                sumInvL += invL[k * d + j];
                sumAlphaSquared += a * a;
            }
            penalty[k] = q;
        }
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, N, S, D, 1.0, rho.data(), D, alpha.data(), D, 0.0,
                    likelihood.data(), S);
        for (std::size_t k = 0; k < s; ++k) logWeights[k] = std::log(std::max(pi[k], 1e-8));

        for (std::size_t t = 0; t < n; ++t) {
            double maximum = -std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < s; ++k) {
                const double l = Fa * (likelihood[t * s + k] - 0.5 * penalty[k] + frameConstant[t]);
                exponentials[k] = l + logWeights[k];
                maximum = std::max(maximum, exponentials[k]);
            }
            double z = 0;
            for (std::size_t k = 0; k < s; ++k) {
                exponentials[k] = std::exp(exponentials[k] - maximum);
                z += exponentials[k];
            }
            double* row = gamma.data() + t * s;
            if (std::isfinite(z) && z > 0) {
                for (std::size_t k = 0; k < s; ++k) row[k] = exponentials[k] / z;
                logEvidence[t] = maximum + std::log(z);
            } else {
                for (std::size_t k = 0; k < s; ++k) row[k] = 1.0 / static_cast<double>(s);
                logEvidence[t] = maximum;
            }
        }

        cblas_dgemv(CblasRowMajor, CblasTrans, N, S, 1.0, gamma.data(), S, ones.data(), 1, 0.0, pi.data(), 1);
        normalizeRow(pi.data(), s);

        double evidence = 0;
        for (const double value : logEvidence) evidence += value;
        const double elbo =
            evidence + 0.5 * Fb * (sumLogInvL - sumInvL - sumAlphaSquared + static_cast<double>(s * d));
        const bool converged = iteration > 0 && std::abs(elbo - elbos.back()) < epsilon;
        elbos.push_back(elbo);
        if (converged) break;
    }
    return {std::move(gamma), std::move(pi), std::move(elbos)};
}

}  // namespace

std::int64_t VBxOutput::activeClusterCount() const {
    if (pi.empty()) return numClusters;
    return std::count_if(pi.begin(), pi.end(), [](double weight) { return weight > activeClusterEpsilon; });
}

std::int64_t VBxOutput::assignedClusterCount() const {
    std::set<std::int64_t> assigned;
    for (const auto& row : gamma) {
        if (!row.empty()) assigned.insert(argmax(row));
    }
    return assigned.empty() ? activeClusterCount() : static_cast<std::int64_t>(assigned.size());
}

VBxOutput VBxClustering::refine(const std::vector<std::vector<double>>& rhoFeatures,
                                const std::vector<std::int64_t>& initialClusters) const {
    const std::size_t n = rhoFeatures.size();
    if (n == 0) return {};
    const std::size_t d = rhoFeatures.front().size();
    if (d == 0) {
        logger.error("VBx received empty feature vectors");
        return {};
    }
    const platform::SignpostInterval interval(signposter, "VBx Clustering Algorithm");

    std::vector<double> phi = pldaTransform.psi();
    if (phi.size() != d) {
        logger.warning("PLDA psi dimension (" + std::to_string(phi.size()) + ") mismatches rho dimension (" +
                       std::to_string(d) + "); falling back to identity");
        phi.assign(d, 1.0);
    }

    const auto histogram = countHistogram(initialClusters);
    const std::size_t s = std::max<std::size_t>(histogram.size(), 1);
    logger.debug("VBx warm start clusters: " + std::to_string(s) + " histogram: " + histogramDescription(histogram));

    // Rows of another length would read or write past the arrays: they count as zeros.
    FlatMatrix features(n * d, 0.0);
    for (std::size_t t = 0; t < n; ++t) {
        std::copy_n(rhoFeatures[t].begin(), std::min(d, rhoFeatures[t].size()), features.begin() + t * d);
    }

    FlatMatrix warmStart(n * s, 0.0);
    if (initialClusters.empty()) {
        std::fill(warmStart.begin(), warmStart.end(), 1.0 / static_cast<double>(s));
    } else {
        const auto last = static_cast<std::int64_t>(s) - 1;
        for (std::size_t t = 0; t < initialClusters.size() && t < n; ++t) {
            const std::int64_t column = std::clamp<std::int64_t>(initialClusters[t], 0, last);
            warmStart[t * s + static_cast<std::size_t>(column)] = 1.0;
        }
    }

    VBxRun run;
    try {
        run = runVBx(features, n, d, phi, warmStart, s, config.vbx.maxIterations, config.vbx.convergenceTolerance,
                     config.clustering.warmStartFa, config.clustering.warmStartFb, initialSmoothing);
    } catch (const ASRError& error) {
        logger.error(std::string("VBx failed to prepare BLAS arguments: ") + error.what());
        run = {std::move(warmStart), std::vector<double>(s, 1.0 / static_cast<double>(s)), {}};
    }

    VBxOutput output;
    output.gamma.reserve(n);
    std::vector<std::int64_t> labels;
    labels.reserve(n);
    for (std::size_t t = 0; t < n; ++t) {
        output.gamma.emplace_back(run.gamma.begin() + static_cast<std::ptrdiff_t>(t * s),
                                  run.gamma.begin() + static_cast<std::ptrdiff_t>((t + 1) * s));
        labels.push_back(argmax(output.gamma.back()));
    }
    if (run.pi.empty()) {
        logger.debug("VBx mixture weights unavailable");
    } else {
        const auto [minimum, maximum] = std::minmax_element(run.pi.begin(), run.pi.end());
        logger.debug("VBx mixture weights \u2013 min: " + platform::numberDescription(*minimum) +
                     ", max: " + platform::numberDescription(*maximum) + ", count: " + std::to_string(run.pi.size()));
    }
    output.pi = std::move(run.pi);
    output.hardClusters = {std::move(labels)};
    output.numClusters = static_cast<std::int64_t>(s);
    output.elbos = std::move(run.elbos);
    return output;
}

VBxOutput VBxClustering::applyConstraints(VBxOutput output, const std::vector<std::vector<double>>& trainingEmbeddings,
                                          const std::optional<SpeakerCountConstraints>& constraints) {
    if (!constraints) return output;
    const std::int64_t min = constraints->minSpeakers;
    const std::int64_t max = constraints->maxSpeakers;
    const std::int64_t assigned = output.assignedClusterCount();
    const std::int64_t count = assigned < min || assigned > max ? assigned : output.activeClusterCount();
    if (count >= min && count <= max) return output;
    const std::int64_t target = count < min ? min : max;
    constraintLogger().info("Speaker count " + std::to_string(count) + " outside bounds [" + std::to_string(min) +
                            ", " + std::to_string(max) + "]; re-clustering to " + std::to_string(target));

    auto kmeans = KMeansClustering::clusterWithCentroidsNInit(trainingEmbeddings, target, 100, 10, 0);
    output.hardClusters = {std::move(kmeans.clusters)};
    output.centroids = std::move(kmeans.centroids);
    output.numClusters = target;
    output.wasAdjusted = true;
    output.originalClusterCount = count;
    return output;
}

}  // namespace kestrune::diarizer
