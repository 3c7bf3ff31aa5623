#include "kestrune/diarizer/sortformer/sortformer_feature_loader.hpp"

#include <algorithm>

#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/audio_mel_spectrogram.hpp"

namespace kestrune {

SortformerFeatureLoader::SortformerFeatureLoader(const SortformerConfig& config, std::span<const float> audio)
    : lc_(std::int64_t{config.chunkLeftContext} * config.subsamplingFactor),
      rc_(std::int64_t{config.chunkRightContext} * config.subsamplingFactor),
      chunkLen_(config.coreFrames()),
      melFeatures_(config.melFeatures) {
    // The front end the models were trained with; fixed whatever the configuration says.
    AudioMelSpectrogram mel(ASRConstants::sampleRate, 128, 512, 160, 400, 0.97f, 1, 5.96046448e-08f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    auto result = mel.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::center);
    featSeq_ = std::move(result.mel);
    featLength_ = result.melLength;
    featSeqLength_ = result.numFrames;
    numChunks_ = chunkLen_ > 0 ? std::max<std::int64_t>(0, (featLength_ - rc_) / chunkLen_) : 0;
}

std::optional<SortformerFeatureLoader::Chunk> SortformerFeatureLoader::next() {
    endFeat_ = std::min(featLength_, startFeat_ + chunkLen_);
    if (startFeat_ >= endFeat_) return std::nullopt;
    if (endFeat_ + rc_ > featLength_) return std::nullopt;
    Chunk chunk;
    chunk.leftOffset = std::min(startFeat_, lc_);
    const std::int64_t first = startFeat_ - chunk.leftOffset;
    const std::int64_t spanned = endFeat_ + rc_ - first;
    const auto available = static_cast<std::int64_t>(featSeq_.size()) / std::max<std::int64_t>(1, melFeatures_);
    const std::int64_t copied = std::clamp<std::int64_t>(std::min(spanned, available - first), 0, spanned);
    chunk.chunkFeatures.assign(featSeq_.begin() + first * melFeatures_,
                               featSeq_.begin() + (first + copied) * melFeatures_);
    chunk.chunkLength = std::max<std::int64_t>(0, std::min(spanned, featSeqLength_ - first));
    chunk.rightOffset = rc_;
    startFeat_ = endFeat_;
    return chunk;
}

}  // namespace kestrune
