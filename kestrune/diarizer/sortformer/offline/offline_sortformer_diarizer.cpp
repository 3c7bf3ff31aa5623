#include "kestrune/diarizer/sortformer/offline/offline_sortformer_diarizer.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "kestrune/diarizer/sortformer/sortformer_error.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune {

std::vector<int> SortformerSpeakerStitcher::alignment(std::span<const float> global, std::span<const float> window,
                                                      std::int64_t frames, int numSpeakers) {
    const int S = std::max(numSpeakers, 0);
    std::vector<int> result(static_cast<std::size_t>(S));
    std::iota(result.begin(), result.end(), 0);
    const auto needed = frames * S;
    if (frames < 1 || S == 0 || static_cast<std::int64_t>(global.size()) < needed ||
        static_cast<std::int64_t>(window.size()) < needed)
        return result;
    const auto s = static_cast<std::size_t>(S);
    std::vector<float> score(s * s, 0.0f);  // score[g][w]
    for (std::int64_t t = 0; t < frames; ++t) {
        const auto row = static_cast<std::size_t>(t) * s;
        for (std::size_t g = 0; g < s; ++g) {
            const float x = global[row + g];
            if (x == 0) continue;
            for (std::size_t w = 0; w < s; ++w) score[g * s + w] += x * window[row + w];
        }
    }
    std::vector<int> permutation = result, best = result;
    float bestScore = std::numeric_limits<float>::lowest();
    // Swap recursion; the identity comes first and ties keep the earlier permutation.
    const auto visit = [&](const auto& self, std::size_t r) -> void {
        if (r == s) {
            float total = 0;
            for (std::size_t g = 0; g < s; ++g) total += score[g * s + static_cast<std::size_t>(permutation[g])];
            if (total > bestScore) {
                bestScore = total;
                best = permutation;
            }
            return;
        }
        for (std::size_t u = r; u < s; ++u) {
            std::swap(permutation[r], permutation[u]);
            self(self, r + 1);
            std::swap(permutation[r], permutation[u]);
        }
    };
    visit(visit, 0);
    for (std::size_t g = 0; g < s; ++g) result[static_cast<std::size_t>(best[g])] = static_cast<int>(g);
    return result;
}

OfflineSortformerDiarizer::OfflineSortformerDiarizer(OfflineSortformerConfig config,
                                                     std::optional<diarizer::DiarizerTimelineConfig> timelineConfig)
    : config_(config),
      timelineConfig_(timelineConfig.value_or(
          diarizer::DiarizerTimelineConfig::defaultConfig(config.numSpeakers, config.frameDurationSeconds()))),
      melSpectrogram_(ASRConstants::sampleRate, 128, 512, 160, 400, 0.97f, 1, 5.96046448e-08f,
                      AudioMelSpectrogram::LogFloorMode::additive, false) {}

bool OfflineSortformerDiarizer::isAvailable() const {
    std::lock_guard guard(lock_);
    return models_.has_value();
}

void OfflineSortformerDiarizer::initialize(const std::filesystem::path& modelPath,
                                           platform::ml::ComputeUnits computeUnits) {
    initialize(OfflineSortformerModels::load(config_, modelPath, computeUnits));
}

void OfflineSortformerDiarizer::initializeFromHub(platform::ml::ComputeUnits computeUnits,
                                                  const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    initialize(OfflineSortformerModels::loadFromHub(config_, std::nullopt, computeUnits, progressHandler, stop));
}

void OfflineSortformerDiarizer::initialize(OfflineSortformerModels models) {
    platform::lockedStore(lock_, models_, std::move(models));
}

std::shared_ptr<diarizer::DiarizerTimeline> OfflineSortformerDiarizer::processComplete(
    const std::filesystem::path& audioFile) {
    const auto samples = AudioConverter(static_cast<double>(config_.sampleRate)).resampleAudioFile(audioFile);
    return processComplete(samples, std::nullopt);
}

std::shared_ptr<diarizer::DiarizerTimeline> OfflineSortformerDiarizer::processComplete(
    std::span<const float> samples, std::optional<double> sourceSampleRate) {
    std::lock_guard guard(lock_);
    if (!models_) throw SortformerError::notInitialized();
    std::vector<float> resampled;
    if (sourceSampleRate && *sourceSampleRate != static_cast<double>(config_.sampleRate) && !samples.empty()) {
        resampled = AudioConverter(static_cast<double>(config_.sampleRate)).resample(samples, *sourceSampleRate);
        samples = resampled;
    }
    const auto empty = [&] { return std::make_shared<diarizer::DiarizerTimeline>(timelineConfig_); };
    if (samples.empty()) return empty();
    const auto mel = melSpectrogram_.computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
    const std::int64_t N = mel.melLength;
    if (N < 1) return empty();

    const std::int64_t W = config_.windowOutputFrames, s = config_.subsamplingFactor, S = config_.numSpeakers;
    const std::int64_t F = config_.melFeatures, M = config_.windowMelFrames();
    const std::int64_t overlap = std::max<std::int64_t>(0, std::min<std::int64_t>(W - 1, config_.overlapOutputFrames));
    const std::int64_t hop = W - overlap;
    const std::int64_t T = (N + s - 1) / s;
    std::vector<float> merged(static_cast<std::size_t>(T * S), 0.0f);
    std::vector<bool> written(static_cast<std::size_t>(T), false);

    std::int64_t windows = 0;
    for (std::int64_t m = 0;;) {
        const std::int64_t remaining = N - m;
        const std::int64_t valid = std::min(remaining, M);
        const std::int64_t a = m / s;
        const std::int64_t v = std::min((valid + s - 1) / s, W);
        const auto q = models_->runOffline(std::span(mel.mel).subspan(static_cast<std::size_t>(m * F),
                                                                      static_cast<std::size_t>(valid * F)),
                                           valid);
        const std::int64_t used = std::min(v, T - a);
        if (static_cast<std::int64_t>(q.size()) < used * S)
            throw SortformerError::inferenceFailed("speaker_preds holds " + std::to_string(q.size()) +
                                                   " values, expected at least " + std::to_string(used * S));
        std::vector<int> columns(static_cast<std::size_t>(S));
        std::iota(columns.begin(), columns.end(), 0);
        if (windows > 0 && overlap >= 1) {
            const std::int64_t k = std::min({T - a, v, overlap});
            if (k >= 1)
                columns = SortformerSpeakerStitcher::alignment(
                    std::span(merged).subspan(static_cast<std::size_t>(a * S), static_cast<std::size_t>(k * S)),
                    std::span(q).first(static_cast<std::size_t>(k * S)), k, static_cast<int>(S));
        }
        for (std::int64_t j = 0; j < used; ++j) {
            const auto g = static_cast<std::size_t>(a + j);
            for (std::int64_t col = 0; col < S; ++col) {
                float& target = merged[g * static_cast<std::size_t>(S) + static_cast<std::size_t>(columns[static_cast<std::size_t>(col)])];
                const float value = q[static_cast<std::size_t>(j * S + col)];
                // A frame written again is averaged with what is there.
                target = written[g] ? (target + value) * 0.5f : value;
            }
            written[g] = true;
        }
        ++windows;
        if (remaining < M) break;
        m += hop * s;
        if (m >= N) break;
    }
    logger_.info("Offline diarization: " + std::to_string(windows) + " window(s), " + std::to_string(T) + " frames");
    return std::make_shared<diarizer::DiarizerTimeline>(std::move(merged), std::vector<float>{}, timelineConfig_, true);
}

}  // namespace kestrune
