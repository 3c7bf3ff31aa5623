#include "osmilune/core/audio/audio_chunker.hpp"

#include "osmilune/core/audio/energy_vad.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/transcription_utilities.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "platform/base/number_description.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <cmath>

namespace osmilune {

namespace {

std::string seconds(std::int64_t sample) {
    return platform::fixedText(static_cast<float>(sample) / static_cast<float>(Constants::sampleRate), 2);
}

AudioChunk makeChunk(const std::vector<float>& audio, std::int64_t start, std::int64_t end) {
    tarvenic::Logging::debug("Found chunk from " + seconds(start) + " to " + seconds(end));
    return {start, std::vector<float>(audio.begin() + start, audio.begin() + end)};
}

}  // namespace

VADAudioChunker::VADAudioChunker(std::int64_t windowPadding, std::shared_ptr<const VoiceActivityDetector> vad)
    : windowPadding_(windowPadding), vad_(vad ? std::move(vad) : std::make_shared<EnergyVAD>()) {}

std::vector<AudioChunk> VADAudioChunker::chunkAll(const std::vector<float>& audioArray, std::int64_t maxChunkLength,
                                                  const std::optional<DecodingOptions>& decodeOptions) const {
    const auto total = static_cast<std::int64_t>(audioArray.size());
    if (maxChunkLength >= total) return {AudioChunk{0, audioArray}};

    const DecodingOptions options = decodeOptions.value_or(DecodingOptions{});
    std::vector<AudioChunk> chunks;
    for (auto [clipStart, clipEnd] : options.prepareSeekClips(total)) {
        const std::int64_t limit = clipEnd - windowPadding_;
        const std::int64_t clipStop = std::min(clipEnd, total);
        std::int64_t start = clipStart;
        while (start < limit) {
            if (start < 0 || start >= total)
                throw WhisperError::audioProcessingFailed("startIndex is outside the buffer size");
            std::int64_t end;
            if (start + maxChunkLength >= clipEnd) {
                end = clipStop;
            } else {
                const std::int64_t windowEnd = std::min(start + maxChunkLength, total);
                const std::int64_t half = start + (windowEnd - start) / 2;
                const std::vector<float> secondHalf(audioArray.begin() + half, audioArray.begin() + windowEnd);
                auto silence = vad_->findLongestSilence(vad_->voiceActivity(secondHalf));
                end = silence ? half + (silence->first + (silence->second - silence->first) / 2) *
                                           vad_->frameLengthSamples()
                              : windowEnd;
            }
            if (end <= start) break;
            chunks.push_back(makeChunk(audioArray, start, end));
            start = end;
        }
        // The last samples of the clip, too few for another cut, are transcribed as well.
        if (start >= std::max<std::int64_t>(limit, 0) && start >= 0 && start < clipStop)
            chunks.push_back(makeChunk(audioArray, start, clipStop));
    }
    return chunks;
}

std::vector<std::shared_ptr<TranscriptionResult>> AudioChunking::updateSeekOffsetsForResults(
    const std::vector<ChunkOutcome>& chunkedResults, const std::vector<AudioChunk>& audioChunks) {
    std::vector<std::shared_ptr<TranscriptionResult>> shifted;
    for (std::size_t i = 0; i < chunkedResults.size() && i < audioChunks.size(); ++i) {
        const ChunkOutcome& outcome = chunkedResults[i];
        if (outcome.error) {
            std::string description;
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception& error) {
                description = error.what();
            } catch (...) {
                description = "unknown error";
            }
            tarvenic::Logging::debug("Error transcribing chunk " + std::to_string(i) + ": " + description);
            continue;
        }
        // Through single precision, as the times are 32-bit; an offset may come out one short.
        const float seekTime =
            static_cast<float>(audioChunks[i].seekOffsetIndex) / static_cast<float>(Constants::sampleRate);
        for (const auto& result : outcome.results) {
            auto segments = result->segments();
            for (auto& segment : segments) segment = TranscriptionUtilities::updateSegmentTimings(segment, seekTime);
            result->setSeekTime(seekTime);
            result->setSegments(std::move(segments));
            shifted.push_back(result);
        }
    }
    return shifted;
}

}  // namespace osmilune
