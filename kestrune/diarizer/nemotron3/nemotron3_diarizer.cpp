#include "kestrune/diarizer/nemotron3/nemotron3_diarizer.hpp"

#include <algorithm>
#include <chrono>

#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/audio_mel_spectrogram.hpp"
#include "kestrune/shared/elapsed_time.hpp"

namespace kestrune {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

Nemotron3Diarizer::Nemotron3Diarizer(Nemotron3Config config, Nemotron3Models models)
    : config_(std::move(config)),
      models_(std::move(models)),
      updater_(config_, models_.silenceEmbedding()),
      state_(config_),
      frontend_(config_) {}

void Nemotron3Diarizer::appendAudio(std::span<const float> samples) {
    if (streamFinished_)
        throw Nemotron3Error::invalidState("the stream is finished; call reset() to start a new one");
    frontend_.appendAudio(samples);
}

Nemotron3Models::Output Nemotron3Diarizer::pass(std::span<const float> features, int length) const {
    return config_.splitGraph ? models_.runSplit(features, length, state_) : models_.run(features, length, state_);
}

std::pair<int, int> Nemotron3Diarizer::contexts(int leftOffset, int rightOffset) const {
    const int sub = config_.subsamplingFactor;
    return {(leftOffset + sub / 2) / sub, (rightOffset + sub - 1) / sub};
}

Nemotron3ChunkResult Nemotron3Diarizer::step(std::span<const float> chunkFeatures, int chunkMelLength, int leftOffset,
                                             int rightOffset) {
    const auto output = pass(chunkFeatures, chunkMelLength);
    const auto [lc, rc] = contexts(leftOffset, rightOffset);
    return updater_.update(state_, output.chunkEmbeddings, output.chunkLength, output.predictions,
                           output.highResPredictions, lc, rc);
}

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::stream(bool final) {
    std::vector<Nemotron3ChunkResult> results;
    while (auto chunk = frontend_.nextChunk(final)) {
        auto result = step(chunk->features, chunk->length, chunk->leftOffset, chunk->rightOffset);
        // A finished stream never reports more frames than it has 10 ms mel frames.
        if (final) {
            const auto left = static_cast<int>(std::max<std::int64_t>(frontend_.melFramesComputed() - streamedFrameCount_, 0));
            if (result.frameCount > left) {
                result.frameCount = left;
                result.probabilities.resize(static_cast<std::size_t>(left) * config_.numSpeakers);
            }
        }
        streamedFrameCount_ += result.frameCount;
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::processBufferedAudio() { return stream(false); }

std::vector<Nemotron3ChunkResult> Nemotron3Diarizer::finishStream() {
    streamFinished_ = true;
    return stream(true);
}

void Nemotron3Diarizer::reset() {
    state_ = Nemotron3StreamingState(config_);
    frontend_.reset();
    streamFinished_ = false;
    streamedFrameCount_ = 0;
}

Nemotron3Diarizer::Probabilities Nemotron3Diarizer::processComplete(std::span<const float> samples,
                                                                    const std::optional<std::vector<bool>>& speechMask) {
    const auto totalStart = Clock::now();
    reset();
    PipelineProfile profile;
    auto clock = Clock::now();
    AudioMelSpectrogram mel(ASRConstants::sampleRate, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    std::vector<float> frames;
    std::int64_t frameCount = 0;
    if (!samples.empty()) {
        auto computed = mel.computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
        frameCount = computed.melLength;
        frames = std::move(computed.mel);
    }
    profile.melSeconds = secondsSince(clock);

    const std::int64_t coreMel = std::int64_t{config_.chunkLen} * config_.subsamplingFactor;
    Nemotron3FeatureLoader loader(config_, std::move(frames), frameCount, frameCount);
    std::vector<float> probabilities;
    const auto S = static_cast<std::size_t>(config_.numSpeakers);
    for (;;) {
        clock = Clock::now();
        const std::int64_t coreStart = loader.startFeat();
        auto chunk = loader.next();
        if (!chunk) break;
        const std::int64_t coreEnd = std::min(coreStart + coreMel, frameCount);
        bool skip = false;
        if (speechMask) {
            const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(speechMask->size()), coreEnd) - coreStart;
            skip = n <= 0 || std::none_of(speechMask->begin() + coreStart, speechMask->begin() + coreStart + n,
                                          [](bool speech) { return speech; });
        }
        profile.chunkSliceSeconds += secondsSince(clock);
        if (skip) {
            // Zeros for the core, as the model would have reported it; the state stays.
            const auto [lc, rc] = contexts(chunk->leftOffset, chunk->rightOffset);
            const int encLength = (chunk->length + config_.subsamplingFactor - 1) / config_.subsamplingFactor;
            const int coreLen = std::max(0, std::min(std::max(encLength - lc, 0), config_.chunkEncFrames() - lc - rc));
            probabilities.resize(probabilities.size() + static_cast<std::size_t>(coreLen) * config_.upsampleFactor * S, 0.0f);
            ++profile.skippedChunks;
            continue;
        }
        clock = Clock::now();
        const auto output = pass(chunk->features, chunk->length);
        profile.inferenceSeconds += secondsSince(clock);
        profile.inputPrepSeconds += output.inputPrepSeconds;
        profile.predictSeconds += output.predictSeconds;
        profile.readbackSeconds += output.readbackSeconds;
        clock = Clock::now();
        const auto [lc, rc] = contexts(chunk->leftOffset, chunk->rightOffset);
        const auto result = updater_.update(state_, output.chunkEmbeddings, output.chunkLength, output.predictions,
                                            output.highResPredictions, lc, rc);
        profile.stateUpdateSeconds += secondsSince(clock);
        clock = Clock::now();
        probabilities.insert(probabilities.end(), result.probabilities.begin(), result.probabilities.end());
        profile.outputAppendSeconds += secondsSince(clock);
        ++profile.chunkCount;
    }
    const auto frames10ms = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(probabilities.size() / S), frameCount));
    probabilities.resize(static_cast<std::size_t>(frames10ms) * S);
    profile.totalSeconds = secondsSince(totalStart);
    lastProfile_ = profile;
    return {std::move(probabilities), frames10ms};
}

std::vector<Nemotron3Segment> Nemotron3Diarizer::segments(std::span<const float> probabilities, int frameCount,
                                                          int numSpeakers, float threshold, float frameSeconds,
                                                          float minDurationSeconds) {
    std::vector<Nemotron3Segment> found;
    for (int s = 0; s < numSpeakers; ++s) {
        int start = -1;
        for (int t = 0; t <= frameCount; ++t) {
            const auto index = static_cast<std::size_t>(t) * static_cast<std::size_t>(numSpeakers) + static_cast<std::size_t>(s);
            const bool active = t < frameCount && index < probabilities.size() && probabilities[index] > threshold;
            if (active && start < 0) {
                start = t;
            } else if (!active && start >= 0) {
                if (frameSeconds * static_cast<float>(t - start) >= minDurationSeconds)
                    found.push_back({s, static_cast<float>(start) * frameSeconds, static_cast<float>(t) * frameSeconds});
                start = -1;
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Nemotron3Segment& a, const Nemotron3Segment& b) { return a.startSeconds < b.startSeconds; });
    return found;
}

}  // namespace kestrune
