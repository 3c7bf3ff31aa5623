#include <algorithm>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/window_seam.hpp"

namespace kestrune::asr {

namespace {

std::vector<std::string> piecesOf(const std::vector<std::int64_t>& ids, const std::map<std::int64_t, std::string>& vocabulary) {
    std::vector<std::string> pieces;
    pieces.reserve(ids.size());
    for (const auto id : ids) {
        const auto found = vocabulary.find(id);
        pieces.push_back(found == vocabulary.end() ? std::string() : found->second);
    }
    return pieces;
}

template <typename T>
void dropFront(std::vector<T>& values, std::int64_t count) {
    values.erase(values.begin(), values.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(count), std::ptrdiff_t(values.size())));
}

}  // namespace

AsrManager::WindowTranscription AsrManager::transcribeChunk(
    const std::vector<float>& samples, TdtDecoderState& decoderState, const std::vector<std::int64_t>& previousTokens,
    const std::optional<std::vector<std::int64_t>>& previousTokenTimestamps, std::int64_t globalFrameOffset,
    bool isLastChunk, std::optional<Language> language) {
    auto aligned = frameAlignedAudio(samples, previousTokens.empty());
    if (aligned.samples.size() < 240000) aligned.samples.resize(240000, 0.0f);

    // The seam: the previous trailing word is decoded again from a fresh state.
    std::optional<std::int64_t> emissionStart;
    std::optional<std::size_t> trailingStart;
    std::vector<std::string> previousPieces;
    std::map<std::int64_t, std::string> vocabularyCopy;
    if (!previousTokens.empty() && previousTokenTimestamps) {
        const auto& timestamps = *previousTokenTimestamps;
        std::int64_t cut = timestamps.empty() ? 0 : *std::max_element(timestamps.begin(), timestamps.end());
        if (timestamps.size() == previousTokens.size()) {
            vocabularyCopy = vocabulary();
            previousPieces = piecesOf(previousTokens, vocabularyCopy);
            trailingStart = WindowSeam::trailingWordStartIndex(previousPieces);
            if (trailingStart) cut = timestamps[*trailingStart];
        }
        emissionStart = std::max<std::int64_t>(cut - globalFrameOffset - 5, 0);
        decoderState = TdtDecoderState(decoderLayerCount());
    }

    InferencePass pass;
    pass.originalLength = aligned.frameAlignedLength;
    pass.isLastChunk = isLastChunk;
    pass.globalFrameOffset = 0;
    pass.language = language;
    pass.emitTokensAfterGlobalFrame = emissionStart;
    if (emissionStart) pass.initialTimeIndexOverride = 0;
    const auto output = executeMLInferenceWithTimings(aligned.samples, decoderState, pass);
    WindowTranscription result;
    result.tokens = output.hypothesis.ySequence;
    result.timestamps = output.hypothesis.timestamps;
    result.confidences = output.hypothesis.tokenConfidences;
    result.encoderSequenceLength = output.encoderSequenceLength;

    std::vector<std::int64_t> previous = previousTokens;
    std::optional<std::vector<std::int64_t>> previousFrames = previousTokenTimestamps;
    if (emissionStart && trailingStart) {
        WindowSeam::Inputs seam;
        seam.previousTokens = previousTokens;
        seam.previousTimestamps = *previousTokenTimestamps;
        seam.trailingWordStart = *trailingStart;
        seam.currentTokens = result.tokens;
        for (const auto frame : result.timestamps) seam.currentTimestamps.push_back(frame + globalFrameOffset);
        for (const auto frame : output.hypothesis.suppressedTimestamps)
            seam.suppressedTimestamps.push_back(frame + globalFrameOffset);
        seam.currentPieces = piecesOf(result.tokens, vocabularyCopy);
        seam.previousPieces = previousPieces;
        seam.suppressedPieces = piecesOf(output.hypothesis.suppressedTokens, vocabularyCopy);
        const auto [droppedPrevious, droppedCurrent] = WindowSeam::reconcileFinalWindowSeam(seam);
        dropFront(result.tokens, droppedCurrent);
        dropFront(result.timestamps, droppedCurrent);
        dropFront(result.confidences, droppedCurrent);
        previous.resize(*trailingStart);
        previousFrames->resize(*trailingStart);
        if (droppedPrevious > 0 || droppedCurrent > 0)
            logger_.debug("Window seam: dropped " + std::to_string(droppedPrevious) + " trailing previous token(s), " +
                          std::to_string(droppedCurrent) + " leading current token(s)");
        result.droppedPreviousTokens = droppedPrevious;
    }

    if (!previous.empty() && !result.tokens.empty()) {
        std::vector<std::int64_t> currentFrames;
        for (const auto frame : result.timestamps) currentFrames.push_back(frame + globalFrameOffset);
        std::set<std::int64_t> punctuation;
        for (const int id : punctuationTokenIds()) punctuation.insert(id);
        DuplicateSearch search;
        search.maxOverlap = 12;
        search.previousTimestamps = previousFrames ? &*previousFrames : nullptr;
        search.currentTimestamps = previousFrames ? &currentFrames : nullptr;
        search.frameTolerance = emissionStart ? 10 : 25;
        search.punctuationTokens = punctuation;
        const auto removal = removeDuplicateTokenSequence(previous, result.tokens, search);
        result.tokens = removal.deduped;
        if (removal.removedCount >= 1) {
            dropFront(result.timestamps, removal.removedCount);
            dropFront(result.confidences, removal.removedCount);
        }
    }
    return result;
}

}  // namespace kestrune::asr
