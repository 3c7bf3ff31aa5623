#include "kestrune/tts/lux_tts/pipeline/lux_tts_continuation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kestrune/tts/lux_tts/lux_tts_constants.hpp"
#include "platform/unicode/graphemes.hpp"

namespace kestrune::tts::LuxTtsContinuation {

std::int64_t maxSpanTokens(std::int64_t promptFrames, std::int64_t promptTokenCount, double speed) {
    const std::int64_t room = LuxTtsConstants::maxTokens - 1 - promptTokenCount;
    const std::int64_t spanLimit = LuxTtsConstants::continuationSpanTokens;
    if (promptFrames < 1 || promptTokenCount < 1 || !(speed > 0)) return std::clamp<std::int64_t>(room, 1, spanLimit);
    const double framesPerToken = static_cast<double>(promptFrames) / static_cast<double>(promptTokenCount);
    const double frameLimited = std::floor(speed * LuxTtsConstants::continuationSpanFrameBudget / framesPerToken);
    const double limit = std::min({static_cast<double>(room), static_cast<double>(spanLimit), frameLimited});
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(limit));
}

std::vector<std::vector<std::int64_t>> chunks(std::span<const std::int64_t> tokenIds, std::int64_t maxTokens,
                                              const TokenSet& boundaryTokenIds) {
    const auto n = static_cast<std::int64_t>(tokenIds.size());
    if (n == 0) return {};
    if (n <= maxTokens) return {std::vector<std::int64_t>(tokenIds.begin(), tokenIds.end())};
    const std::int64_t count = (n + maxTokens - 1) / maxTokens;
    const std::int64_t tolerance = std::max<std::int64_t>(maxTokens, 4) / 4;
    std::vector<std::vector<std::int64_t>> spans;
    std::int64_t start = 0;
    for (std::int64_t i = 0; i < count - 1; ++i) {
        const std::int64_t remaining = count - i;
        const auto ideal = start + static_cast<std::int64_t>(
                                       std::round(static_cast<double>(n - start) / static_cast<double>(remaining)));
        const std::int64_t lower = std::max(start + 1, n - (remaining - 1) * maxTokens);
        const std::int64_t upper = std::min(start + maxTokens, n - (remaining - 1));
        std::int64_t cut = -1;
        for (std::int64_t c = std::max(ideal - tolerance, lower); c <= std::min(ideal + tolerance, upper); ++c)
            if (boundaryTokenIds.contains(tokenIds[c - 1]) && (cut < 0 || std::abs(c - ideal) < std::abs(cut - ideal)))
                cut = c;
        if (cut < 0) cut = std::clamp(ideal, lower, std::max(lower, upper));
        spans.emplace_back(tokenIds.begin() + start, tokenIds.begin() + cut);
        start = cut;
    }
    spans.emplace_back(tokenIds.begin() + start, tokenIds.end());
    return spans;
}

std::int64_t expectedPauseCount(std::span<const std::int64_t> tokenIds, const TokenSet& pauseTokenIds,
                                const TokenSet& boundaryTokenIds) {
    auto end = tokenIds.size();
    while (end > 0 && boundaryTokenIds.contains(tokenIds[end - 1])) --end;
    return std::count_if(tokenIds.begin(), tokenIds.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](std::int64_t id) { return pauseTokenIds.contains(id); });
}

std::vector<double> textPausePositions(std::string_view text) {
    const auto characters = platform::unicode::graphemes(text);
    const auto count = characters.size();
    static const std::unordered_set<std::string_view> marks = {"\u2026", "\"", "(", ")", "[", "]", "\u00AB", "\u00BB"};
    std::vector<double> positions;
    for (std::size_t i = 0; i < count;) {
        const double position = static_cast<double>(i) / static_cast<double>(count);
        if (i + 2 < count && characters[i] == "." && characters[i + 1] == "." && characters[i + 2] == ".") {
            positions.push_back(position);
            i += 3;
        } else {
            if (marks.contains(characters[i])) positions.push_back(position);
            ++i;
        }
    }
    return positions;
}

std::vector<std::int64_t> spanPauseAllowances(std::span<const std::int64_t> spanLengths,
                                              std::span<const double> positions) {
    std::vector<std::int64_t> allowances(spanLengths.size(), 0);
    if (spanLengths.empty()) return allowances;
    std::int64_t total = 0;
    for (const auto length : spanLengths) total += length;
    if (total < 1) return allowances;
    for (const double position : positions) {
        const auto index = static_cast<std::int64_t>(position * static_cast<double>(total));
        std::size_t span = spanLengths.size() - 1;
        std::int64_t runningSum = 0;
        for (std::size_t s = 0; s < spanLengths.size(); ++s) {
            runningSum += spanLengths[s];
            if (runningSum > index) {
                span = s;
                break;
            }
        }
        ++allowances[span];
    }
    return allowances;
}

void fitPromptLength(std::vector<float>& samples, std::int64_t frames) {
    samples.resize(static_cast<std::size_t>(std::max<std::int64_t>(frames, 0) * LuxTtsConstants::hopLength), 0.0f);
}

bool endsWithPausePunctuation(std::span<const std::int64_t> tokenIds, const TokenSet& pauseTokenIds,
                              const TokenSet& boundaryTokenIds) {
    for (auto id = tokenIds.rbegin(); id != tokenIds.rend(); ++id) {
        const bool skipped = boundaryTokenIds.contains(*id) && !pauseTokenIds.contains(*id);
        if (!skipped) return pauseTokenIds.contains(*id);
    }
    return false;
}

SpeechRuns speechRuns(std::span<const float> samples, std::int64_t sampleRate) {
    if (sampleRate < 1 || samples.empty()) return {};
    const std::int64_t window = sampleRate < 100 ? 1 : sampleRate / 100;
    const auto sampleCount = static_cast<std::int64_t>(samples.size());
    if (window > sampleCount) return {{}, window};
    float peak = 0;
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    if (!(peak > 0)) return {{}, window};
    const double threshold = static_cast<double>(peak) * peak * std::pow(10.0, LuxTtsConstants::pauseFloorDb / 10.0);
    const std::int64_t minimumRun =
        std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(sampleRate * 0.05 / static_cast<double>(window))), 1);
    const std::int64_t windows = sampleCount / window;
    SpeechRuns result{{}, window};
    std::int64_t open = -1;
    for (std::int64_t k = 0; k <= windows; ++k) {
        bool speech = false;
        if (k < windows) {
            double sum = 0;
            for (std::int64_t i = k * window; i < (k + 1) * window; ++i) sum += static_cast<double>(samples[i]) * samples[i];
            speech = sum / static_cast<double>(window) > threshold;
        }
        if (speech && open < 0) {
            open = k;
        } else if (!speech && open >= 0) {
            if (k - open >= minimumRun) result.runs.emplace_back(open, k);
            open = -1;
        }
    }
    return result;
}

std::int64_t innerPauseCount(const SpeechRuns& runs, std::int64_t sampleRate) {
    if (runs.runs.size() < 2) return 0;
    const std::int64_t minimumGap = std::max<std::int64_t>(
        static_cast<std::int64_t>(
            std::ceil(sampleRate * LuxTtsConstants::pauseMinimumSeconds / static_cast<double>(runs.windowSize))),
        1);
    std::int64_t pauses = 0;
    for (std::size_t i = 1; i < runs.runs.size(); ++i)
        if (runs.runs[i].first - runs.runs[i - 1].second >= minimumGap) ++pauses;
    return pauses;
}

void appendWithCrossfade(std::span<const float> chunk, std::vector<float>& output, std::int64_t crossfadeSamples) {
    if (output.empty()) {
        output.assign(chunk.begin(), chunk.end());
        return;
    }
    if (chunk.empty()) return;
    const std::int64_t n = std::min({crossfadeSamples, static_cast<std::int64_t>(output.size()),
                                     static_cast<std::int64_t>(chunk.size())});
    if (n < 1) {
        output.insert(output.end(), chunk.begin(), chunk.end());
        return;
    }
    const std::size_t base = output.size() - static_cast<std::size_t>(n);
    if (n == 1) {
        output.back() = (output.back() + chunk[0]) * 0.5f;
    } else {
        for (std::int64_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            output[base + i] = (1 - t) * output[base + i] + t * chunk[i];
        }
    }
    output.insert(output.end(), chunk.begin() + n, chunk.end());
}

}  // namespace kestrune::tts::LuxTtsContinuation
