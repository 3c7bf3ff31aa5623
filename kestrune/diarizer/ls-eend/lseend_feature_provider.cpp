#include "kestrune/diarizer/ls-eend/lseend_feature_provider.hpp"

#include <algorithm>
#include <bit>

#include "kestrune/diarizer/ls-eend/lseend_error.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune {

namespace {

StreamingChunkQueue audioQueueFor(const LSEENDMetadata& m) {
    return {m.hopLength * m.subsampling * m.chunkSize, m.nFFT() / 2, m.nFFT() / 2 - m.hopLength, 1};
}

StreamingChunkQueue melQueueFor(const LSEENDMetadata& m) {
    return {m.subsampling * m.chunkSize, m.contextSize, m.contextSize + 1 - m.subsampling, m.nMels};
}

std::vector<float> decoderMaskFor(const LSEENDMetadata& m) {
    std::vector<float> mask(static_cast<std::size_t>(m.convDelay), 0.0f);
    mask.resize(static_cast<std::size_t>(m.convDelay + m.chunkSize), 1.0f);
    return mask;
}

}  // namespace

LSEENDFeatureProvider::LSEENDFeatureProvider(const LSEENDMetadata& m, std::optional<Snapshot> restoringFrom)
    : melSpectrogram_(m.sampleRate, m.nMels, m.nFFT(), m.hopLength, m.winLength, 0.0f, 1, 1e-10f,
                      AudioMelSpectrogram::LogFloorMode::clamped, true),
      converter_(static_cast<double>(m.sampleRate)),
      melQueue_(restoringFrom ? restoringFrom->melQueue : melQueueFor(m)),
      audioQueue_(restoringFrom ? restoringFrom->audioQueue : audioQueueFor(m)),
      cmnMean_(restoringFrom ? restoringFrom->cmnMean : std::vector<float>(static_cast<std::size_t>(m.nMels), 0.0f)),
      cmnCount_(restoringFrom ? restoringFrom->cmnCount : 0),
      decoderMaskEnd_(restoringFrom ? restoringFrom->decoderMaskEnd : 0),
      log10Scale_(std::bit_cast<float>(0x3EDE5BD8u)),  // 1 / ln 10 in single precision
      decoderMask_(decoderMaskFor(m)),
      flushSampleCount_((m.contextSize + m.convDelay * m.subsampling) * m.hopLength + m.nFFT() / 2),
      chunkFrames_(m.chunkSize),
      nMels_(m.nMels) {
    input_ = restoringFrom ? std::make_unique<LSEENDInput>(m, std::move(restoringFrom->state))
                           : std::make_unique<LSEENDInput>(m);
}

std::int64_t LSEENDFeatureProvider::readyChunks() const {
    std::lock_guard guard(lock_);
    return melQueue_.readyChunks();
}

std::int64_t LSEENDFeatureProvider::cmnCount() const { return platform::lockedCopy(lock_, cmnCount_); }

void LSEENDFeatureProvider::enqueueAudio(std::span<const float> samples, std::optional<double> sampleRate,
                                         bool eagerPreprocessing) {
    std::lock_guard guard(lock_);
    if (!sampleRate || samples.empty() || *sampleRate == converter_.targetFormat().sampleRate) {
        audioQueue_.append(samples);
    } else {
        const auto resampled = converter_.resample(samples, *sampleRate);
        audioQueue_.append(resampled);
    }
    if (eagerPreprocessing) processAudioQueue();
}

std::int64_t LSEENDFeatureProvider::enqueueAudioFile(const std::filesystem::path& file) {
    const auto samples = converter_.resampleAudioFile(file);
    std::lock_guard guard(lock_);
    audioQueue_.append(samples);
    processAudioQueue();
    return static_cast<std::int64_t>(samples.size());
}

void LSEENDFeatureProvider::processAudioQueue() {
    const auto audio = audioQueue_.popAllChunks();
    if (!audio) return;
    auto mel = melSpectrogram_.computeFlatTransposed(*audio, 0.0f, AudioMelSpectrogram::PaddingMode::prePadded);
    auto& frames = mel.mel;
    frames.resize(static_cast<std::size_t>(mel.melLength * nMels_));
    for (auto& value : frames) value *= log10Scale_;
    const auto width = static_cast<std::size_t>(nMels_);
    // Running mean over every frame since the last reset, the current one included.
    for (std::size_t start = 0; start < frames.size(); start += width) {
        cmnCount_ += 1;
        const float weight = 1.0f / static_cast<float>(cmnCount_);
        for (std::size_t b = 0; b < width; ++b) {
            float& value = frames[start + b];
            cmnMean_[b] += weight * (value - cmnMean_[b]);
            value -= cmnMean_[b];
        }
    }
    melQueue_.append(frames);
}

LSEENDInput* LSEENDFeatureProvider::emitNextChunk() {
    std::lock_guard guard(lock_);
    processAudioQueue();
    const auto chunk = melQueue_.popNextChunk();
    if (!chunk) return nullptr;
    const auto maskSize = static_cast<std::int64_t>(decoderMask_.size());
    // The mask window only moves forward: convDelay zeros at a session's start, then ones.
    const std::int64_t end = std::min(maskSize, decoderMaskEnd_ + chunkFrames_);
    decoderMaskEnd_ = end;
    const std::int64_t start = end - chunkFrames_;
    const auto warmup = std::min(chunkFrames_, maskSize - end);
    input_->loadInputs(*chunk,
                       std::span(decoderMask_).subspan(static_cast<std::size_t>(std::max<std::int64_t>(start, 0)),
                                                       static_cast<std::size_t>(end - std::max<std::int64_t>(start, 0))),
                       static_cast<int>(warmup));
    return input_.get();
}

void LSEENDFeatureProvider::drainRightContextWithSilence(bool flush) {
    std::lock_guard guard(lock_);
    audioQueue_.append(std::vector<float>(static_cast<std::size_t>(flushSampleCount_), 0.0f));
    const std::int64_t chunk = audioQueue_.chunkFloats();
    if (chunk > 0) {
        const std::int64_t beyond = std::max<std::int64_t>(0, audioQueue_.unreadFloats() - audioQueue_.contextFloats());
        const std::int64_t pad = (chunk - beyond % chunk) % chunk;
        audioQueue_.append(std::vector<float>(static_cast<std::size_t>(pad), 0.0f));
    }
    if (flush) processAudioQueue();
}

LSEENDFeatureProvider::Snapshot LSEENDFeatureProvider::takeSnapshot() const {
    std::lock_guard guard(lock_);
    return {input_->state().copy(), melQueue_, audioQueue_, cmnMean_, cmnCount_, decoderMaskEnd_};
}

void LSEENDFeatureProvider::rollback(Snapshot snapshot, bool keepingState) {
    std::lock_guard guard(lock_);
    if (!keepingState) input_->setState(std::move(snapshot.state));
    melQueue_ = snapshot.melQueue;
    audioQueue_ = snapshot.audioQueue;
    cmnMean_ = snapshot.cmnMean;
    cmnCount_ = snapshot.cmnCount;
    decoderMaskEnd_ = snapshot.decoderMaskEnd;
}

void LSEENDFeatureProvider::reset() {
    std::lock_guard guard(lock_);
    std::fill(cmnMean_.begin(), cmnMean_.end(), 0.0f);
    cmnCount_ = 0;
    decoderMaskEnd_ = 0;
    audioQueue_.reset();
    melQueue_.reset();
    input_->resetState();
}

}  // namespace kestrune
