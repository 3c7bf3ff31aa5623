// What the first step of a diarization hands to the second: the audio source, the windowed
// segmentation, the embeddings of every window's local speakers and the stage times.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kestrune/diarizer/offline/extraction/timed_embedding.hpp"
#include "kestrune/diarizer/offline/segmentation/segmentation_output.hpp"
#include "kestrune/shared/audio_sample_source.hpp"

namespace kestrune::diarizer {

struct PreparedDiarization {
    std::shared_ptr<const AudioSampleSource> audioSource;  // kept so clustering can read audio again
    SegmentationOutput segmentation;
    std::vector<TimedEmbedding> timedEmbeddings;
    double audioLoadingSeconds = 0;         // the caller's, unchanged
    double segmentationSeconds = 0;
    double embeddingExtractionSeconds = 0;  // the two stages overlap, so these may add up to more
    double prepareWallSeconds = 0;          // than this: from models in hand to the return

    std::int64_t embeddingCount() const { return static_cast<std::int64_t>(timedEmbeddings.size()); }
};

}  // namespace kestrune::diarizer
