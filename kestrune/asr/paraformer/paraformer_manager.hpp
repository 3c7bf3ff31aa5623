// Kestrune's offline recognizer for the Chinese Paraformer model: one window of at most 512
// feature frames runs the preprocessor, the encoder (at a fixed bucket length), the CIF weight
// model, integrate-and-fire (one embedding per token) and the decoder once each; longer audio is
// cut. Calls on one manager run one at a time.
//
//   auto manager = kestrune::asr::ParaformerManager::load(kestrune::asr::ParaformerPrecision::int8);
//   std::string text = manager->transcribe(samples);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "kestrune/asr/paraformer/paraformer_models.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

// One token (subword pieces joined) with its time in seconds from the start of the audio.
struct TimestampedSegment {
    double startTime = 0;
    double endTime = 0;
    std::string text;
    bool operator==(const TimestampedSegment&) const = default;
};

class ParaformerManager {
public:
    explicit ParaformerManager(ParaformerModels models) : models_(std::move(models)) {}

    static std::unique_ptr<ParaformerManager> load(ParaformerPrecision precision,
                                                   const DownloadProgressHandler& progressHandler = {});

    // Converted to 16 kHz mono first; converter errors pass on.
    std::string transcribe(const std::filesystem::path& audioURL);
    std::string transcribe(std::span<const float> audio);
    std::vector<TimestampedSegment> transcribeWithTimestamps(const std::filesystem::path& audioURL);
    std::vector<TimestampedSegment> transcribeWithTimestamps(std::span<const float> audio);

    // The text of the ids: the blank, start and end ids and ids without a piece are skipped; a
    // piece ending in "@@" joins the next piece (whose word mark is dropped).
    static std::string decodeTokenIds(const std::vector<std::int64_t>& ids,
                                      const std::map<std::int64_t, std::string>& vocabulary);
    // `count` rows of `width` values, row r at r times the dimension-1 stride.
    static std::vector<std::vector<float>> rows(const platform::ml::MultiArray& array, std::int64_t count,
                                                std::int64_t width);

    // Token times: nominal starts from the firing positions of the upsampled weights (20 ms
    // grid), each token then snapped to the run of speech energy nearest to its start.
    struct TimedPiece {
        std::string text;
        double start = 0, end = 0;
    };
    static std::vector<std::int64_t> cifWoHiddenFireIndices(const std::vector<float>& alphas, float threshold);
    // RMS of each whole hop of samples; empty when a hop covers them all.
    static std::vector<float> energyEnvelope(std::span<const float> audio, double sampleRate, double hopSec);
    static std::vector<float> smooth(const std::vector<float>& values, int window);
    // Nearest rank below, no interpolation; 0 for no values.
    static float percentile(std::vector<float> values, double q);
    // Pieces (already looked up) timed from the encoder-rate weights and the samples.
    static std::vector<TimestampedSegment> timeTokens(const std::vector<std::string>& pieces,
                                                      const std::vector<float>& alphas, std::span<const float> audio);
    static std::vector<TimedPiece> placeTokens(const std::vector<std::string>& pieces, const std::vector<float>& starts,
                                               const std::vector<float>& smoothedEnvelope, float threshold,
                                               double audioSeconds);
    // Pieces ending in "@@" joined with the next; leading word marks dropped; empty texts left out.
    static std::vector<TimestampedSegment> joinPieces(const std::vector<TimedPiece>& pieces);

private:
    struct DecoderRun {
        platform::ml::MultiArray logits;
        std::int64_t tokens = 0;  // 0: the decoder did not run
        std::vector<float> alphas;
    };
    DecoderRun run(std::span<const float> audio);
    // Says a decoded token id the vocabulary has no piece for (the first time it is met).
    void noteIfMissing(std::int64_t id) const;

    ParaformerModels models_;
    std::mutex lock_;
};

}  // namespace kestrune::asr
