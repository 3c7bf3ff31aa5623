#include "osmilune/core/text/segment_seeker.hpp"

#include "osmilune/core/constants.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "platform/ml/tensor.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace osmilune {

namespace {

constexpr float secondsPerFrame = 0.02f;
constexpr std::array<std::string_view, 6> sentenceEndMarks{".", "\u3002", "!", "\uFF01", "?", "\uFF1F"};

float timestampSeconds(std::int64_t token, std::int64_t timeToken) {
    return static_cast<float>(token - timeToken) * secondsPerFrame;
}

bool beginsWithWordSpace(std::string_view text) {
    std::size_t position = 0;
    return !text.empty() && platform::unicode::isSpaceOrTab(platform::unicode::decodeNext(text, position));
}

// An empty text is contained in no punctuation string.
bool containedIn(std::string_view punctuations, std::string_view text) {
    return !text.empty() && punctuations.find(text) != std::string_view::npos;
}

bool isSentenceEnd(const std::string& word) {
    return std::find(sentenceEndMarks.begin(), sentenceEndMarks.end(), word) != sentenceEndMarks.end();
}

void appendTokens(WordTiming& into, const WordTiming& word) {
    into.word += word.word;
    into.tokens.insert(into.tokens.end(), word.tokens.begin(), word.tokens.end());
}

}  // namespace

SeekPointAndSegments SegmentSeeker::findSeekPointAndSegments(const DecodingResult& decodingResult,
                                                             const DecodingOptions& options,
                                                             std::int64_t allSegmentsCount, std::int64_t currentSeek,
                                                             std::int64_t segmentSize, std::int64_t sampleRate,
                                                             std::int64_t timeToken, std::int64_t /*specialToken*/,
                                                             const WhisperTokenizer& tokenizer) const {
    if (options.noSpeechThreshold && decodingResult.noSpeechProb > *options.noSpeechThreshold) {
        const bool confident = options.logProbThreshold && decodingResult.avgLogProb > *options.logProbThreshold;
        if (!confident) return {currentSeek + segmentSize, std::nullopt};
    }

    const auto& tokens = decodingResult.tokens;
    const std::size_t count = tokens.size();
    const float timeOffset = static_cast<float>(currentSeek) / static_cast<float>(sampleRate);
    const std::int64_t specialBegin = tokenizer.specialTokens().specialTokenBegin;

    std::vector<bool> isTimestamp(count);
    for (std::size_t i = 0; i < count; ++i) isTimestamp[i] = tokens[i] >= timeToken;
    const bool singleTimestampEnding =
        count >= 3 && !isTimestamp[count - 3] && isTimestamp[count - 2] && !isTimestamp[count - 1];
    const bool noTimestampEnding =
        count >= 3 && !isTimestamp[count - 3] && !isTimestamp[count - 2] && !isTimestamp[count - 1];

    std::vector<std::size_t> sliceEnds;
    for (std::size_t i = 1; i < count; ++i) {
        if (isTimestamp[i] && isTimestamp[i - 1]) sliceEnds.push_back(i);
    }

    auto sliceText = [&](std::size_t begin, std::size_t end) {
        std::vector<std::int64_t> textTokens;
        for (std::size_t i = begin; i < end; ++i) {
            if (!options.skipSpecialTokens || tokens[i] < specialBegin) textTokens.push_back(tokens[i]);
        }
        return tokenizer.decode(textTokens);
    };
    auto makeSegment = [&](std::size_t begin, std::size_t end, float start, float stop) {
        TranscriptionSegment segment;
        segment.id = allSegmentsCount;
        segment.seek = currentSeek;
        segment.start = start;
        segment.end = stop;
        segment.text = sliceText(begin, end);
        segment.tokens.assign(tokens.begin() + begin, tokens.begin() + end);
        const auto& logProbs = decodingResult.tokenLogProbs;
        const std::size_t logEnd = std::min(end, logProbs.size());
        if (begin < logEnd) segment.tokenLogProbs.assign(logProbs.begin() + begin, logProbs.begin() + logEnd);
        segment.temperature = decodingResult.temperature;
        segment.avgLogprob = decodingResult.avgLogProb;
        segment.compressionRatio = decodingResult.compressionRatio;
        segment.noSpeechProb = decodingResult.noSpeechProb;
        return segment;
    };

    if (sliceEnds.empty()) {
        float duration = static_cast<float>(segmentSize) / static_cast<float>(sampleRate);
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
            if (*it > timeToken) {
                duration = timestampSeconds(*it, timeToken);
                break;
            }
        }
        return {currentSeek + segmentSize,
                std::vector<TranscriptionSegment>{makeSegment(0, count, timeOffset, timeOffset + duration)}};
    }

    if (singleTimestampEnding) {
        sliceEnds.push_back(count - 1);  // the lone timestamp closes the final segment
    } else if (noTimestampEnding) {
        sliceEnds.push_back(count);
    }

    std::vector<TranscriptionSegment> segments;
    std::size_t sliceStart = 0;
    for (std::size_t sliceEnd : sliceEnds) {
        std::optional<float> first;
        float last = 0;
        for (std::size_t i = sliceStart; i < sliceEnd; ++i) {
            if (!isTimestamp[i]) continue;
            if (!first) first = timestampSeconds(tokens[i], timeToken);
            last = timestampSeconds(tokens[i], timeToken);
        }
        auto segment = makeSegment(sliceStart, sliceEnd, timeOffset + first.value_or(0), timeOffset + last);
        segment.id = allSegmentsCount + static_cast<std::int64_t>(segments.size());
        segments.push_back(std::move(segment));
        sliceStart = sliceEnd;
    }

    if (noTimestampEnding) return {currentSeek + segmentSize, std::move(segments)};
    const std::int64_t seekToken = singleTimestampEnding ? tokens[sliceStart - 1] : tokens[sliceStart];
    const float advance =
        static_cast<float>(seekToken - timeToken) * secondsPerFrame * static_cast<float>(sampleRate);
    return {currentSeek + seekSamples(advance), std::move(segments)};
}

CostAndTrace SegmentSeeker::minCostAndTrace(double costDiagonal, double costUp, double costLeft,
                                            double matrixValue) const {
    const double c0 = costDiagonal - matrixValue;
    const double c1 = costUp - matrixValue;
    const double c2 = costLeft - matrixValue;
    if (c0 < c1 && c0 < c2) return {c0, 0};
    if (c1 < c0 && c1 < c2) return {c1, 1};
    return {c2, 2};
}

WarpingPath SegmentSeeker::dynamicTimeWarping(const platform::ml::MultiArray& matrix) const {
    const auto& shape = matrix.shape();
    if (shape.size() != 2 || shape[0] < 1 || shape[1] < 1) {
        throw WhisperError::segmentingFailed("Invalid alignment matrix shape");
    }
    const std::int64_t rows = shape[0];
    const std::int64_t columns = shape[1];
    const std::int64_t width = columns + 1;
    const auto values = matrix.toFloats();

    std::vector<double> cost(static_cast<std::size_t>((rows + 1) * width), std::numeric_limits<double>::infinity());
    std::vector<std::int64_t> trace(cost.size(), -1);
    cost[0] = 0;
    for (std::int64_t j = 1; j <= columns; ++j) trace[j] = 2;
    for (std::int64_t i = 1; i <= rows; ++i) trace[i * width] = 1;
    for (std::int64_t i = 1; i <= rows; ++i) {
        for (std::int64_t j = 1; j <= columns; ++j) {
            const double x = values[(i - 1) * columns + (j - 1)];
            const auto cell = minCostAndTrace(cost[(i - 1) * width + j - 1], cost[(i - 1) * width + j],
                                              cost[i * width + j - 1], x);
            cost[i * width + j] = cell.cost;
            trace[i * width + j] = cell.trace;
        }
    }
    return backtrace(trace, rows + 1, width);
}

WarpingPath SegmentSeeker::backtrace(const std::vector<std::int64_t>& traceMatrix, std::int64_t rows,
                                     std::int64_t columns) const {
    WarpingPath path;
    std::int64_t i = rows - 1;
    std::int64_t j = columns - 1;
    while (i > 0 || j > 0) {
        path.textIndices.push_back(i - 1);
        path.timeIndices.push_back(j - 1);
        switch (traceMatrix.at(static_cast<std::size_t>(i * columns + j))) {
        case 0: --i; --j; break;
        case 1: --i; break;
        case 2: --j; break;
        default: throw WhisperError::segmentingFailed("Invalid alignment matrix shape");
        }
    }
    std::reverse(path.textIndices.begin(), path.textIndices.end());
    std::reverse(path.timeIndices.begin(), path.timeIndices.end());
    return path;
}

std::vector<WordTiming> SegmentSeeker::findAlignment(const std::vector<std::int64_t>& wordTokenIds,
                                                     const platform::ml::MultiArray& alignmentWeights,
                                                     const std::vector<float>& tokenLogProbs,
                                                     const WhisperTokenizer& tokenizer,
                                                     const TranscriptionTimings& /*timings*/) const {
    const auto path = dynamicTimeWarping(alignmentWeights);
    const auto split = tokenizer.splitToWordTokens(wordTokenIds);
    if (split.wordTokens.size() < 2) return {};

    std::vector<float> startTimes{0.0f};
    std::vector<float> endTimes;
    for (std::size_t p = 1; p < path.textIndices.size(); ++p) {
        if (path.textIndices[p] != path.textIndices[p - 1]) {
            const float jump = static_cast<float>(path.timeIndices[p]) * secondsPerFrame;
            startTimes.push_back(jump);
            endTimes.push_back(jump);
        }
    }
    endTimes.push_back(path.timeIndices.empty() ? 1500 * secondsPerFrame
                                                : static_cast<float>(path.timeIndices.back()) * secondsPerFrame);

    std::vector<WordTiming> words;
    std::size_t a = 0;
    for (std::size_t k = 0; k < split.wordTokens.size() && k < split.words.size(); ++k) {
        const std::size_t n = split.wordTokens[k].size();
        if (n == 0) continue;
        const std::size_t b = a + n - 1;
        if (b >= endTimes.size() || a >= startTimes.size()) {
            throw WhisperError::segmentingFailed("Word alignment does not cover the window's tokens");
        }
        float sum = 0;
        std::size_t counted = 0;
        for (std::size_t p = a; p <= b && p < tokenLogProbs.size(); ++p, ++counted) sum += tokenLogProbs[p];
        words.push_back({split.words[k], split.wordTokens[k], startTimes[a], endTimes[b],
                         std::exp(sum / static_cast<float>(counted))});
        a = b + 1;
    }
    return words;
}

WordDurationConstraints SegmentSeeker::calculateWordDurationConstraints(const std::vector<WordTiming>& alignment) const {
    std::vector<float> durations;
    for (const auto& word : alignment) {
        const float duration = word.end - word.start;
        if (duration > 0) durations.push_back(duration);
    }
    std::sort(durations.begin(), durations.end());
    const float median = durations.empty() ? 0.0f : durations[durations.size() / 2];
    const float constrained = std::min(median, 0.7f);
    return {constrained, constrained * 2};
}

std::vector<WordTiming> SegmentSeeker::truncateLongWordsAtSentenceBoundaries(const std::vector<WordTiming>& alignment,
                                                                             float maxDuration) const {
    auto words = alignment;
    if (words.size() < 2) return words;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].end - words[i].start <= maxDuration) continue;
        if (isSentenceEnd(words[i].word)) {
            words[i].end = words[i].start + maxDuration;
        } else if (isSentenceEnd(words[i - 1].word)) {
            words[i].start = words[i].end - maxDuration;
        }
    }
    return words;
}

std::vector<WordTiming> SegmentSeeker::mergePunctuations(const std::vector<WordTiming>& alignment,
                                                         std::string_view prepended,
                                                         std::string_view appended) const {
    if (alignment.empty()) return {};

    // A word after an opening mark joins it and takes its own timing.
    std::vector<WordTiming> prepend;
    std::optional<WordTiming> heldBack;
    if (containedIn(prepended, platform::unicode::trimmingSpacesAndTabs(alignment[0].word))) {
        heldBack = alignment[0];
    } else {
        prepend.push_back(alignment[0]);
    }
    for (std::size_t i = 1; i < alignment.size(); ++i) {
        const auto& current = alignment[i];
        const auto& previous = alignment[i - 1].word;
        const bool opening = beginsWithWordSpace(previous) && containedIn(prepended, platform::unicode::trimmingSpacesAndTabs(previous));
        if (opening && (!prepend.empty() || heldBack)) {
            if (prepend.empty()) {
                prepend.push_back(*heldBack);
                heldBack.reset();
            }
            auto& last = prepend.back();
            appendTokens(last, current);
            last.start = current.start;
            last.end = current.end;
            last.probability = current.probability;
        } else {
            prepend.push_back(current);
        }
    }
    if (prepend.empty()) return {};

    // A closing mark joins the word before it, which keeps its timing.
    std::vector<WordTiming> append{prepend[0]};
    for (std::size_t i = 1; i < prepend.size(); ++i) {
        const auto& current = prepend[i];
        const auto& previous = prepend[i - 1].word;
        const bool previousEndsWithSpace = !previous.empty() && previous.back() == ' ';
        if (!previousEndsWithSpace && containedIn(appended, platform::unicode::trimmingSpacesAndTabs(current.word))) {
            appendTokens(append.back(), current);
        } else {
            append.push_back(current);
        }
    }

    std::vector<WordTiming> kept;
    for (auto& word : append) {
        if (word.word.empty() || containedIn(appended, word.word) || containedIn(prepended, word.word)) continue;
        kept.push_back(std::move(word));
    }
    return kept;
}

std::vector<TranscriptionSegment> SegmentSeeker::updateSegmentsWithWordTimings(
    const std::vector<TranscriptionSegment>& segments, const std::vector<WordTiming>& mergedAlignment,
    std::int64_t seek, float lastSpeechTimestamp, float constrainedMedianDuration, float maxDuration,
    const WhisperTokenizer& tokenizer) const {
    const float timeOffset = static_cast<float>(seek) / static_cast<float>(Constants::sampleRate);
    const std::int64_t specialBegin = tokenizer.specialTokens().specialTokenBegin;
    const float median = constrainedMedianDuration;
    float lastSpeech = lastSpeechTimestamp;
    std::size_t cursor = 0;

    std::vector<TranscriptionSegment> updated;
    for (const auto& segment : segments) {
        const auto textTokenCount = static_cast<std::size_t>(std::count_if(
            segment.tokens.begin(), segment.tokens.end(), [&](std::int64_t token) { return token < specialBegin; }));
        std::size_t savedTokens = 0;
        std::vector<WordTiming> words;
        while (cursor < mergedAlignment.size() && savedTokens < textTokenCount) {
            const auto& timing = mergedAlignment[cursor++];
            std::vector<std::int64_t> textTokens;
            for (auto token : timing.tokens) {
                if (token < specialBegin) textTokens.push_back(token);
            }
            if (textTokens.empty()) continue;
            WordTiming word;
            word.word = textTokens.size() != timing.tokens.size() ? tokenizer.decode(textTokens) : timing.word;
            word.start = tarvenic::rounded(timeOffset + timing.start, 2);
            word.end = tarvenic::rounded(timeOffset + timing.end, 2);
            if (word.end - word.start < 0.25f * median) {
                std::optional<float> previousEnd;
                if (!words.empty()) {
                    previousEnd = words.back().end;
                } else if (!updated.empty()) {
                    previousEnd = updated.back().end;
                }
                if (previousEnd && *previousEnd < word.start) {
                    word.start = tarvenic::rounded(word.start - std::min(word.start - *previousEnd, 0.5f * median), 2);
                }
            }
            word.probability = tarvenic::rounded(timing.probability, 2);
            savedTokens += textTokens.size();
            word.tokens = std::move(textTokens);
            words.push_back(std::move(word));
        }

        TranscriptionSegment result = segment;
        if (!words.empty()) {
            auto& first = words.front();
            const bool pauseBefore = first.end - lastSpeech > 4 * median;
            const bool longFirst = first.end - first.start > maxDuration ||
                                   (words.size() > 1 && words[1].end - first.start > 2 * maxDuration);
            if (pauseBefore && longFirst) {
                if (words.size() > 1 && words[1].end - words[1].start > maxDuration) {
                    const float boundary = std::max(words[1].end * 0.5f, words[1].end - maxDuration);
                    first.end = boundary;
                    words[1].start = boundary;
                }
                first.start = std::max(first.end - maxDuration, lastSpeech);
            }
            if (segment.start < first.end && first.start < segment.start - 0.5f) {
                first.start = std::max(0.0f, std::min(segment.start, first.end - median));
            } else {
                result.start = first.start;
            }
            auto& last = words.back();
            if (last.start < segment.end && segment.end + 0.5f < last.end) {
                last.end = std::max(last.start + median, segment.end);
            } else {
                result.end = last.end;
            }
            lastSpeech = result.end;
        }
        result.words = std::move(words);
        updated.push_back(std::move(result));
    }
    return updated;
}

std::optional<std::vector<TranscriptionSegment>> SegmentSeeker::addWordTimestamps(
    const std::vector<TranscriptionSegment>& segments, const platform::ml::MultiArray& alignmentWeights,
    const WhisperTokenizer& tokenizer, std::int64_t seek, std::int64_t /*segmentSize*/,
    const std::string& prependPunctuations, const std::string& appendPunctuations, float lastSpeechTimestamp,
    const DecodingOptions& /*options*/, const TranscriptionTimings& timings) const {
    // A silent window has nothing to align.
    if (segments.empty()) return segments;

    std::vector<std::int64_t> wordTokenIds;
    std::vector<float> logProbs;
    for (const auto& segment : segments) {
        for (std::size_t i = 0; i < segment.tokens.size(); ++i) {
            const auto token = segment.tokens[i];
            wordTokenIds.push_back(token);
            if (i >= segment.tokenLogProbs.size()) continue;
            const auto found = segment.tokenLogProbs[i].find(token);
            if (found != segment.tokenLogProbs[i].end()) logProbs.push_back(found->second);
        }
    }

    const auto& shape = alignmentWeights.shape();
    if (shape.empty()) throw WhisperError::segmentingFailed("Invalid shape in alignmentWeights");
    const auto rows = static_cast<std::int64_t>(wordTokenIds.size());
    const std::int64_t columns = shape.back();
    const std::int64_t weightRows = columns > 0 ? alignmentWeights.count() / columns : 0;
    if (weightRows < rows) {
        throw WhisperError::segmentingFailed("Alignment weights hold fewer rows than the window's tokens");
    }

    platform::ml::MultiArray matrix({rows, columns}, alignmentWeights.dataType());
    const bool rawRows = platform::ml::elementSize(alignmentWeights.dataType()) == 2 &&
                         alignmentWeights.strides().back() == 1;
    for (std::int64_t k = 0; k < rows; ++k) {
        if (rawRows) {
            const auto* source = static_cast<const char*>(alignmentWeights.dataPointer()) +
                                 alignmentWeights.offsetOfFlat(k * columns) * 2;
            std::memcpy(static_cast<char*>(matrix.dataPointer()) + k * columns * 2, source,
                        static_cast<std::size_t>(columns) * 2);
        } else {
            for (std::int64_t j = 0; j < columns; ++j) {
                matrix.setValue(k * columns + j, alignmentWeights.value(k * columns + j));
            }
        }
    }
    tarvenic::Logging::debug("Alignment weights shape: " + platform::ml::shapeText(matrix.shape()));

    const auto alignment = findAlignment(wordTokenIds, matrix, logProbs, tokenizer, timings);
    const auto constraints = calculateWordDurationConstraints(alignment);
    const auto truncated = truncateLongWordsAtSentenceBoundaries(alignment, constraints.maxDuration);
    const auto merged =
        truncated.empty() ? truncated : mergePunctuations(truncated, prependPunctuations, appendPunctuations);
    return updateSegmentsWithWordTimings(segments, merged, seek, lastSpeechTimestamp, constraints.constrainedMedian,
                                         constraints.maxDuration, tokenizer);
}

}  // namespace osmilune
