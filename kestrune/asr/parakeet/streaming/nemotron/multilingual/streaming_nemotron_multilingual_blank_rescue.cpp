// Blank-span rescue of the multilingual streaming recognizer: loud stretches of audio for which
// the stream wrote no letter or digit are decoded again from a fresh state, on saved and
// restored streaming state, and what they hold is merged into the token lists at its time.
#include <cmath>
#include <cstdlib>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/strict_float.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/normalization.hpp"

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

std::string seconds(std::size_t samples) {
    return platform::fixedText(double(samples) / double(ASRConstants::sampleRate), 2);
}

}  // namespace

float StreamingNemotronMultilingualAsrManager::parseRescueRmsThreshold(const char* value) {
    if (!value) return 0.0025f;
    return parseStrictFloat(value).value_or(0.0025f);
}

bool StreamingNemotronMultilingualAsrManager::parseBlankRescueEnabled(const char* value) {
    if (!value) return true;
    const std::string lower = platform::unicode::asciiLowercased(value);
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
    Rescue& rescue = stream_.rescue;
    const float threshold = rescueSettings().rmsThreshold;
    const std::size_t frames = chunk.size() / rescueFrameSamples;
    for (std::size_t w = 0; w < frames; ++w) {
        const float* frame = chunk.data() + w * rescueFrameSamples;
        const float rms = rootMeanSquare(frame, rescueFrameSamples);
        const bool speech = !(rms < threshold);  // NaN counts as speech
        const std::int64_t frameNumber = chunkStartFrame + static_cast<std::int64_t>(w);
        if (rescue.spanOpen) {
            if (speech) {
                rescue.silentWindowRun = 0;
                rescue.spanLastSpeechFrame = frameNumber;
                ++rescue.spanSpeechWindows;
            } else {
                ++rescue.silentWindowRun;
            }
        } else if (!speech) {
            rescue.preRollTail.insert(rescue.preRollTail.end(), frame, frame + rescueFrameSamples);
            if (rescue.preRollTail.size() > preRollSamples)
                rescue.preRollTail.erase(rescue.preRollTail.begin(),
                                         rescue.preRollTail.end() - static_cast<std::ptrdiff_t>(preRollSamples));
            continue;
        } else {
            rescue.spanOpen = true;
            rescue.spanStartFrame = frameNumber;
            rescue.spanLastSpeechFrame = frameNumber;
            rescue.spanSpeechWindows = 1;
            rescue.silentWindowRun = 0;
            rescue.spanAudio = rescue.preRollTail;
            rescue.spanPreRollFrames = static_cast<std::int64_t>(rescue.preRollTail.size() / rescueFrameSamples);
            rescue.spanOverflowed = false;
        }
        if (!rescue.spanOverflowed) {
            rescue.spanAudio.insert(rescue.spanAudio.end(), frame, frame + rescueFrameSamples);
            if (rescue.spanAudio.size() > maxSpanSamples) {
                rescue.spanOverflowed = true;
                rescue.spanAudio.clear();
            }
        }
        if (rescue.silentWindowRun >= quietFramesToClose) closeSpanAndMaybeRescue();
    }
}

void StreamingNemotronMultilingualAsrManager::closeSpanAndMaybeRescue() {
    Rescue& rescue = stream_.rescue;
    const std::vector<float> audio = std::move(rescue.spanAudio);
    const std::int64_t startFrame = rescue.spanStartFrame;
    const std::int64_t lastSpeechFrame = rescue.spanLastSpeechFrame;
    const std::int64_t preRollFrames = rescue.spanPreRollFrames;
    const std::int64_t speechFrames = rescue.spanSpeechWindows;
    const bool overflowed = rescue.spanOverflowed;
    rescue.spanOpen = false;
    rescue.spanAudio.clear();
    rescue.spanSpeechWindows = 0;
    rescue.silentWindowRun = 0;
    rescue.spanOverflowed = false;
    rescue.preRollTail.clear();
    if (overflowed || speechFrames < speechFramesToRescue) return;
    const double lo = double(startFrame - 1) * encoderFrameSeconds;
    const double hi = double(lastSpeechFrame + 5) * encoderFrameSeconds;
    for (const auto& timing : stream_.tokenTimings)
        if (timing.startTime >= lo && timing.startTime <= hi && containsLexicalContent(timing.token)) return;
    ++rescue.detectedBlankSpanCount;
    rescueDecode(audio, startFrame - preRollFrames, lastSpeechFrame + 1);
}

StreamingNemotronMultilingualAsrManager::Carried StreamingNemotronMultilingualAsrManager::initialCarried() const {
    auto caches = EncoderCacheManager::createInitialCaches({config_.cacheChannelShape, config_.cacheTimeShape, {1}});
    Carried carried;
    carried.cacheChannel = std::move(caches.channel);
    carried.cacheTime = std::move(caches.time);
    carried.cacheLen = std::move(caches.len);
    carried.cacheLen->setValue(0, 1);
    // Model state needs no newer system here: an encoder is stateful when it declares states.
    if (models_.encoder && !models_.encoder->modelDescription().states.empty())
        carried.encoderState = models_.encoder->makeState();
    const std::vector<std::int64_t> stateShape{config_.decoderLayers, 1, config_.decoderHidden};
    carried.hState = EncoderCacheManager::createZeroArray(stateShape, MultiArrayDataType::Float32);
    carried.cState = EncoderCacheManager::createZeroArray(stateShape, MultiArrayDataType::Float32);
    carried.lastToken = static_cast<std::int32_t>(config_.blankIdx);
    return carried;
}

void StreamingNemotronMultilingualAsrManager::rescueDecode(const std::vector<float>& span, std::int64_t spanStartFrame,
                                                           std::int64_t spanEndFrame) {
    const std::int64_t chunkLength = config_.chunkMelFrames * 160;
    if (!models_.encoder || chunkLength < 1 || !models_.tokenizer) return;

    // The stream's carried state and counts, put back however the rescue ends.
    struct SavedStream {
        StreamingNemotronMultilingualAsrManager& owner;
        Carried carried;
        std::int64_t absoluteFrameBase, chunkCount, processedChunks, vadConsecutiveLowChunks;
        PartialCallback partialCallback;
        ~SavedStream() {
            owner.stream_.carried = std::move(carried);
            owner.stream_.absoluteFrameBase = absoluteFrameBase;
            owner.chunkCount_ = chunkCount;
            owner.stream_.processedChunks = processedChunks;
            owner.vadConsecutiveLowChunks_ = vadConsecutiveLowChunks;
            owner.partialCallback_ = std::move(partialCallback);
            owner.stream_.rescue.inRescue = false;
        }
    };
    const SavedStream saved{*this,       stream_.carried,          stream_.absoluteFrameBase, chunkCount_,
                            stream_.processedChunks, vadConsecutiveLowChunks_, partialCallback_};
    partialCallback_ = nullptr;
    stream_.rescue.inRescue = true;

    stream_.carried = initialCarried();
    applyForcedPrefixIfNeeded();
    stream_.absoluteFrameBase = std::max<std::int64_t>(spanStartFrame, 0);
    std::vector<float> audio = span;
    const std::size_t chunk = static_cast<std::size_t>(chunkLength);
    audio.resize((audio.size() + chunk - 1) / chunk * chunk + chunk, 0.0f);

    const std::size_t idsBefore = stream_.tokenIds.size();
    const std::size_t timingsBefore = stream_.tokenTimings.size();
    for (std::size_t at = 0; at < audio.size(); at += chunk)
        processChunk(std::vector<float>(audio.begin() + static_cast<std::ptrdiff_t>(at),
                                        audio.begin() + static_cast<std::ptrdiff_t>(at + chunk)),
                     std::nullopt);

    std::vector<std::int64_t> rescuedIds;
    for (std::size_t i = idsBefore; i < stream_.tokenIds.size(); ++i)
        if (!config_.langTagTokenIds.contains(stream_.tokenIds[i])) rescuedIds.push_back(stream_.tokenIds[i]);
    const double spanEnd = double(spanEndFrame) * encoderFrameSeconds;
    std::vector<TokenTiming> rescuedTimings(stream_.tokenTimings.begin() + static_cast<std::ptrdiff_t>(timingsBefore),
                                            stream_.tokenTimings.end());
    for (auto& timing : rescuedTimings) {
        if (timing.startTime <= spanEnd) continue;
        timing.startTime = spanEnd;
        timing.endTime = spanEnd + encoderFrameSeconds;
    }
    stream_.tokenIds.resize(idsBefore);
    stream_.tokenTimings.resize(timingsBefore);

    bool lexical = false;
    for (const std::int64_t id : rescuedIds)
        lexical = lexical || containsLexicalContent(models_.tokenizer->rawToken(id).value_or(""));
    if (!lexical) {
        logger_.info("Blank-span rescue found no lexical content in a " + seconds(span.size()) + "s span at frame " +
                     std::to_string(spanStartFrame));
        return;
    }

    const double reference = rescuedTimings.empty() ? double(std::max<std::int64_t>(spanStartFrame, 0)) * encoderFrameSeconds
                                                    : rescuedTimings.front().startTime;
    std::size_t timingPosition = 0;
    while (timingPosition < stream_.tokenTimings.size() &&
           !(stream_.tokenTimings[timingPosition].startTime > reference))
        ++timingPosition;
    // The id list also holds language tags, which have no timing: count past them.
    std::size_t idPosition = 0;
    std::size_t counted = 0;
    while (idPosition < stream_.tokenIds.size()) {
        const bool tag = config_.langTagTokenIds.contains(stream_.tokenIds[idPosition]);
        if (!tag && counted == timingPosition) break;
        if (!tag) ++counted;
        ++idPosition;
    }
    stream_.tokenIds.insert(stream_.tokenIds.begin() + static_cast<std::ptrdiff_t>(idPosition),
                                rescuedIds.begin(), rescuedIds.end());
    stream_.tokenTimings.insert(stream_.tokenTimings.begin() + static_cast<std::ptrdiff_t>(timingPosition),
                                    rescuedTimings.begin(), rescuedTimings.end());
    ++stream_.rescue.blankRescueCount;
    logger_.info("Blank-span rescue recovered " + std::to_string(rescuedIds.size()) + " token(s) from a " +
                 seconds(span.size()) + "s span at frame " + std::to_string(spanStartFrame));
    if (saved.partialCallback) saved.partialCallback(models_.tokenizer->decode(stream_.tokenIds).text);
}

}  // namespace kestrune::asr
