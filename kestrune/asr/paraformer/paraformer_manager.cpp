#include "kestrune/asr/paraformer/paraformer_manager.hpp"

#include <algorithm>

#include "kestrune/asr/paraformer/paraformer_cif.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/asr/shared/logits_argmax.hpp"
#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/asr/shared/token_text.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::DictionaryFeatureProvider;
using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

const AppLogger& paraformerManagerLogger() {
    static const AppLogger instance("ParaformerManager");
    return instance;
}


}  // namespace

std::unique_ptr<ParaformerManager> ParaformerManager::load(ParaformerPrecision precision,
                                                           const DownloadProgressHandler& progressHandler) {
    return std::make_unique<ParaformerManager>(ParaformerModels::downloadAndLoad(precision, progressHandler));
}

std::string ParaformerManager::transcribe(const std::filesystem::path& audioURL) {
    const auto samples = AudioConverter().resampleAudioFile(audioURL);
    return transcribe(std::span<const float>(samples));
}

std::vector<std::vector<float>> ParaformerManager::rows(const MultiArray& array, std::int64_t count, std::int64_t width) {
    const std::int64_t stride = array.strides().at(1);
    std::vector<std::vector<float>> result(std::size_t(count), std::vector<float>(static_cast<std::size_t>(width)));
    for (std::int64_t r = 0; r < count; ++r) {
        if (array.dataType() == DataType::Float32) {
            std::copy_n(array.data<float>() + r * stride, width, result[std::size_t(r)].begin());
        } else {
            platform::ml::convertHalfToFloat(static_cast<const std::uint16_t*>(array.dataPointer()) + r * stride,
                                             result[std::size_t(r)].data(), std::size_t(width));
        }
    }
    return result;
}

std::string ParaformerManager::decodeTokenIds(const std::vector<std::int64_t>& ids,
                                              const std::map<std::int64_t, std::string>& vocabulary) {
    const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
    std::string joined;
    bool continues = false;
    for (const auto id : ids) {
        if (id <= ParaformerConfig::eosId) continue;
        const auto found = vocabulary.find(id);
        if (found == vocabulary.end()) continue;
        std::string_view piece = found->second;
        if (continues && piece.starts_with(mark)) piece.remove_prefix(mark.size());
        continues = piece.ends_with("@@");
        if (continues) piece.remove_suffix(2);
        joined += piece;
    }
    return textFromJoinedPieces(joined);
}

ParaformerManager::DecoderRun ParaformerManager::run(std::span<const float> audio) {
    const auto waveform = scaledWaveform(audio, ParaformerConfig::waveformScale);
    const auto features = requiredOutput(*platform::ml::finitePrediction(*models_.preprocessor, DictionaryFeatureProvider{{"waveform", waveform}}),
                                         "features", "Paraformer", "preprocessor");
    const std::int64_t frames = features.shape().size() > 1 ? features.shape()[1] : 0;
    std::int64_t valid = frames;
    if (frames > ParaformerConfig::decoderEncFrames) {
        paraformerManagerLogger().warning("audio too long (" + std::to_string(frames) + " frames); truncating to " +
                         std::to_string(ParaformerConfig::decoderEncFrames));
        valid = ParaformerConfig::decoderEncFrames;
    }
    const std::int64_t bucket = ParaformerConfig::pickEncoderBucket(int(valid));

    const auto speech = paddedFeatures(features, valid, bucket, ParaformerConfig::featureDim);
    const auto encOut = requiredOutput(
        *platform::ml::finitePrediction(*models_.encoder, DictionaryFeatureProvider{{"speech", speech}, {"speech_lengths", int32Scalar(valid)}}),
        "enc_out", "Paraformer", "encoder");
    const auto& encShape = encOut.shape();
    if (encShape.size() != 3 || encShape[1] < valid || encShape[2] < ParaformerConfig::encoderDim)
        throw ASRError::processingFailed("Paraformer encoder output must hold 512 values for each of " +
                                         std::to_string(valid) + " frames");
    const auto alphaArray =
        requiredOutput(*platform::ml::finitePrediction(*models_.cifAlphas, DictionaryFeatureProvider{{"enc_out", encOut}}), "alphas", "Paraformer", "CifAlphas");
    if (alphaArray.shape().size() != 2 || alphaArray.shape()[1] < valid)
        throw ASRError::processingFailed("Paraformer CifAlphas output must hold a weight for each of " +
                                         std::to_string(valid) + " frames");
    std::vector<float> alphas(static_cast<std::size_t>(valid));
    for (std::int64_t i = 0; i < valid; ++i) alphas[std::size_t(i)] = float(alphaArray.valueAt({0, i}));

    const auto encoderRows = rows(encOut, valid, ParaformerConfig::encoderDim);
    auto fired = ParaformerCif::integrateAndFireWithFireFrames(encoderRows, alphas);
    const std::int64_t tokens = std::min<std::int64_t>(std::int64_t(fired.embeds.size()), ParaformerConfig::decoderMaxTokens);
    DecoderRun result{MultiArray(), tokens, std::move(alphas)};
    if (tokens == 0) return result;

    MultiArray enc({1, ParaformerConfig::decoderEncFrames, ParaformerConfig::encoderDim}, DataType::Float32);
    for (std::int64_t r = 0; r < valid; ++r)
        std::copy(encoderRows[std::size_t(r)].begin(), encoderRows[std::size_t(r)].end(),
                  enc.data<float>() + r * ParaformerConfig::encoderDim);
    MultiArray acoustic({1, ParaformerConfig::decoderMaxTokens, ParaformerConfig::encoderDim}, DataType::Float32);
    for (std::int64_t k = 0; k < tokens; ++k)
        std::copy(fired.embeds[std::size_t(k)].begin(), fired.embeds[std::size_t(k)].end(),
                  acoustic.data<float>() + k * ParaformerConfig::encoderDim);
    result.logits = requiredOutput(*platform::ml::finitePrediction(*models_.decoder, DictionaryFeatureProvider{
                                           {"enc", enc}, {"elen", int32Scalar(valid)}, {"ac", acoustic}, {"tn", int32Scalar(tokens)}}),
                                       "logits", "Paraformer", "decoder");
    if (result.logits.shape().size() != 3 || result.logits.shape()[1] < tokens)
        throw ASRError::processingFailed("Paraformer decoder output must hold logits for each of " +
                                         std::to_string(tokens) + " tokens");
    return result;
}

std::string ParaformerManager::transcribe(std::span<const float> audio) {
    const std::lock_guard guard(lock_);
    const auto decoded = run(audio);
    if (decoded.tokens == 0) return "";
    const auto ids = LogitsArgmax::argmaxPerFrame(decoded.logits, decoded.tokens);
    for (const auto id : ids) noteIfMissing(id);
    return decodeTokenIds(ids, models_.vocabulary);
}

void ParaformerManager::noteIfMissing(std::int64_t id) const {
    if (id > ParaformerConfig::eosId && !models_.vocabulary.contains(id) && models_.vocabularyGaps)
        models_.vocabularyGaps->noteMissing(id);
}

std::vector<TimestampedSegment> ParaformerManager::transcribeWithTimestamps(const std::filesystem::path& audioURL) {
    const auto samples = AudioConverter().resampleAudioFile(audioURL);
    return transcribeWithTimestamps(std::span<const float>(samples));
}

std::vector<TimestampedSegment> ParaformerManager::transcribeWithTimestamps(std::span<const float> audio) {
    const std::lock_guard guard(lock_);
    const auto decoded = run(audio);
    if (decoded.tokens == 0) return {};
    std::vector<std::string> pieces;
    for (const auto id : LogitsArgmax::argmaxPerFrame(decoded.logits, decoded.tokens)) {
        if (id <= ParaformerConfig::eosId) continue;
        noteIfMissing(id);
        const auto found = models_.vocabulary.find(id);
        if (found != models_.vocabulary.end() && !found->second.empty()) pieces.push_back(found->second);
    }
    return timeTokens(pieces, decoded.alphas, audio);
}

}  // namespace kestrune::asr
