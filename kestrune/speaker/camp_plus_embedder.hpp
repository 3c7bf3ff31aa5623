// One unit-length speaker embedding for a stretch of 16 kHz mono speech, from the CAM++ model
// pair; the dot product of two embeddings (`cosine`) is their cosine similarity.
//
//   auto embedder = kestrune::CampPlusEmbedder::load();
//   float similarity = kestrune::CampPlusEmbedder::cosine(embedder->embed(a), embedder->embed(b));
//
// A serial object: its operations run one at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "kestrune/speaker/camp_plus_models.hpp"

namespace kestrune {

class CampPlusEmbedder {
public:
    static constexpr std::size_t embeddingDim = 192;  // of this model pair; not checked

    explicit CampPlusEmbedder(CampPlusModels models);
    CampPlusEmbedder(const CampPlusEmbedder&) = delete;
    CampPlusEmbedder& operator=(const CampPlusEmbedder&) = delete;

    static std::unique_ptr<CampPlusEmbedder> load(const DownloadProgressHandler& progressHandler = {});

    std::vector<float> embed(const std::filesystem::path& audioURL);
    // An all-zero embedding comes back as zeros.
    std::vector<float> embed(std::span<const float> audio);

    // Sum of the products over the positions both have; 0 when either is empty.
    static float cosine(std::span<const float> a, std::span<const float> b);

private:
    CampPlusModels models_;
    std::mutex lock_;
};

}  // namespace kestrune
