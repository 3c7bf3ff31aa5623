// The timeline's segment builder: a hysteresis detector with padding, a minimum run length and
// gap merging, run once per chunk over only the new frames. Finalized calls carry each slot's
// state (open run or pending segment) to the next chunk; tentative calls start from that state,
// report what the segments would be if the stream ended there, and leave it untouched.
#include "kestrune/diarizer/diarizer_timeline.hpp"

namespace kestrune::diarizer {

void DiarizerTimeline::emitSegment(std::int64_t slot, std::int64_t start, std::int64_t end, float sum,
                                   std::int64_t count, bool finalized, std::vector<DiarizerSegment>& finalizedOut,
                                   std::vector<DiarizerSegment>& tentativeOut) {
    const float activity = count >= 1 ? sum / static_cast<float>(count) : 0.0f;
    DiarizerSegment segment(slot, start, end, finalized, config_.frameDurationSeconds, activity);
    if (config_.storeSegments) {
        auto& speaker = speakers_[slot];
        if (!speaker) speaker = std::make_shared<DiarizerSpeaker>(platform::Uuid::random(), slot);
        speaker->append(segment);
    }
    (finalized ? finalizedOut : tentativeOut).push_back(std::move(segment));
}

void DiarizerTimeline::updateSegments(std::span<const float> predictions, bool isFinalized,
                                      bool addTrailingTentative, std::vector<DiarizerSegment>& finalizedOut,
                                      std::vector<DiarizerSegment>& tentativeOut) {
    if (predictions.empty() && !addTrailingTentative) return;
    const auto n = config_.numSpeakers;
    const auto frames = static_cast<std::int64_t>(predictions.size()) / n;
    const auto cursor = finalizedCursorFrame_;
    const auto onsetPad = config_.onsetPadFrames;
    const auto offsetPad = config_.offsetPadFrames;
    const auto minFramesOff = config_.minFramesOff;
    const auto span = onsetPad + offsetPad + config_.minFramesOn;
    const auto boundary = cursor + frames - minFramesOff - (onsetPad + offsetPad);
    const auto openEnd = cursor + frames + offsetPad;
    const auto onset = config_.onsetThreshold;
    const auto offset = config_.offsetThreshold;
    const auto type = config_.activityType;

    for (std::int64_t slot = 0; slot < n; ++slot) {
        SegmentScratch state = scratches_[static_cast<std::size_t>(slot)];
        auto emitPending = [&](bool finalized) {
            emitSegment(slot, state.startFrame, state.endFrame, state.activitySum, state.activeFrameCount, finalized,
                        finalizedOut, tentativeOut);
            state.activitySum = 0;
            state.activeFrameCount = 0;
        };
        auto openRun = [&](std::int64_t frame, float value) {
            state.unmergedStartFrame = frame - onsetPad;
            state.unmergedActivitySum = evaluateActivity(type, value);
            state.unmergedActiveFrameCount = 1;
            state.speaking = true;
            state.hasSegment = false;
        };

        for (std::int64_t t = 0; t < frames; ++t) {
            const std::int64_t frame = cursor + t;
            const float value = predictions[static_cast<std::size_t>(t * n + slot)];
            // NaN fails every comparison: it never opens a run and always closes one.
            if (state.speaking) {
                if (value >= offset) {
                    state.unmergedActivitySum += evaluateActivity(type, value);
                    state.unmergedActiveFrameCount += 1;
                } else if (frame + offsetPad >= state.unmergedStartFrame + span) {
                    state.endFrame = frame + offsetPad;
                    state.activitySum += state.unmergedActivitySum;
                    state.activeFrameCount += state.unmergedActiveFrameCount;
                    state.speaking = false;
                    state.hasSegment = true;
                } else {
                    // Too short: drop the run. A pending segment it had joined is still pending.
                    state.speaking = false;
                    state.hasSegment = state.endFrame >= state.startFrame + span;
                }
            } else if (state.hasSegment) {
                if (!(value > onset)) continue;
                if (state.endFrame + minFramesOff < frame - onsetPad) {
                    emitPending(isFinalized);
                    openRun(frame, value);
                    state.startFrame = state.unmergedStartFrame;
                } else {
                    openRun(frame, value);  // joins the pending segment
                }
            } else if (value > onset) {
                openRun(frame, value);
                state.startFrame = state.unmergedStartFrame;
            }
        }

        if (isFinalized) {
            if (state.hasSegment && state.endFrame < boundary) {
                emitPending(true);
                state.hasSegment = false;
            }
            scratches_[static_cast<std::size_t>(slot)] = state;
            continue;
        }
        if (state.hasSegment) {
            emitPending(false);
        } else if (state.speaking && addTrailingTentative && openEnd >= state.startFrame + span) {
            if (openEnd >= state.unmergedStartFrame + span)
                emitSegment(slot, state.startFrame, openEnd, state.activitySum + state.unmergedActivitySum,
                            state.activeFrameCount + state.unmergedActiveFrameCount, false, finalizedOut,
                            tentativeOut);
            else
                emitSegment(slot, state.startFrame, state.endFrame, state.activitySum, state.activeFrameCount, false,
                            finalizedOut, tentativeOut);
        }
    }
}

}  // namespace kestrune::diarizer
