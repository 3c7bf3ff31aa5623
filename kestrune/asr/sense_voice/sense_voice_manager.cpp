#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"

#include <algorithm>
#include <array>

#include "kestrune/asr/parakeet/sliding_window/ctc/ctc_decoder.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/asr/shared/logits_argmax.hpp"
#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/asr/shared/bracket_tags.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::DictionaryFeatureProvider;
using platform::ml::MultiArray;

const AppLogger& senseVoiceManagerLogger() {
    static const AppLogger instance("SenseVoiceManager");
    return instance;
}


constexpr std::array<std::string_view, 6> knownLanguages = {"zh", "en", "yue", "ja", "ko", "nospeech"};

}  // namespace

std::unique_ptr<SenseVoiceManager> SenseVoiceManager::load(SenseVoiceEncoderPrecision precision,
                                                           const DownloadProgressHandler& progressHandler) {
    return std::make_unique<SenseVoiceManager>(SenseVoiceModels::downloadAndLoad(precision, progressHandler));
}

std::string SenseVoiceManager::transcribe(const std::filesystem::path& audioURL) {
    const auto samples = AudioConverter().resampleAudioFile(audioURL);
    return transcribeDetailed(samples).text;
}

std::string SenseVoiceManager::transcribe(std::span<const float> audio) { return transcribeDetailed(audio).text; }

std::vector<std::int64_t> SenseVoiceManager::collapse(const std::vector<std::int64_t>& frameIds) {
    std::vector<std::int64_t> kept;
    std::int64_t previous = -1;
    for (const auto id : frameIds) {
        if (id != SenseVoiceConfig::blankId && id != previous) kept.push_back(id);
        previous = id;
    }
    return kept;
}

SenseVoiceTranscription SenseVoiceManager::parse(const std::string& rawText) {
    SenseVoiceTranscription result;
    result.tags = specialTags(rawText);
    result.text = textFromJoinedPieces(withoutSpecialTags(rawText));
    for (const auto& tag : result.tags) {
        if (std::find(knownLanguages.begin(), knownLanguages.end(), tag) != knownLanguages.end()) {
            result.language = tag;
            break;
        }
    }
    if (!result.language && !result.tags.empty()) result.language = result.tags.front();
    return result;
}

SenseVoiceTranscription SenseVoiceManager::transcribeDetailed(std::span<const float> audio) {
    const std::lock_guard guard(lock_);
    const auto features = requiredOutput(
        *platform::ml::finitePrediction(*models_.preprocessor,
            DictionaryFeatureProvider{{"waveform", scaledWaveform(audio, SenseVoiceConfig::waveformScale)}}),
        "features", "SenseVoice", "preprocessor");
    const std::int64_t frames = features.shape().size() > 1 ? features.shape()[1] : 0;
    std::int64_t valid = frames;
    if (frames > SenseVoiceConfig::maxFrames) {
        senseVoiceManagerLogger().warning("Audio exceeds max length; truncating " + std::to_string(frames) + " \u2192 " +
                         std::to_string(SenseVoiceConfig::maxFrames) + " frames");
        valid = SenseVoiceConfig::maxFrames;
    }
    const std::int64_t bucket = SenseVoiceConfig::pickBucket(int(valid));
    const auto logits = requiredOutput(
        *platform::ml::finitePrediction(*models_.encoder, DictionaryFeatureProvider{
            {"speech", paddedFeatures(features, valid, bucket, SenseVoiceConfig::featureDim)},
            {"speech_lengths", int32Scalar(valid)},
            {"language", int32Scalar(language_)},
            {"textnorm", int32Scalar(textNorm_)}}),
        "ctc_logits", "SenseVoice", "encoder");
    if (logits.shape().size() != 3)
        throw ASRError::processingFailed("SenseVoice encoder output must be [1, frames, vocabulary]");
    const std::int64_t decoded =
        std::min<std::int64_t>(valid + SenseVoiceConfig::numQueryTokens, logits.shape().size() > 1 ? logits.shape()[1] : 0);
    const auto ids = collapse(LogitsArgmax::argmaxPerFrame(logits, decoded));
    if (models_.vocabularyGaps) models_.vocabularyGaps->noteMissing(ids, models_.vocabulary);
    return parse(decodeCtcTokenIds(ids, models_.vocabulary));
}

}  // namespace kestrune::asr
