#include "kestrune/asr/parakeet/sliding_window/tdt/asr_token_postprocessing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string_view>

#include "kestrune/asr/parakeet/token_deduplication/sequence_matcher.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_constants.hpp"

namespace kestrune::asr {
namespace {

constexpr double leastTokenSeconds = 0.001;
constexpr std::ptrdiff_t boundedSearchTokens = 15;

std::string withSpacesForWordMarks(std::string text) {
    const auto mark = ASRConstants::sentencePieceWordBoundary;
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) text.replace(at, mark.size(), " ");
    return text;
}

struct TimedToken {
    std::int64_t id;
    std::int64_t timestamp;  // -1 when unknown
};

std::vector<TimedToken> timed(const std::vector<std::int64_t>& ids, const std::vector<std::int64_t>* timestamps) {
    const bool known = timestamps && timestamps->size() == ids.size();
    std::vector<TimedToken> tokens;
    tokens.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) tokens.push_back({ids[i], known ? (*timestamps)[i] : -1});
    return tokens;
}

}  // namespace

int tdtEmissionDelayFrames() {
    constexpr int fallback = 1;
    const char* raw = std::getenv("TDT_EMISSION_DELAY_FRAMES");
    if (!raw) return fallback;
    std::string_view text(raw);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return fallback;
    }
    if (text.empty()) return fallback;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

float calculateConfidence(std::int64_t tokenCount, bool isEmpty, const std::vector<float>& tokenConfidences,
                          const AppLogger& logger) {
    if (isEmpty) return ASRConstants::minConfidence;
    if (!tokenConfidences.empty() && static_cast<std::int64_t>(tokenConfidences.size()) == tokenCount) {
        const float sum = std::accumulate(tokenConfidences.begin(), tokenConfidences.end(), 0.0f);
        float mean = sum / static_cast<float>(tokenCount);
        mean = std::isnan(mean) ? ASRConstants::maxConfidence : std::min(mean, ASRConstants::maxConfidence);
        return std::max(mean, ASRConstants::minConfidence);
    }
    logger.warning("Expected token confidences but got none - this should not happen");
    return 0.5f;
}

std::vector<TokenTiming> createTokenTimings(const std::vector<std::int64_t>& tokenIds, const std::vector<std::int64_t>& timestamps,
                                            const std::vector<float>& confidences,
                                            const std::vector<std::int64_t>& tokenDurations,
                                            const std::map<std::int64_t, std::string>& vocabulary) {
    if (tokenIds.empty() || timestamps.size() != tokenIds.size() || confidences.size() != tokenIds.size()) return {};
    const bool durationsGiven = !tokenDurations.empty();
    const std::vector<std::int64_t> durations = durationsGiven ? tokenDurations : std::vector<std::int64_t>(tokenIds.size(), 0);

    struct Record {
        std::int64_t id, timestamp;
        float confidence;
        std::int64_t duration;
    };
    const std::size_t count = std::min(tokenIds.size(), durations.size());
    std::vector<Record> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) records.push_back({tokenIds[i], timestamps[i], confidences[i], durations[i]});
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.timestamp < b.timestamp; });

    const int delay = tdtEmissionDelayFrames();
    auto startOf = [&](const Record& record) {
        return static_cast<double>(std::max<std::int64_t>(record.timestamp - delay, 0)) * encoderFrameSeconds;
    };
    std::vector<TokenTiming> timings;
    timings.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const double start = startOf(record);
        double end;
        if (durationsGiven && record.duration > 0) {
            end = start + std::max(record.duration * encoderFrameSeconds, encoderFrameSeconds);
        } else if (i + 1 < records.size()) {
            end = std::max(startOf(records[i + 1]), start + encoderFrameSeconds);
        } else {
            end = start + encoderFrameSeconds;
        }
        end = std::max(end, start + leastTokenSeconds);
        const auto piece = vocabulary.find(record.id);
        std::string text = !vocabulary.empty() && piece != vocabulary.end() ? piece->second
                                                                            : "token_" + std::to_string(record.id);
        timings.push_back({withSpacesForWordMarks(std::move(text)), record.id, start, end, record.confidence});
    }
    return timings;
}

DuplicateRemoval removeDuplicateTokenSequence(const std::vector<std::int64_t>& previous, const std::vector<std::int64_t>& current,
                                              const DuplicateSearch& search, const AppLogger& logger) {
    const std::set<std::int64_t> punctuation =
        search.punctuationTokens.value_or(std::set<std::int64_t>(ASRConstants::punctuationTokens.begin(),
                                                        ASRConstants::punctuationTokens.end()));
    std::vector<std::int64_t> rest = current;
    std::vector<std::int64_t> restTimestamps;
    const std::vector<std::int64_t>* currentTimestamps = search.currentTimestamps;
    std::int64_t removed = 0;
    if (!previous.empty() && !current.empty() && previous.back() == current.front() &&
        punctuation.contains(current.front())) {
        rest.erase(rest.begin());
        if (currentTimestamps && !currentTimestamps->empty()) {
            restTimestamps.assign(currentTimestamps->begin() + 1, currentTimestamps->end());
            currentTimestamps = &restTimestamps;
        }
        removed = 1;
    }

    const auto before = timed(previous, search.previousTimestamps);
    const auto after = timed(rest, currentTimestamps);
    const auto tolerance = search.frameTolerance;
    auto sameToken = [tolerance](const TimedToken& a, const TimedToken& b) {
        if (a.id != b.id) return false;
        if (a.timestamp < 0 || b.timestamp < 0) return true;
        return std::abs(a.timestamp - b.timestamp) <= tolerance;
    };

    if (const auto exact = SequenceMatcher::findSuffixPrefixMatch(before, after, search.maxOverlap, sameToken)) {
        logger.debug("Found exact suffix-prefix overlap of length " + std::to_string(exact->length));
        return {std::vector<std::int64_t>(rest.begin() + exact->length, rest.end()), removed + exact->length};
    }
    const std::ptrdiff_t searchLength = std::min(static_cast<std::ptrdiff_t>(previous.size()), boundedSearchTokens);
    if (const auto bounded = SequenceMatcher::findBoundedSubstringMatch(before, after, searchLength,
                                                                        search.boundarySearchFrames, sameToken)) {
        const auto cut = bounded->rightStartIndex + bounded->length;
        logger.debug("Found duplicate sequence length=" + std::to_string(bounded->length) +
                     " at currStart=" + std::to_string(bounded->rightStartIndex) +
                     " (boundarySearch=" + std::to_string(search.boundarySearchFrames) + ")");
        return {std::vector<std::int64_t>(rest.begin() + cut, rest.end()), removed + cut};
    }
    return {rest, removed};
}

}  // namespace kestrune::asr
