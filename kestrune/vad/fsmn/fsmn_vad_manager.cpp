#include "kestrune/vad/fsmn/fsmn_vad_manager.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr std::array<std::int64_t, 4> scorerBuckets = {512, 1024, 2048, 3072};
constexpr std::int64_t featureWidth = 400;

std::optional<MultiArray> outputArray(const platform::ml::FeatureProvider& outputs, const std::string& name) {
    const auto value = outputs.featureValue(name);
    if (!value || !value->multiArrayValue()) return std::nullopt;
    return *value->multiArrayValue();
}

}  // namespace

FsmnVadManager::FsmnVadManager(FsmnVadModels models) : models_(std::move(models)) {}

std::unique_ptr<FsmnVadManager> FsmnVadManager::load(const DownloadProgressHandler& progressHandler) {
    return std::make_unique<FsmnVadManager>(FsmnVadModels::downloadAndLoad(progressHandler));
}

std::vector<FsmnVadSegment> FsmnVadManager::detect(const std::filesystem::path& audioURL) {
    const std::vector<float> samples = AudioConverter().resampleAudioFile(audioURL);
    return detect(samples);
}

std::vector<FsmnVadSegment> FsmnVadManager::detect(std::span<const float> audio) {
    std::lock_guard guard(lock_);
    return decide(silenceProbabilities(audio));
}

std::vector<float> FsmnVadManager::silenceProbabilities(std::span<const float> audio) {
    std::vector<float> result;
    const auto length = std::int64_t(audio.size());
    std::int64_t start = 0;
    bool first = true;
    while (start < length) {
        const std::int64_t end = std::min(length, start + windowSamples);
        const std::vector<float> frames = chunkSilence(audio.subspan(std::size_t(start), std::size_t(end - start)));
        // Later windows start two frames back; their first two frames repeat collected ones.
        const std::size_t skip = first ? 0 : std::size_t(overlapFrames);
        first = false;
        if (skip >= frames.size()) break;
        result.insert(result.end(), frames.begin() + std::ptrdiff_t(skip), frames.end());
        if (start + windowSamples >= length) break;
        start = (std::int64_t(result.size()) - overlapFrames) * frameHop;
    }
    return result;
}

std::vector<float> FsmnVadManager::chunkSilence(std::span<const float> samples) {
    const platform::ml::DictionaryFeatureProvider preprocessorInput{{"waveform", scaledWaveform(samples)}};
    const auto preprocessed = compatPrediction(*models_.preprocessor, preprocessorInput);
    const std::optional<MultiArray> features = outputArray(*preprocessed, "features");
    if (!features) throw ASRError::processingFailed("FSMN-VAD preprocessor produced no `features`");
    if (features->shape().size() < 3) throw ASRError::processingFailed("FSMN-VAD preprocessor produced no `features`");
    // The buckets end at 3072 frames (a window gives 3052): anything beyond is not scored.
    const std::int64_t frames = std::min(features->shape()[1], maxScorerFrames);
    if (frames == 0) return {};

    const std::int64_t bucket =
        *std::find_if(scorerBuckets.begin(), scorerBuckets.end() - 1, [&](std::int64_t b) { return b >= frames; });
    MultiArray feats({1, bucket, featureWidth}, MultiArrayDataType::Float32);
    float* target = feats.data<float>();
    const std::int64_t values = frames * std::min(features->shape()[2], featureWidth);
    if (features->dataType() == MultiArrayDataType::Float32 && features->isContiguous() &&
        features->shape()[2] == featureWidth) {
        std::copy_n(features->data<float>(), values, target);
    } else {
        for (std::int64_t t = 0; t < frames; ++t)
            for (std::int64_t k = 0; k < std::min(features->shape()[2], featureWidth); ++k)
                target[t * featureWidth + k] = float(features->valueAt({0, t, k}));
    }

    const auto scored = compatPrediction(*models_.scorer, platform::ml::DictionaryFeatureProvider{{"feats", feats}});
    const std::optional<MultiArray> scores = outputArray(*scored, "scores");
    if (!scores || scores->shape().size() < 3) throw ASRError::processingFailed("FSMN-VAD scorer produced no `scores`");
    const std::int64_t classes = scores->shape()[2];
    const std::int64_t available = std::min(frames, scores->shape()[1]);
    std::vector<float> silence(static_cast<std::size_t>(available));
    const bool packed = scores->dataType() == MultiArrayDataType::Float32 && scores->isContiguous();
    for (std::int64_t t = 0; t < available; ++t)
        silence[std::size_t(t)] = packed ? scores->data<float>()[t * classes] : float(scores->valueAt({0, t, 0}));
    return silence;
}

std::vector<FsmnVadSegment> FsmnVadManager::decide(const std::vector<float>& silence) {
    constexpr float speechLimit = 0.2f;
    constexpr std::size_t window = 20;
    constexpr int openAt = 15, stayVoicedAt = 16, lookBack = 35, pauseFrames = 80, endBackOff = 70;
    constexpr std::int64_t longestFrames = 6000;

    std::vector<FsmnVadSegment> segments;
    std::vector<int> flags(silence.size());
    int speechFrames = 0;  // speech flags among the last 20 frames
    bool open = false, voiced = false;
    std::int64_t start = 0;
    int pause = 0;
    for (std::size_t i = 0; i < silence.size(); ++i) {
        flags[i] = silence[i] <= speechLimit ? 1 : 0;
        speechFrames += flags[i];
        if (i >= window) speechFrames -= flags[i - window];
        const auto frame = std::int64_t(i);

        if (!open) {
            if (speechFrames >= openAt) {
                open = voiced = true;
                start = std::max<std::int64_t>(frame - lookBack, 0);
                pause = 0;
            }
        } else if (voiced) {
            if (speechFrames >= stayVoicedAt) {
                pause = 0;
            } else {
                ++pause;
                voiced = false;
            }
        } else if (speechFrames >= openAt) {
            voiced = true;
            pause = 0;
        } else {
            ++pause;
        }

        if (open && pause == pauseFrames) {
            segments.push_back({start * 10, (frame - endBackOff) * 10});
            open = false;
            pause = 0;
            continue;
        }
        if (open && frame - start >= longestFrames) {
            segments.push_back({start * 10, frame * 10});
            open = false;
        }
    }
    if (open) segments.push_back({start * 10, std::int64_t(silence.size()) * 10});
    return segments;
}

}  // namespace kestrune
