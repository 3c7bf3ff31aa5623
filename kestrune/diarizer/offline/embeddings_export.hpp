// The optional embeddings export of a run: one compact JSON array with an object per timed
// embedding ("chunkIndex", "speakerIndex", "startFrame", "endFrame", "startTime", "endTime",
// "embedding256", "rho128", "cluster"), for offline analysis. Nothing reads it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrune/diarizer/offline/extraction/timed_embedding.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {

// "cluster" is the assignment at the same position, -1 past the end of `assignments`. The file
// is replaced atomically, so a failure leaves an earlier file intact. A value that JSON cannot
// hold (NaN, infinity) throws platform::JsonError and writes nothing; file errors pass through.
// Logs "Exported <n> embeddings to <path>" at info level.
void exportEmbeddings(const std::vector<TimedEmbedding>& embeddings, const std::vector<std::int64_t>& assignments,
                      const std::string& path, const AppLogger& logger);

}  // namespace kestrune::diarizer
