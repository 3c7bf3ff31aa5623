#include "osmilune/core/transcription_utilities.hpp"

#include "osmilune/core/constants.hpp"
#include "osmilune/utilities/text_utilities.hpp"
#include "platform/base/sample_count.hpp"

#include <algorithm>
#include <cstdio>

namespace osmilune {

namespace {

TranscriptionSegment shifted(const TranscriptionSegment& segment, std::int64_t seekSamples, float seconds) {
    TranscriptionSegment moved = segment;
    moved.seek += seekSamples;
    moved.start += seconds;
    moved.end += seconds;
    if (moved.words) {
        for (WordTiming& word : *moved.words) {
            word.start += seconds;
            word.end += seconds;
        }
    }
    return moved;
}

}  // namespace

TranscriptionSegment TranscriptionUtilities::updateSegmentTimings(const TranscriptionSegment& segment, float seekTime) {
    return shifted(segment, platform::sampleCount(seekTime, static_cast<float>(Constants::sampleRate)), seekTime);
}

TranscriptionSegment TranscriptionUtilities::updateSegmentTimings(const TranscriptionSegment& segment,
                                                                  std::int64_t seekOffsetIndex) {
    return shifted(segment, seekOffsetIndex, static_cast<float>(seekOffsetIndex) / Constants::sampleRate);
}

std::vector<std::string> TranscriptionUtilities::formatSegments(const std::vector<TranscriptionSegment>& segments,
                                                                bool withTimestamps) {
    std::vector<std::string> lines;
    lines.reserve(segments.size());
    for (const TranscriptionSegment& segment : segments) {
        if (!withTimestamps) {
            lines.push_back(segment.text);
            continue;
        }
        char times[96];
        std::snprintf(times, sizeof times, "[%.2f --> %.2f] ", static_cast<double>(segment.start),
                      static_cast<double>(segment.end));
        lines.push_back(times + segment.text);
    }
    return lines;
}

std::shared_ptr<TranscriptionResult> TranscriptionUtilities::mergeTranscriptionResults(
    const std::vector<std::shared_ptr<TranscriptionResult>>& results,
    const std::optional<std::vector<WordTiming>>& confirmedWords) {
    std::string text;
    if (confirmedWords) {
        for (const WordTiming& word : *confirmedWords) text += word.word;
    } else {
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (i > 0) text += ' ';
            if (results[i]) text += results[i]->text();
        }
    }

    std::vector<TranscriptionSegment> segments;
    std::optional<std::string> language;
    TranscriptionTimings merged;
    // Every aggregate is 0 when no result is present.
    merged.pipelineStart = 0;
    merged.firstTokenTime = 0;
    merged.inputAudioSeconds = 0;
    double fullPipelineSum = 0;
    double latestEnd = 0;
    std::int64_t resultIndex = 0;
    for (const auto& result : results) {
        if (!result) continue;
        if (!language) language = result->language();
        std::int64_t segmentIndex = 0;
        for (TranscriptionSegment segment : result->segments()) {
            segment.id = resultIndex + segmentIndex++;
            segments.push_back(std::move(segment));
        }
        const TranscriptionTimings t = result->timings();
        const bool first = resultIndex == 0;
        merged.pipelineStart = first ? t.pipelineStart : std::min(merged.pipelineStart, t.pipelineStart);
        merged.firstTokenTime = first ? t.firstTokenTime : std::min(merged.firstTokenTime, t.firstTokenTime);
        latestEnd = first ? t.pipelineStart + t.fullPipeline : std::max(latestEnd, t.pipelineStart + t.fullPipeline);
        merged.inputAudioSeconds += t.inputAudioSeconds;
        for (double TranscriptionTimings::*field :
             {&TranscriptionTimings::modelLoading, &TranscriptionTimings::prewarmLoadTime,
              &TranscriptionTimings::encoderLoadTime, &TranscriptionTimings::decoderLoadTime,
              &TranscriptionTimings::tokenizerLoadTime}) {
            merged.*field = std::max(merged.*field, t.*field);
        }
        for (double TranscriptionTimings::*field :
             {&TranscriptionTimings::audioLoading, &TranscriptionTimings::audioProcessing,
              &TranscriptionTimings::logmels, &TranscriptionTimings::encoding, &TranscriptionTimings::decodingInit,
              &TranscriptionTimings::decodingLoop, &TranscriptionTimings::decodingPredictions,
              &TranscriptionTimings::decodingFiltering, &TranscriptionTimings::decodingSampling,
              &TranscriptionTimings::decodingFallback, &TranscriptionTimings::decodingWindowing,
              &TranscriptionTimings::decodingKvCaching, &TranscriptionTimings::decodingWordTimestamps,
              &TranscriptionTimings::decodingNonPrediction, &TranscriptionTimings::totalAudioProcessingRuns,
              &TranscriptionTimings::totalLogmelRuns, &TranscriptionTimings::totalEncodingRuns,
              &TranscriptionTimings::totalDecodingLoops, &TranscriptionTimings::totalKVUpdateRuns,
              &TranscriptionTimings::totalTimestampAlignmentRuns, &TranscriptionTimings::totalDecodingFallbacks,
              &TranscriptionTimings::totalDecodingWindows}) {
            merged.*field += t.*field;
        }
        fullPipelineSum += t.fullPipeline;
        ++resultIndex;
    }
    // Results that ran side by side count once: no longer than the span they cover.
    merged.fullPipeline = std::min(fullPipelineSum, latestEnd - merged.pipelineStart);
    return std::make_shared<TranscriptionResult>(std::move(text), std::move(segments), language.value_or("en"),
                                                 merged, std::nullopt);
}

std::vector<WordTiming> TranscriptionUtilities::findLongestCommonPrefix(const std::vector<WordTiming>& first,
                                                                        const std::vector<WordTiming>& second) {
    std::vector<WordTiming> prefix;
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
        if (normalized(first[i].word) != normalized(second[i].word)) break;
        prefix.push_back(second[i]);
    }
    return prefix;
}

std::vector<WordTiming> TranscriptionUtilities::findLongestDifferentSuffix(const std::vector<WordTiming>& first,
                                                                           const std::vector<WordTiming>& second) {
    const std::size_t common = findLongestCommonPrefix(first, second).size();
    return {second.begin() + static_cast<std::ptrdiff_t>(common), second.end()};
}

}  // namespace osmilune
