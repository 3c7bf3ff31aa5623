// The second step of a run: global speakers from the prepared embeddings, the timeline and
// the result with its timings.
#include <chrono>
#include <cmath>
#include <map>

#include "kestrune/diarizer/offline/clustering/ahc_clustering.hpp"
#include "kestrune/diarizer/offline/clustering/constrained_cluster_assignment.hpp"
#include "kestrune/diarizer/offline/clustering/speaker_count_constraints.hpp"
#include "kestrune/diarizer/offline/clustering/vbx_clustering.hpp"
#include "kestrune/diarizer/offline/embeddings_export.hpp"
#include "kestrune/diarizer/offline/extraction/offline_embedding_extractor.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"
#include "kestrune/diarizer/offline/utils/count_histogram.hpp"
#include "kestrune/diarizer/offline/utils/offline_reconstruction.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using RowMatrix = std::vector<std::vector<double>>;
using WallClock = std::chrono::system_clock;

// Positions of the embeddings that hold only finite values; all of them when none does.
std::vector<std::size_t> selectTrainingEmbeddings(const std::vector<TimedEmbedding>& timedEmbeddings) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < timedEmbeddings.size(); ++i) {
        const auto& values = timedEmbeddings[i].embedding256;
        if (std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); })) indices.push_back(i);
    }
    if (indices.empty()) {
        for (std::size_t i = 0; i < timedEmbeddings.size(); ++i) indices.push_back(i);
    }
    return indices;
}

// Adds `scale` x `row` to `sum`; rows of another length are skipped rather than overrun.
void accumulate(std::vector<double>& sum, const std::vector<double>& row, double scale) {
    if (row.size() != sum.size()) return;
    for (std::size_t d = 0; d < sum.size(); ++d) sum[d] += scale * row[d];
}

// The mean of each labelled group, groups in ascending label order.
RowMatrix computeCentroidsFromClusters(const RowMatrix& embeddings, const std::vector<std::int64_t>& clusters) {
    if (embeddings.empty() || embeddings.size() != clusters.size()) return {};
    std::map<std::int64_t, std::pair<std::vector<double>, double>> groups;
    for (std::size_t i = 0; i < embeddings.size(); ++i) {
        auto [group, inserted] = groups.try_emplace(clusters[i], std::vector<double>(embeddings[i].size(), 0.0), 0.0);
        accumulate(group->second.first, embeddings[i], 1.0);
        group->second.second += 1;
    }
    RowMatrix centroids;
    for (auto& [label, group] : groups) {
        for (auto& value : group.first) value /= group.second;
        centroids.push_back(std::move(group.first));
    }
    return centroids;
}

RowMatrix computeFallbackCentroids(const RowMatrix& rows) {
    if (rows.empty()) return {};
    std::vector<double> mean(rows.front().size(), 0.0);
    const double scale = 1.0 / static_cast<double>(rows.size());
    for (const auto& row : rows) accumulate(mean, row, scale);
    return {mean};
}

RowMatrix computeCentroids(const RowMatrix& trainingEmbeddings, const VBxOutput& vbx,
                        const std::vector<std::int64_t>& initialClusters) {
    if (trainingEmbeddings.empty()) return {};
    if (vbx.wasAdjusted && !vbx.centroids.empty()) return vbx.centroids;
    if (!vbx.gamma.empty() && !vbx.pi.empty()) {
        const std::size_t D = trainingEmbeddings.front().size();
        const std::size_t T = std::min(vbx.gamma.size(), trainingEmbeddings.size());
        RowMatrix centroids;
        for (std::size_t k = 0; k < vbx.pi.size(); ++k) {
            if (!(vbx.pi[k] > VBxOutput::activeClusterEpsilon)) continue;
            std::vector<double> sum(D, 0.0);
            double weights = 0;
            for (std::size_t t = 0; t < T; ++t) {
                const double weight = k < vbx.gamma[t].size() ? vbx.gamma[t][k] : 0.0;
                if (!(weight > 0)) continue;
                accumulate(sum, trainingEmbeddings[t], weight);
                weights += weight;
            }
            if (weights > 0) {
                for (auto& value : sum) value /= weights;
            } else {
                std::fill(sum.begin(), sum.end(), 0.0);
            }
            centroids.push_back(std::move(sum));
        }
        if (!centroids.empty()) return centroids;
    }
    return computeCentroidsFromClusters(trainingEmbeddings, initialClusters);
}

std::vector<double> unitScaled(const std::vector<double>& x) {
    double squares = 0;
    for (const double v : x) squares += v * v;
    if (!(squares > 0)) return x;
    const double scale = 1.0 / std::sqrt(squares);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] * scale;
    return y;
}

RowMatrix centroidScores(const RowMatrix& embeddingFeatures, const RowMatrix& centroids) {
    RowMatrix units;
    for (const auto& centroid : centroids) units.push_back(unitScaled(centroid));
    RowMatrix scores;
    scores.reserve(embeddingFeatures.size());
    for (const auto& embedding : embeddingFeatures) {
        const auto e = unitScaled(embedding);
        std::vector<double> row;
        row.reserve(units.size());
        for (const auto& c : units) {
            double score = 0;
            if (c.size() == e.size() && !e.empty()) {
                for (std::size_t d = 0; d < e.size(); ++d) score += e[d] * c[d];
            }
            row.push_back(score);
        }
        scores.push_back(std::move(row));
    }
    return scores;
}

std::vector<std::int64_t> assignEmbeddings(const RowMatrix& embeddingFeatures, const RowMatrix& centroids) {
    if (embeddingFeatures.empty()) return {};
    if (centroids.empty()) return std::vector<std::int64_t>(embeddingFeatures.size(), 0);
    std::vector<std::int64_t> assignments;
    for (const auto& row : centroidScores(embeddingFeatures, centroids)) {
        double best = -std::numeric_limits<double>::infinity();
        std::int64_t index = 0;
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (row[j] > best) {
                best = row[j];
                index = static_cast<std::int64_t>(j);
            }
        }
        assignments.push_back(index);
    }
    return assignments;
}

std::vector<std::vector<std::int64_t>> buildChunkAssignments(const SegmentationOutput& segmentation,
                                                             const std::vector<TimedEmbedding>& timedEmbeddings,
                                                             const std::vector<std::int64_t>& assignments,
                                                             std::int64_t clusterCount) {
    std::vector<std::vector<std::int64_t>> table(
        static_cast<std::size_t>(std::max<std::int64_t>(segmentation.numChunks, 0)),
        std::vector<std::int64_t>(static_cast<std::size_t>(std::max<std::int64_t>(segmentation.numSpeakers, 0)), -2));
    for (std::size_t i = 0; i < timedEmbeddings.size() && i < assignments.size(); ++i) {
        const auto chunk = timedEmbeddings[i].chunkIndex;
        const auto speaker = timedEmbeddings[i].speakerIndex;
        if (chunk < 0 || chunk >= static_cast<std::int64_t>(table.size())) continue;
        auto& row = table[static_cast<std::size_t>(chunk)];
        if (speaker < 0 || speaker >= static_cast<std::int64_t>(row.size())) continue;
        if (assignments[i] < 0 || assignments[i] >= clusterCount) continue;
        row[static_cast<std::size_t>(speaker)] = assignments[i];
    }
    return table;
}

std::vector<ChunkEmbedding> buildPublicChunkEmbeddings(const std::vector<TimedEmbedding>& timedEmbeddings,
                                                       const std::vector<std::int64_t>& assignments,
                                                       const AppLogger& logger) {
    if (timedEmbeddings.size() != assignments.size()) {
        logger.warning("buildPublicChunkEmbeddings: timedEmbeddings.count (" + std::to_string(timedEmbeddings.size()) +
                       ") != assignments.count (" + std::to_string(assignments.size()) +
                       "); chunkEmbeddings will be empty");
        return {};
    }
    std::vector<ChunkEmbedding> chunks;
    chunks.reserve(timedEmbeddings.size());
    for (std::size_t i = 0; i < timedEmbeddings.size(); ++i) {
        const auto& e = timedEmbeddings[i];
        chunks.push_back({"S" + std::to_string(assignments[i] + 1), e.chunkIndex, e.speakerIndex, e.startTime, e.endTime,
                          e.embedding256, e.rho128});
    }
    return chunks;
}

}  // namespace

DiarizationResult OfflineDiarizerManager::cluster(const PreparedDiarization& prepared) const {
    const auto installed = models();
    if (!installed) throw OfflineDiarizationError::modelNotLoaded("offline-diarizer");
    const auto& models = *installed;
    const auto stageStarted = WallClock::now();
    const PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
    const auto& timed = prepared.timedEmbeddings;
    if (timed.empty()) throw OfflineDiarizationError::noSpeechDetected();

    RowMatrix embeddingFeatures, rhoFeatures;
    embeddingFeatures.reserve(timed.size());
    rhoFeatures.reserve(timed.size());
    for (const auto& e : timed) {
        embeddingFeatures.emplace_back(e.embedding256.begin(), e.embedding256.end());
        rhoFeatures.push_back(e.rho128);
    }
    const auto clusteringStarted = WallClock::now();

    RowMatrix trainingEmbeddings, trainingRho;
    for (const auto i : selectTrainingEmbeddings(timed)) {
        trainingEmbeddings.push_back(embeddingFeatures[i]);
        trainingRho.push_back(rhoFeatures[i]);
    }
    logger_.debug("Clustering will use " + std::to_string(trainingEmbeddings.size()) + "/" +
                  std::to_string(timed.size()) + " embeddings (NaN filtered)");

    std::vector<std::int64_t> initialClusters;
    if (trainingEmbeddings.size() == 1) {
        initialClusters = {0};
    } else if (trainingEmbeddings.size() >= 2) {
        initialClusters = AHCClustering().cluster(trainingEmbeddings, config_.clustering.threshold);
    }

    VBxOutput vbx;
    if (trainingRho.empty() || initialClusters.empty()) {
        vbx.hardClusters = {initialClusters};
        vbx.numClusters = initialClusters.empty() ? 0 : *std::max_element(initialClusters.begin(), initialClusters.end()) + 1;
    } else {
        std::optional<SpeakerCountConstraints> constraints;
        const auto& c = config_.clustering;
        if (c.numSpeakers || c.minSpeakers || c.maxSpeakers) {
            constraints = SpeakerCountConstraints::resolve(static_cast<std::int64_t>(trainingEmbeddings.size()),
                                                           c.numSpeakers, c.minSpeakers, c.maxSpeakers);
        }
        const VBxClustering clustering(config_, plda);
        vbx = VBxClustering::applyConstraints(clustering.refine(trainingRho, initialClusters), trainingEmbeddings, constraints);
    }

    std::vector<std::int64_t> chunkIndices;
    chunkIndices.reserve(timed.size());
    for (const auto& e : timed) chunkIndices.push_back(e.chunkIndex);

    RowMatrix centroids = computeCentroids(trainingEmbeddings, vbx, initialClusters);
    if (centroids.empty()) centroids = computeFallbackCentroids(embeddingFeatures);

    std::vector<std::int64_t> assignments;
    if (!vbx.wasAdjusted && config_.clustering.constrainedAssignment && centroids.size() > 1) {
        assignments = ConstrainedClusterAssignment::assign(centroidScores(embeddingFeatures, centroids), chunkIndices);
    } else {
        assignments = assignEmbeddings(embeddingFeatures, centroids);
    }
    const auto clusterCount = static_cast<std::int64_t>(centroids.size());
    const auto chunkAssignments = buildChunkAssignments(prepared.segmentation, timed, assignments, clusterCount);
    const double clusteringSeconds = secondsSince(clusteringStarted);
    if (assignments.empty()) {
        logger_.debug("Clustering completed in " + platform::numberDescription(clusteringSeconds) + "s with no assignments");
    } else {
        logger_.debug("Clustering completed in " + platform::numberDescription(clusteringSeconds) + "s with " +
                      std::to_string(clusterCount) + " centroids (assignment histogram: " +
                      histogramDescription(countHistogram(assignments)) + ")");
    }

    OfflineReconstruction::SpanEmbedder spanEmbedder;
    std::shared_ptr<const OfflineEmbeddingExtractor> extractor;
    if (config_.zeroVoteReembed.enabled && clusterCount > 0 && prepared.audioSource) {
        try {
            extractor = std::make_shared<const OfflineEmbeddingExtractor>(models.fbankModel, models.embeddingModel, plda, config_);
        } catch (const std::exception&) {
            // Models that cannot embed spans leave the zero-vote frames as they are.
        }
        if (extractor) {
            spanEmbedder = [extractor, source = prepared.audioSource](double start, double end) -> std::optional<std::vector<float>> {
                try {
                    return extractor->embedSpan(*source, start, end);
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            };
        }
    }
    const OfflineReconstruction reconstruction(config_);
    auto segments = reconstruction.buildSegments(prepared.segmentation, chunkAssignments, centroids, spanEmbedder);
    auto speakerDatabase = reconstruction.buildSpeakerDatabase(segments);

    if (const auto& path = config_.exportSettings.embeddingsPath) exportEmbeddings(timed, assignments, *path, logger_);
    std::optional<std::vector<ChunkEmbedding>> chunkEmbeddings;
    if (config_.exposeChunkEmbeddings) chunkEmbeddings = buildPublicChunkEmbeddings(timed, assignments, logger_);

    const double elapsed = secondsSince(stageStarted);
    double postProcessing = prepared.prepareWallSeconds + elapsed - prepared.segmentationSeconds -
                            prepared.embeddingExtractionSeconds - clusteringSeconds;
    if (!(postProcessing >= 0)) postProcessing = 0;

    DiarizationResult result;
    result.segments = std::move(segments);
    result.speakerDatabase = std::move(speakerDatabase);
    result.chunkEmbeddings = std::move(chunkEmbeddings);
    result.timings = PipelineTimings(models.compilationDuration, prepared.audioLoadingSeconds, prepared.segmentationSeconds,
                                     prepared.embeddingExtractionSeconds, clusteringSeconds, postProcessing);
    return result;
}

}  // namespace kestrune::diarizer
