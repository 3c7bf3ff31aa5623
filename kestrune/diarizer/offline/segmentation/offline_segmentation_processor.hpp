// The first stage of the offline diarizer: cuts the recording into overlapping windows, runs
// the segmentation model on up to 32 windows per prediction and decodes every frame's powerset
// class into the activity of three local speakers. Each window is handed to the handler as
// soon as it is decoded; the whole result comes back at the end.
//
//   OfflineSegmentationProcessor processor;
//   auto output = processor.process(source, *models.segmentationModel, config,
//                                   [&](const SegmentationChunk& chunk) { ...; return SegmentationChunkContinuation::proceed; });
//
// A processor owns a pool of input arrays that one run at a time may use; make one per run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "kestrune/diarizer/offline/offline_diarizer_config.hpp"
#include "kestrune/diarizer/offline/segmentation/segmentation_output.hpp"
#include "kestrune/diarizer/offline/utils/diarization_signposter.hpp"
#include "kestrune/shared/ane_memory_optimizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_sample_source.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::diarizer {

class OfflineSegmentationProcessor {
public:
    using ChunkHandler = std::function<SegmentationChunkContinuation(const SegmentationChunk&)>;

    // Local speakers active in each class of the model output.
    static const std::array<std::vector<std::int64_t>, 8>& powerset();

    OfflineSegmentationProcessor();

    // Windows of samplesPerWindow every samplesPerStep samples, ceil(N / step) of them, the last
    // ones padded with zeros. No samples: OfflineDiarizationError::noSpeechDetected. Source and
    // model errors pass through; a stop request ends the run with CancellationError.
    SegmentationOutput process(const AudioSampleSource& audioSource, const platform::ml::Model& segmentationModel,
                               const OfflineDiarizerConfig& config, const ChunkHandler& chunkHandler = {},
                               std::stop_token stop = {}) const;

private:
    AppLogger logger_{"OfflineSegmentation"};
    platform::Signposter signposter_ = diarizationSignposter();
    std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer_;
};

}  // namespace kestrune::diarizer
