#include "kestrune/diarizer/nemotron3/nemotron3_frontend.hpp"

#include "kestrune/shared/asr_constants.hpp"

#include <algorithm>

namespace kestrune {

namespace {

constexpr std::int64_t hop = 160, halfFrame = 256;

// Frames start..<start + length of a frame-major source, then zero frames up to `capacity`.
std::vector<float> chunkFeatures(const std::vector<float>& source, std::int64_t start, std::int64_t length,
                                 std::int64_t width, std::int64_t capacity) {
    std::vector<float> features(static_cast<std::size_t>(std::max(capacity, length) * width), 0.0f);
    const auto first = static_cast<std::size_t>(start * width);
    const auto count = std::min(static_cast<std::size_t>(length * width),
                                source.size() > first ? source.size() - first : std::size_t{0});
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(first), count, features.begin());
    return features;
}

}  // namespace

Nemotron3StreamingFrontend::Nemotron3StreamingFrontend(const Nemotron3Config& config)
    : config_(config),
      // The front end applies the pre-emphasis itself, across calls.
      mel_(ASRConstants::sampleRate, 128, 512, 160, 400, 0.0f, 1, 5.9604645e-8f,
           AudioMelSpectrogram::LogFloorMode::additive, false) {}

void Nemotron3StreamingFrontend::appendAudio(std::span<const float> samples) {
    audio_.insert(audio_.end(), samples.begin(), samples.end());
    samplesReceived_ += static_cast<std::int64_t>(samples.size());
}

void Nemotron3StreamingFrontend::computeMel(bool final) {
    const std::int64_t n = samplesReceived_;
    std::int64_t available = 0;
    if (final) {
        available = n > 0 ? (n + 112) / hop + 1 : 0;
    } else {
        // A frame waits for its whole 512-sample transform frame.
        available = n < halfFrame ? 0 : (n - halfFrame) / hop + 1;
    }
    const std::int64_t c = melFramesComputed_;
    if (available <= c) return;
    const std::int64_t spanStart = c * hop - halfFrame, spanEnd = (available - 1) * hop + halfFrame;
    std::vector<float> buffer(static_cast<std::size_t>(spanEnd - spanStart), 0.0f);
    const auto x = [&](std::int64_t p) { return audio_[static_cast<std::size_t>(p - audioStart_)]; };
    for (std::int64_t p = std::max<std::int64_t>(spanStart, 0); p < std::min(spanEnd, n); ++p)
        buffer[static_cast<std::size_t>(p - spanStart)] = p == 0 ? x(0) : x(p) - preemph_ * x(p - 1);
    const auto frames = mel_.computeFlatTransposed(buffer, 0.0f, AudioMelSpectrogram::PaddingMode::prePadded,
                                                   available - c);
    melCache_.insert(melCache_.end(), frames.mel.begin(),
                     frames.mel.begin() + static_cast<std::ptrdiff_t>((available - c) * config_.melFeatures));
    melFramesComputed_ = available;
    // Keep the sample before the next frame's span for its pre-emphasis.
    const std::int64_t keep = std::min(std::max<std::int64_t>(available * hop - halfFrame - 1, 0), n);
    if (audioStart_ < keep) {
        audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(keep - audioStart_));
        audioStart_ = keep;
    }
}

std::optional<Nemotron3Chunk> Nemotron3StreamingFrontend::nextChunk(bool final) {
    computeMel(final);
    const std::int64_t lcMel = std::int64_t{config_.chunkLeftContext} * config_.subsamplingFactor;
    const std::int64_t coreMel = std::int64_t{config_.chunkLen} * config_.subsamplingFactor;
    const std::int64_t rcMel = std::int64_t{config_.chunkRightContext} * config_.subsamplingFactor;
    const std::int64_t computed = melFramesComputed_, next = nextCoreMel_;
    if (final ? computed <= next : computed < next + coreMel + rcMel) return std::nullopt;
    const std::int64_t left = std::min(lcMel, next);
    const std::int64_t coreEnd = std::min(next + coreMel, computed);
    const std::int64_t right = std::min(computed - coreEnd, rcMel);
    const std::int64_t start = next - left, length = coreEnd + right - start;
    Nemotron3Chunk chunk{chunkFeatures(melCache_, start - melCacheStart_, length, config_.melFeatures,
                                       config_.chunkMelFrames()),
                         static_cast<int>(length), static_cast<int>(left), static_cast<int>(right)};
    nextCoreMel_ = coreEnd;
    // The next chunk's left context stays cached.
    if (const std::int64_t drop = (coreEnd - lcMel) - melCacheStart_; drop > 0) {
        melCache_.erase(melCache_.begin(), melCache_.begin() + static_cast<std::ptrdiff_t>(drop * config_.melFeatures));
        melCacheStart_ += drop;
    }
    return chunk;
}

void Nemotron3StreamingFrontend::reset() {
    audio_.clear();
    melCache_.clear();
    audioStart_ = samplesReceived_ = melCacheStart_ = melFramesComputed_ = nextCoreMel_ = 0;
}

Nemotron3FeatureLoader::Nemotron3FeatureLoader(const Nemotron3Config& config, std::vector<float> featSeq,
                                               std::int64_t featLength, std::int64_t featSeqLength)
    : lcMel_(std::int64_t{config.chunkLeftContext} * config.subsamplingFactor),
      rcMel_(std::int64_t{config.chunkRightContext} * config.subsamplingFactor),
      coreMel_(std::int64_t{config.chunkLen} * config.subsamplingFactor),
      melFeatures_(config.melFeatures),
      capacityMel_(config.chunkMelFrames()),
      featSeq_(std::move(featSeq)),
      featLength_(featLength),
      featSeqLength_(featSeqLength) {}

std::optional<Nemotron3Chunk> Nemotron3FeatureLoader::next() {
    if (startFeat_ >= featLength_) return std::nullopt;
    const std::int64_t left = std::min(startFeat_, lcMel_);
    const std::int64_t coreEnd = std::min(startFeat_ + coreMel_, featLength_);
    const std::int64_t right = std::min(featLength_ - coreEnd, rcMel_);
    const std::int64_t start = startFeat_ - left, end = coreEnd + right;
    Nemotron3Chunk chunk{chunkFeatures(featSeq_, start, end - start, melFeatures_, capacityMel_),
                         static_cast<int>(std::max<std::int64_t>(std::min(end - start, featSeqLength_ - startFeat_ + left), 0)),
                         static_cast<int>(left), static_cast<int>(right)};
    startFeat_ = coreEnd;
    return chunk;
}

}  // namespace kestrune
