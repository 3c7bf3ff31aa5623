// Where the chunks of a long recording start: the layout, the grid, the move to quiet frame
// boundaries with the warm-up decision, and the end of speech at the tail.
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {
namespace {

constexpr std::int64_t chunkReserveSamples = 160;
constexpr std::int64_t minimumOverlapSamples = 7680;  // 6 frames
constexpr std::int64_t energyHalfWindow = 1280;
constexpr std::int64_t wideSearchFrames = 50;
constexpr std::int64_t narrowSearchFrames = 6;
constexpr float wideAcceptance = 0.05f;
constexpr float narrowAcceptance = 0.35f;
constexpr float warmupVeto = 0.8f;
constexpr float speechEndLevel = 0.0005f;
constexpr std::int64_t warmupProbeSamples = 3200;
constexpr std::int64_t warmupProbeBlock = 320;
constexpr float warmupProbeLevel = 0.003f;

float meanOfSquares(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const float sample : samples) sum += static_cast<double>(sample) * sample;
    return static_cast<float>(sum / static_cast<double>(samples.size()));
}

// The element at n / 2 of the sorted energies (the upper middle one for an even count).
float upperMedian(std::vector<float> energies) {
    std::sort(energies.begin(), energies.end());
    return energies[energies.size() / 2];
}

bool accepted(float best, float median, float share) { return median > 0 ? best <= share * median : best <= 0; }

}  // namespace

ChunkProcessor::ChunkProcessor(std::shared_ptr<const AudioSampleSource> sampleSource, double overlapSeconds,
                               std::int64_t melContextSamples, std::int64_t noMelWarmupPrefixFrames, AppLogger logger)
    : sampleSource_(std::move(sampleSource)),
      totalSamples_(sampleSource_->sampleCount()),
      logger_(std::move(logger)),
      overlapSeconds_(overlapSeconds),
      melContextSamples_(melContextSamples),
      noMelWarmupPrefixFrames_(noMelWarmupPrefixFrames) {}

std::vector<float> ChunkProcessor::read(std::int64_t offset, std::int64_t count) const {
    std::vector<float> samples(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), 0.0f);
    sampleSource_->copySamples(samples.data(), offset, count);
    return samples;
}

float ChunkProcessor::windowEnergy(std::int64_t from, std::int64_t to) const {
    return to > from ? meanOfSquares(read(from, to - from)) : 0.0f;
}

ChunkProcessor::ChunkLayout ChunkProcessor::chunkLayout(bool melChunkContext,
                                                        std::optional<AsrModelVersion> modelVersion) const {
    const std::int64_t context = melChunkContext ? melContextSamples_ : 0;
    const std::int64_t chunk = floorToEncoderFrame(std::max(modelWindowSamples - context - chunkReserveSamples, encoderFrameSamples));
    const bool warmup = !melChunkContext && modelVersion && isV3Family(*modelVersion);
    return {chunk, strideSamples(chunk), context, warmup ? noMelWarmupPrefixFrames_ * encoderFrameSamples : 0};
}

std::int64_t ChunkProcessor::strideSamples(std::int64_t chunkSamples) const {
    const auto overlap = static_cast<std::int64_t>(overlapSeconds_ * static_cast<double>(ASRConstants::sampleRate));
    const std::int64_t effectiveOverlap = floorToEncoderFrame(std::min(chunkSamples / 2, overlap));
    return floorToEncoderFrame(std::max(chunkSamples - effectiveOverlap, encoderFrameSamples));
}

std::vector<ChunkProcessor::ChunkStartDecision> ChunkProcessor::regularChunkStarts(std::int64_t strideSamples) const {
    std::vector<ChunkStartDecision> starts{{0, false}};
    for (std::int64_t start = strideSamples; start < totalSamples_; start += strideSamples) starts.push_back({start, false});
    return starts;
}

std::vector<ChunkProcessor::ChunkStartDecision> ChunkProcessor::silenceAlignedChunkStarts(std::int64_t chunkSamples,
                                                                                          std::int64_t strideSamples,
                                                                                          bool canUseWarmupPrefix) const {
    const std::int64_t total = totalSamples_;
    std::vector<ChunkStartDecision> starts{{0, false}};
    if (strideSamples >= total) return starts;
    const std::int64_t lastFrame = (total - 1) / encoderFrameSamples;

    struct Search {
        std::vector<float> energies;
        float bestEnergy = std::numeric_limits<float>::max();
        std::int64_t bestPosition = 0;
    };
    std::int64_t previous = 0;
    for (std::int64_t grid = strideSamples; grid < total; grid += strideSamples) {
        const std::int64_t latest = previous + chunkSamples - minimumOverlapSamples;
        const std::int64_t gridFrame = grid / encoderFrameSamples;
        const std::int64_t fallback = std::min(std::max(gridFrame * encoderFrameSamples, previous + encoderFrameSamples), latest);
        const auto search = [&](std::int64_t reach) {
            Search result;
            result.bestPosition = fallback;
            const std::int64_t last = std::min(gridFrame + reach, lastFrame);
            for (std::int64_t k = std::max<std::int64_t>(1, gridFrame - reach); k <= last; ++k) {
                const std::int64_t position = k * encoderFrameSamples;
                if (position <= previous || position > latest) continue;
                const float energy =
                    windowEnergy(std::max<std::int64_t>(0, position - energyHalfWindow), std::min(total, position + energyHalfWindow));
                result.energies.push_back(energy);
                if (energy < result.bestEnergy) {
                    result.bestEnergy = energy;
                    result.bestPosition = position;
                }
            }
            return result;
        };

        ChunkStartDecision decision{fallback, false};
        const Search wide = search(wideSearchFrames);
        const float wideMedian = wide.energies.empty() ? 0.0f : upperMedian(wide.energies);
        if (!wide.energies.empty() && accepted(wide.bestEnergy, wideMedian, wideAcceptance)) {
            decision = {wide.bestPosition, false};
            if (canUseWarmupPrefix) {
                decision.useWarmupPrefix = shouldUseWarmupPrefix(wide.bestPosition);
                const std::int64_t nextLatest = wide.bestPosition + chunkSamples - minimumOverlapSamples;
                // A quiet boundary that leaves both the grid point and the next chunk's latest
                // start in loud audio is not worth its warm-up.
                if (wideMedian > 0 && decision.useWarmupPrefix && wide.bestPosition < fallback && nextLatest < total &&
                    boundaryEnergyScore(fallback, energyHalfWindow) > warmupVeto * wideMedian &&
                    boundaryEnergyScore(nextLatest, energyHalfWindow) > warmupVeto * wideMedian)
                    decision = {fallback, false};
            }
        } else {
            const Search narrow = search(narrowSearchFrames);
            if (!narrow.energies.empty() &&
                accepted(narrow.bestEnergy, upperMedian(narrow.energies), narrowAcceptance))
                decision.start = narrow.bestPosition;
        }
        if (decision.start <= previous) decision.start = std::min(previous + strideSamples, total);
        starts.push_back(decision);
        previous = decision.start;
    }
    return starts;
}

float ChunkProcessor::boundaryEnergyScore(std::int64_t center, std::int64_t halfWindowSamples) const {
    return windowEnergy(std::max<std::int64_t>(0, center - halfWindowSamples), std::min(totalSamples_, center + halfWindowSamples));
}

bool ChunkProcessor::shouldUseWarmupPrefix(std::int64_t start) const {
    for (std::int64_t offset = 0; offset < warmupProbeSamples;) {
        const std::int64_t position = start + offset;
        if (position >= totalSamples_) return true;
        const std::int64_t length = std::min(warmupProbeBlock, totalSamples_ - position);
        if (std::sqrt(windowEnergy(position, position + length)) >= warmupProbeLevel) return true;
        offset += length;
    }
    return false;
}

std::int64_t ChunkProcessor::speechEndSamples() const {
    if (totalSamples_ < 1) return totalSamples_;
    for (std::int64_t end = totalSamples_;;) {
        const std::int64_t blockStart = std::max<std::int64_t>(0, end - encoderFrameSamples);
        if (std::sqrt(windowEnergy(blockStart, end)) >= speechEndLevel) return end;
        if (end <= encoderFrameSamples) return totalSamples_;
        end = blockStart;
    }
}

}  // namespace kestrune::asr
