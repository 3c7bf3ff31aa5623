// Token times of the Paraformer recognizer: firing positions of the upsampled CIF weights give
// nominal starts on a 20 ms grid; each token is then snapped to the run of speech energy (10 ms
// RMS envelope) nearest to its start, or placed by its duration when there is none.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "kestrune/asr/paraformer/paraformer_config.hpp"
#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {
namespace {

constexpr float fireThreshold = 0.9999f;
constexpr float secondsPerWeight = 0.02f;
constexpr double envelopeHop = 0.01;
constexpr std::int64_t shortestRun = 3;

std::vector<float> startsOf(const std::vector<std::int64_t>& positions) {
    std::vector<float> starts;
    for (const auto position : positions) starts.push_back(float(position) * secondsPerWeight);
    return starts;
}

}  // namespace

std::vector<std::int64_t> ParaformerManager::cifWoHiddenFireIndices(const std::vector<float>& alphas, float threshold) {
    std::vector<std::int64_t> positions;
    float integrated = 0.0f;
    for (std::size_t i = 0; i < alphas.size(); ++i) {
        integrated += alphas[i];
        if (integrated >= threshold) {
            positions.push_back(std::int64_t(i));
            integrated -= 1.0f;  // one whole token, not the threshold
        }
    }
    return positions;
}

std::vector<float> ParaformerManager::energyEnvelope(std::span<const float> audio, double sampleRate, double hopSec) {
    const auto hop = std::max<std::size_t>(1, std::size_t(sampleRate * hopSec));
    std::vector<float> envelope;
    if (hop >= audio.size()) return envelope;
    for (std::size_t k = 0; k < audio.size() / hop; ++k) {
        float squares = 0.0f;
        for (std::size_t i = k * hop; i < (k + 1) * hop; ++i) squares += audio[i] * audio[i];
        envelope.push_back(std::sqrt(squares / float(hop)));
    }
    return envelope;
}

std::vector<float> ParaformerManager::smooth(const std::vector<float>& values, int window) {
    if (window < 2 || std::size_t(window) >= values.size()) return values;
    const std::int64_t half = window / 2, count = std::int64_t(values.size());
    std::vector<float> smoothed(values.size());
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t from = std::max<std::int64_t>(0, i - half), to = std::min(count - 1, i + half);
        float sum = 0.0f;
        for (std::int64_t j = from; j <= to; ++j) sum += values[std::size_t(j)];
        smoothed[std::size_t(i)] = sum / float(to - from + 1);
    }
    return smoothed;
}

float ParaformerManager::percentile(std::vector<float> values, double q) {
    if (values.empty()) return 0.0f;
    std::sort(values.begin(), values.end());
    const auto index = std::clamp<std::int64_t>(std::int64_t(std::floor(q * double(values.size() - 1))), 0,
                                                std::int64_t(values.size()) - 1);
    return values[std::size_t(index)];
}

std::vector<ParaformerManager::TimedPiece> ParaformerManager::placeTokens(const std::vector<std::string>& pieces,
                                                                          const std::vector<float>& starts,
                                                                          const std::vector<float>& smoothed,
                                                                          float threshold, double audioSeconds) {
    const std::size_t timed = std::min(starts.size() - 1, pieces.size());
    std::vector<float> gaps;
    for (std::size_t i = 1; i < timed; ++i) gaps.push_back(starts[i] - starts[i - 1]);
    const float maxDuration = gaps.empty() ? 2.0f * 0.3f : 2.0f * percentile(gaps, 0.5);
    const auto frames = std::int64_t(smoothed.size());
    std::vector<TimedPiece> placed;
    double previousEnd = 0;
    for (std::size_t i = 0; i < timed; ++i) {
        const double start = starts[i];
        const double duration = i + 1 == timed ? std::min(audioSeconds - start, std::max(double(maxDuration), 0.4))
                                               : double(starts[i + 1] - starts[i]);
        const double searchEnd = std::min(start + 1.5 * duration + 0.15, audioSeconds);
        std::optional<std::pair<std::int64_t, std::int64_t>> chosen;
        if (!smoothed.empty() && searchEnd > previousEnd) {
            const auto lo = std::max<std::int64_t>(std::int64_t(previousEnd / envelopeHop), 0);
            const auto hi = std::min(std::max(lo, std::int64_t(searchEnd / envelopeHop)), frames - 1);
            if (lo < frames) {
                const auto centre = std::int64_t(start / envelopeHop);
                std::int64_t best = 0;
                for (std::int64_t f = lo; f <= hi;) {
                    if (!(smoothed[std::size_t(f)] > threshold)) {
                        ++f;
                        continue;
                    }
                    std::int64_t last = f;
                    while (last + 1 <= hi && smoothed[std::size_t(last + 1)] > threshold) ++last;
                    const auto distance = std::abs(f + last - 2 * centre);
                    if (last - f + 1 >= shortestRun && (!chosen || distance < best)) {
                        chosen = std::pair(f, last);
                        best = distance;
                    }
                    f = last + 1;
                }
            }
        }
        TimedPiece piece{pieces[i], previousEnd, 0};
        if (chosen) {
            piece.start = double(chosen->first) * envelopeHop;
            piece.end = double(chosen->second) * envelopeHop;
        } else {
            piece.end = std::min(previousEnd + (duration > 0.1 ? duration : 0.1), audioSeconds);
        }
        previousEnd = piece.end;
        placed.push_back(std::move(piece));
    }
    return placed;
}

std::vector<TimestampedSegment> ParaformerManager::joinPieces(const std::vector<TimedPiece>& pieces) {
    const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
    std::vector<TimestampedSegment> segments;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string text = pieces[i].text;
        const double start = pieces[i].start;
        double end = pieces[i].end;
        while (text.ends_with("@@")) {
            text.resize(text.size() - 2);
            if (i + 1 >= pieces.size()) break;
            ++i;
            std::string_view next = pieces[i].text;
            if (next.starts_with(mark)) next.remove_prefix(mark.size());
            text += next;
            end = pieces[i].end;
        }
        if (text.starts_with(mark)) text.erase(0, mark.size());
        if (!text.empty()) segments.push_back({std::max(start, 0.0), end, std::move(text)});
    }
    return segments;
}

std::vector<TimestampedSegment> ParaformerManager::timeTokens(const std::vector<std::string>& pieces,
                                                              const std::vector<float>& alphas,
                                                              std::span<const float> audio) {
    if (pieces.empty()) return {};
    std::vector<float> upsampled;
    for (const float alpha : alphas) upsampled.insert(upsampled.end(), 3, alpha);
    upsampled.push_back(ParaformerConfig::cifTailThreshold);
    auto positions = cifWoHiddenFireIndices(upsampled, fireThreshold);
    const auto wanted = pieces.size() + 1;
    if (positions.size() != wanted) {
        float sum = 0.0f;
        for (const float value : upsampled) sum += value;
        const float scale = float(wanted) / std::max(sum, 1e-6f);
        for (float& value : upsampled) value *= scale;
        positions = cifWoHiddenFireIndices(upsampled, fireThreshold);
    }
    if (positions.size() < 2) return {};
    const auto smoothed = smooth(energyEnvelope(audio, double(ParaformerConfig::sampleRate), envelopeHop), 3);
    const float threshold = smoothed.empty() ? 1e-4f : std::max(2.5f * percentile(smoothed, 0.1), 1e-4f);
    const double seconds = double(audio.size()) / double(ParaformerConfig::sampleRate);
    return joinPieces(placeTokens(pieces, startsOf(positions), smoothed, threshold, seconds));
}

}  // namespace kestrune::asr
