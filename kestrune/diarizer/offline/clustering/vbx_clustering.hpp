// Variational-Bayes refinement of the agglomerative clusters over the embeddings' PLDA (rho)
// features, warm-started from the initial labels, with the PLDA psi as prior variances. A
// count of clusters outside the speaker-count bounds is re-clustered by k-means.
//
//   VBxClustering vbx(config, plda);
//   auto output = VBxClustering::applyConstraints(vbx.refine(rho, ahcLabels), embeddings, constraints);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kestrune/diarizer/offline/clustering/speaker_count_constraints.hpp"
#include "kestrune/diarizer/offline/clustering/vbx_output.hpp"
#include "kestrune/diarizer/offline/extraction/plda_transform.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"
#include "kestrune/diarizer/offline/utils/diarization_signposter.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {

struct VBxClustering {
    VBxClustering(OfflineDiarizerConfig config, PLDATransform pldaTransform)
        : config(std::move(config)), pldaTransform(std::move(pldaTransform)) {}

    OfflineDiarizerConfig config;  // reads Fa, Fb, the iteration limit and the tolerance
    PLDATransform pldaTransform;   // source of psi
    AppLogger logger{"OfflineVBx"};
    platform::Signposter signposter = diarizationSignposter();

    // One row of rho features per embedding, all of one length, and at most one label per row.
    // Never throws: a failed iteration leaves the warm start in place.
    VBxOutput refine(const std::vector<std::vector<double>>& rhoFeatures,
                     const std::vector<std::int64_t>& initialClusters) const;

    // Re-clusters the training embeddings (not the rho features) with k-means when the cluster
    // count lies outside the bounds; otherwise, or without constraints, the output unchanged.
    static VBxOutput applyConstraints(VBxOutput output, const std::vector<std::vector<double>>& trainingEmbeddings,
                                      const std::optional<SpeakerCountConstraints>& constraints);
};

}  // namespace kestrune::diarizer
