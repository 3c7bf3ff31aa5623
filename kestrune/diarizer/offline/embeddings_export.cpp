#include "kestrune/diarizer/offline/embeddings_export.hpp"

#include "platform/base/file_io.hpp"
#include "platform/base/json_writer.hpp"

namespace kestrune::diarizer {

void exportEmbeddings(const std::vector<TimedEmbedding>& embeddings, const std::vector<std::int64_t>& assignments,
                      const std::string& path, const AppLogger& logger) {
    platform::JsonValue::Array records;
    records.reserve(embeddings.size());
    for (std::size_t i = 0; i < embeddings.size(); ++i) {
        const auto& embedding = embeddings[i];
        platform::JsonValue::Array embedding256(embedding.embedding256.begin(), embedding.embedding256.end());
        platform::JsonValue::Array rho128(embedding.rho128.begin(), embedding.rho128.end());
        records.emplace_back(platform::JsonValue::Object{
            {"chunkIndex", embedding.chunkIndex},
            {"speakerIndex", embedding.speakerIndex},
            {"startFrame", embedding.startFrame},
            {"endFrame", embedding.endFrame},
            {"startTime", embedding.startTime},
            {"endTime", embedding.endTime},
            {"embedding256", std::move(embedding256)},
            {"rho128", std::move(rho128)},
            {"cluster", i < assignments.size() ? assignments[i] : std::int64_t{-1}},
        });
    }
    const std::string text = platform::writeJson(platform::JsonValue(std::move(records)), {.escapeSlashes = false});
    platform::writeFileAtomically(path, text);
    logger.info("Exported " + std::to_string(embeddings.size()) + " embeddings to " + path);
}

}  // namespace kestrune::diarizer
