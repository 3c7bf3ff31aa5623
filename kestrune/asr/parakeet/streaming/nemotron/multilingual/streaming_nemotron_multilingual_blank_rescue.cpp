// Blank-span rescue of the multilingual streaming recognizer: loud stretches of audio for which
// the stream wrote no letter or digit are decoded again from a fresh state, on saved and
// restored streaming state, and what they hold is merged into the token lists at its time.
#include <cmath>
#include <cstdlib>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/strict_float.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

// The rescue tracks speech in encoder frames.
constexpr std::size_t rescueFrameSamples = encoderFrameSamples;
constexpr std::size_t preRollSamples = 3 * rescueFrameSamples;
constexpr std::size_t maxSpanSamples = 240000;
constexpr std::int64_t quietFramesToClose = 2;
constexpr std::int64_t speechFramesToRescue = 2;

float rootMeanSquare(const float* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * double(samples[i]);
    return static_cast<float>(std::sqrt(sum / double(count)));
}

std::string seconds(std::size_t samples) { return platform::fixedText(double(samples) / 16000.0, 2); }

}  // namespace

float StreamingNemotronMultilingualAsrManager::parseRescueRmsThreshold(const char* value) {
    if (!value) return 0.0025f;
    return parseStrictFloat(value).value_or(0.0025f);
}

bool StreamingNemotronMultilingualAsrManager::parseBlankRescueEnabled(const char* value) {
    if (!value) return true;
    std::string lower(value);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == "0" || lower == "false" || lower == "no";
}

float StreamingNemotronMultilingualAsrManager::rescueRmsThreshold() {
    static const float threshold = parseRescueRmsThreshold(std::getenv("KESTRUNE_RESCUE_RMS_THRESHOLD"));
    return threshold;
}

bool StreamingNemotronMultilingualAsrManager::blankRescueEnabled() {
    static const bool enabled = parseBlankRescueEnabled(std::getenv("KESTRUNE_DISABLE_BLANK_RESCUE"));
    return enabled;
}

bool StreamingNemotronMultilingualAsrManager::blankRescueOn() const {
    const RescueSettings settings = rescueSettings();
    return settings.enabled && settings.rmsThreshold > 0;
}

bool StreamingNemotronMultilingualAsrManager::containsLexicalContent(std::string_view text) {
    using platform::unicode::GeneralCategory;
    for (std::size_t at = 0; at < text.size();) {
        const GeneralCategory category = platform::unicode::generalCategory(platform::unicode::decodeNext(text, at));
        if (category <= GeneralCategory::No) return true;  // L*, M* and N* come first
    }
    return false;
}

void StreamingNemotronMultilingualAsrManager::updateRescueSpans(const std::vector<float>& chunk,
                                                                std::int64_t chunkStartFrame) {
    const float threshold = rescueSettings().rmsThreshold;
    const std::size_t frames = chunk.size() / rescueFrameSamples;
    for (std::size_t w = 0; w < frames; ++w) {
        const float* frame = chunk.data() + w * rescueFrameSamples;
        const float rms = rootMeanSquare(frame, rescueFrameSamples);
        const bool speech = !(rms < threshold);  // NaN counts as speech
        const std::int64_t frameNumber = chunkStartFrame + static_cast<std::int64_t>(w);
        if (rescueSpanOpen_) {
            if (speech) {
                rescueSilentWindowRun_ = 0;
                rescueSpanLastSpeechFrame_ = frameNumber;
                ++rescueSpanSpeechWindows_;
            } else {
                ++rescueSilentWindowRun_;
            }
        } else if (!speech) {
            rescuePreRollTail_.insert(rescuePreRollTail_.end(), frame, frame + rescueFrameSamples);
            if (rescuePreRollTail_.size() > preRollSamples)
                rescuePreRollTail_.erase(rescuePreRollTail_.begin(),
                                         rescuePreRollTail_.end() - static_cast<std::ptrdiff_t>(preRollSamples));
            continue;
        } else {
            rescueSpanOpen_ = true;
            rescueSpanStartFrame_ = frameNumber;
            rescueSpanLastSpeechFrame_ = frameNumber;
            rescueSpanSpeechWindows_ = 1;
            rescueSilentWindowRun_ = 0;
            rescueSpanAudio_ = rescuePreRollTail_;
            rescueSpanPreRollFrames_ = static_cast<std::int64_t>(rescuePreRollTail_.size() / rescueFrameSamples);
            rescueSpanOverflowed_ = false;
        }
        if (!rescueSpanOverflowed_) {
            rescueSpanAudio_.insert(rescueSpanAudio_.end(), frame, frame + rescueFrameSamples);
            if (rescueSpanAudio_.size() > maxSpanSamples) {
                rescueSpanOverflowed_ = true;
                rescueSpanAudio_.clear();
            }
        }
        if (rescueSilentWindowRun_ >= quietFramesToClose) closeSpanAndMaybeRescue();
    }
}

void StreamingNemotronMultilingualAsrManager::closeSpanAndMaybeRescue() {
    const std::vector<float> audio = std::move(rescueSpanAudio_);
    const std::int64_t startFrame = rescueSpanStartFrame_;
    const std::int64_t lastSpeechFrame = rescueSpanLastSpeechFrame_;
    const std::int64_t preRollFrames = rescueSpanPreRollFrames_;
    const std::int64_t speechFrames = rescueSpanSpeechWindows_;
    const bool overflowed = rescueSpanOverflowed_;
    rescueSpanOpen_ = false;
    rescueSpanAudio_.clear();
    rescueSpanSpeechWindows_ = 0;
    rescueSilentWindowRun_ = 0;
    rescueSpanOverflowed_ = false;
    rescuePreRollTail_.clear();
    if (overflowed || speechFrames < speechFramesToRescue) return;
    const double lo = double(startFrame - 1) * encoderFrameSeconds;
    const double hi = double(lastSpeechFrame + 5) * encoderFrameSeconds;
    for (const auto& timing : accumulatedTokenTimings_)
        if (timing.startTime >= lo && timing.startTime <= hi && containsLexicalContent(timing.token)) return;
    ++detectedBlankSpanCount_;
    rescueDecode(audio, startFrame - preRollFrames, lastSpeechFrame + 1);
}

void StreamingNemotronMultilingualAsrManager::resetStatesForRescue() {
    auto caches = EncoderCacheManager::createInitialCaches({config_.cacheChannelShape, config_.cacheTimeShape, {1}});
    cacheChannel_ = caches.channel;
    cacheTime_ = caches.time;
    cacheLen_ = caches.len;
    // Model state needs no newer system here: an encoder is stateful when it declares states.
    if (encoder_ && !encoder_->modelDescription().states.empty()) encoderState_ = encoder_->makeState();
    cacheLen_->setValue(0, 1);
    melCache_.reset();
    prefetchedMel_.reset();
    prefetchedEncoded_.reset();
    prefetchedEncoderProj_.reset();
    prefetchedCacheChannel_.reset();
    prefetchedCacheTime_.reset();
    prefetchedCacheLen_.reset();
    const std::vector<std::int64_t> stateShape{config_.decoderLayers, 1, config_.decoderHidden};
    hState_ = EncoderCacheManager::createZeroArray(stateShape, MultiArrayDataType::Float32);
    cState_ = EncoderCacheManager::createZeroArray(stateShape, MultiArrayDataType::Float32);
    lastToken_ = static_cast<std::int32_t>(config_.blankIdx);
}

void StreamingNemotronMultilingualAsrManager::resetRescueState() {
    rescueFrameCursor_ = 0;
    rescueSpanStartFrame_ = 0;
    rescueSpanLastSpeechFrame_ = 0;
    rescueSpanSpeechWindows_ = 0;
    rescueSpanPreRollFrames_ = 0;
    rescueSilentWindowRun_ = 0;
    detectedBlankSpanCount_ = 0;
    blankRescueCount_ = 0;
    rescueSpanOpen_ = false;
    rescueSpanOverflowed_ = false;
    inBlankRescue_ = false;
    rescueSpanAudio_.clear();
    rescuePreRollTail_.clear();
}

void StreamingNemotronMultilingualAsrManager::rescueDecode(const std::vector<float>& span, std::int64_t spanStartFrame,
                                                           std::int64_t spanEndFrame) {
    const std::int64_t chunkLength = config_.chunkMelFrames * 160;
    if (!encoder_ || chunkLength < 1 || !tokenizer_) return;

    // The stream's state, put back however the rescue ends.
    struct SavedStream {
        StreamingNemotronMultilingualAsrManager& owner;
        std::optional<MultiArray> cacheChannel, cacheTime, cacheLen;
        std::shared_ptr<platform::ml::State> encoderState;
        std::optional<MultiArray> melCache, hState, cState;
        std::int32_t lastToken;
        std::optional<MultiArray> prefetchedMel, prefetchedEncoded, prefetchedEncoderProj, prefetchedCacheChannel,
            prefetchedCacheTime, prefetchedCacheLen;
        std::int64_t absoluteFrameBase, chunkCount, processedChunks, vadConsecutiveLowChunks;
        PartialCallback partialCallback;
        ~SavedStream() {
            owner.cacheChannel_ = cacheChannel;
            owner.cacheTime_ = cacheTime;
            owner.cacheLen_ = cacheLen;
            owner.encoderState_ = encoderState;
            owner.melCache_ = melCache;
            owner.hState_ = hState;
            owner.cState_ = cState;
            owner.lastToken_ = lastToken;
            owner.prefetchedMel_ = prefetchedMel;
            owner.prefetchedEncoded_ = prefetchedEncoded;
            owner.prefetchedEncoderProj_ = prefetchedEncoderProj;
            owner.prefetchedCacheChannel_ = prefetchedCacheChannel;
            owner.prefetchedCacheTime_ = prefetchedCacheTime;
            owner.prefetchedCacheLen_ = prefetchedCacheLen;
            owner.absoluteFrameBase_ = absoluteFrameBase;
            owner.chunkCount_ = chunkCount;
            owner.processedChunks_ = processedChunks;
            owner.vadConsecutiveLowChunks_ = vadConsecutiveLowChunks;
            owner.partialCallback_ = std::move(partialCallback);
            owner.inBlankRescue_ = false;
        }
    };
    const SavedStream saved{*this,          cacheChannel_,       cacheTime_,      cacheLen_,
                            encoderState_,  melCache_,           hState_,         cState_,
                            lastToken_,     prefetchedMel_,      prefetchedEncoded_, prefetchedEncoderProj_,
                            prefetchedCacheChannel_, prefetchedCacheTime_, prefetchedCacheLen_, absoluteFrameBase_,
                            chunkCount_,    processedChunks_,    vadConsecutiveLowChunks_, partialCallback_};
    partialCallback_ = nullptr;
    inBlankRescue_ = true;

    resetStatesForRescue();
    applyForcedPrefixIfNeeded();
    absoluteFrameBase_ = std::max<std::int64_t>(spanStartFrame, 0);
    std::vector<float> audio = span;
    const std::size_t chunk = static_cast<std::size_t>(chunkLength);
    audio.resize((audio.size() + chunk - 1) / chunk * chunk + chunk, 0.0f);

    const std::size_t idsBefore = accumulatedTokenIds_.size();
    const std::size_t timingsBefore = accumulatedTokenTimings_.size();
    for (std::size_t at = 0; at < audio.size(); at += chunk)
        processChunk(std::vector<float>(audio.begin() + static_cast<std::ptrdiff_t>(at),
                                        audio.begin() + static_cast<std::ptrdiff_t>(at + chunk)),
                     std::nullopt);

    std::vector<std::int64_t> rescuedIds;
    for (std::size_t i = idsBefore; i < accumulatedTokenIds_.size(); ++i)
        if (!config_.langTagTokenIds.contains(accumulatedTokenIds_[i])) rescuedIds.push_back(accumulatedTokenIds_[i]);
    const double spanEnd = double(spanEndFrame) * encoderFrameSeconds;
    std::vector<TokenTiming> rescuedTimings(accumulatedTokenTimings_.begin() + static_cast<std::ptrdiff_t>(timingsBefore),
                                            accumulatedTokenTimings_.end());
    for (auto& timing : rescuedTimings) {
        if (timing.startTime <= spanEnd) continue;
        timing.startTime = spanEnd;
        timing.endTime = spanEnd + encoderFrameSeconds;
    }
    accumulatedTokenIds_.resize(idsBefore);
    accumulatedTokenTimings_.resize(timingsBefore);

    bool lexical = false;
    for (const std::int64_t id : rescuedIds) lexical = lexical || containsLexicalContent(tokenizer_->rawToken(id).value_or(""));
    if (!lexical) {
        logger_.info("Blank-span rescue found no lexical content in a " + seconds(span.size()) + "s span at frame " +
                     std::to_string(spanStartFrame));
        return;
    }

    const double reference = rescuedTimings.empty() ? double(std::max<std::int64_t>(spanStartFrame, 0)) * encoderFrameSeconds
                                                    : rescuedTimings.front().startTime;
    std::size_t timingPosition = 0;
    while (timingPosition < accumulatedTokenTimings_.size() &&
           !(accumulatedTokenTimings_[timingPosition].startTime > reference))
        ++timingPosition;
    // The id list also holds language tags, which have no timing: count past them.
    std::size_t idPosition = 0;
    std::size_t counted = 0;
    while (idPosition < accumulatedTokenIds_.size()) {
        const bool tag = config_.langTagTokenIds.contains(accumulatedTokenIds_[idPosition]);
        if (!tag && counted == timingPosition) break;
        if (!tag) ++counted;
        ++idPosition;
    }
    accumulatedTokenIds_.insert(accumulatedTokenIds_.begin() + static_cast<std::ptrdiff_t>(idPosition),
                                rescuedIds.begin(), rescuedIds.end());
    accumulatedTokenTimings_.insert(accumulatedTokenTimings_.begin() + static_cast<std::ptrdiff_t>(timingPosition),
                                    rescuedTimings.begin(), rescuedTimings.end());
    ++blankRescueCount_;
    logger_.info("Blank-span rescue recovered " + std::to_string(rescuedIds.size()) + " token(s) from a " +
                 seconds(span.size()) + "s span at frame " + std::to_string(spanStartFrame));
    if (saved.partialCallback) saved.partialCallback(tokenizer_->decode(accumulatedTokenIds_).text);
}

}  // namespace kestrune::asr
