// The FSMN voice-activity engine: runs the model pair over long 16 kHz audio in overlapping
// windows of 488,320 samples, then turns the per-frame (10 ms) silence probabilities into speech
// segments in milliseconds with a sliding-window state machine.
//
//   auto vad = kestrune::FsmnVadManager::load();
//   for (const auto& segment : vad->detect(samples16k)) use(segment.startMs, segment.endMs);
//
// A serial object: its operations run one at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "kestrune/vad/fsmn/fsmn_vad_models.hpp"

namespace kestrune {

struct FsmnVadSegment {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    bool operator==(const FsmnVadSegment&) const = default;
};

class FsmnVadManager {
public:
    static constexpr std::int64_t windowSamples = 488320;
    static constexpr std::int64_t overlapFrames = 2;
    static constexpr std::int64_t frameHop = 160;  // samples per 10 ms frame
    static constexpr std::int64_t maxScorerFrames = 3072;

    explicit FsmnVadManager(FsmnVadModels models);
    FsmnVadManager(const FsmnVadManager&) = delete;
    FsmnVadManager& operator=(const FsmnVadManager&) = delete;

    // Downloads (when needed) and loads the pair.
    static std::unique_ptr<FsmnVadManager> load(const DownloadProgressHandler& progressHandler = {});

    // The file converted to 16 kHz mono first.
    std::vector<FsmnVadSegment> detect(const std::filesystem::path& audioURL);
    std::vector<FsmnVadSegment> detect(std::span<const float> audio);

    // The state machine over per-frame silence probabilities (speech: at most 0.2).
    static std::vector<FsmnVadSegment> decide(const std::vector<float>& silence);

private:
    std::vector<float> silenceProbabilities(std::span<const float> audio);
    std::vector<float> chunkSilence(std::span<const float> samples);

    FsmnVadModels models_;
    std::mutex lock_;
};

}  // namespace kestrune
