#include "kestrune/tts/lux_tts/lux_tts_manager.hpp"

#include <algorithm>
#include <span>

#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_continuation.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_solver.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_span_pass.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::tts {

namespace {

namespace K = LuxTtsConstants;
using LuxTtsContinuation::TokenSet;

// A pause allowance spread evenly along the token sequence.
std::vector<double> allowancePositions(int allowance) {
    std::vector<double> positions;
    for (int i = 0; i < allowance; ++i) positions.push_back((i + 0.5) / allowance);
    return positions;
}

std::vector<std::int64_t> tokenIds(const LuxTtsG2p& g2p, const LuxTtsTokenizer& tokenizer, const std::string& text,
                                   const std::stop_token& stop) {
    return tokenizer.tokenIds(g2p.phonemize(text, stop));
}

// Whether the text fits one pass. A prompt without frames or tokens, or a speed the synthesizer
// refuses, also takes one pass so that the synthesizer reports it.
bool fitsOnePass(std::int64_t promptSamples, std::int64_t promptFrames, std::int64_t promptTokens,
                 std::int64_t textTokens, float speed) {
    if (textTokens > K::continuationSpanTokens || promptTokens + textTokens + 1 > K::maxTokens) return false;
    if (promptSamples < K::hopLength / 2 || promptTokens == 0 || !(speed > 0)) return true;
    const std::int64_t featuresLength =
        LuxTtsSolver::featuresLength(promptFrames, promptTokens, textTokens, static_cast<double>(speed));
    return featuresLength <= K::maxFrames && featuresLength - promptFrames <= K::vocoderBuckets.back();
}

}  // namespace

LuxTtsManager::LuxTtsManager(std::optional<std::filesystem::path> directory, std::string variant,
                             std::optional<platform::ml::ComputeUnits> computeUnitsOverride)
    : directory_(std::move(directory)),
      variant_(variant.empty() ? ModelNames::LuxTts::defaultVariant() : std::move(variant)),
      computeUnitsOverride_(computeUnitsOverride) {}

std::unique_ptr<LuxTtsManager> LuxTtsManager::downloadAndCreate(std::optional<std::filesystem::path> cacheDirectory,
                                                                std::string variant,
                                                                std::optional<platform::ml::ComputeUnits> computeUnitsOverride) {
    auto manager = std::make_unique<LuxTtsManager>(std::move(cacheDirectory), std::move(variant), computeUnitsOverride);
    manager->initialize();
    return manager;
}

bool LuxTtsManager::isAvailable() const {
    std::lock_guard guard(lock_);
    return synthesizer_ != nullptr;
}

void LuxTtsManager::initialize(const DownloadProgressHandler& progressHandler) {
    if (isAvailable()) return;
    auto store = std::make_shared<LuxTtsModelStore>(directory_, variant_, computeUnitsOverride_);
    store->loadIfNeeded(progressHandler);
    auto synthesizer = std::make_shared<const LuxTtsSynthesizer>(store);
    {
        std::lock_guard guard(lock_);
        store_ = std::move(store);
        synthesizer_ = std::move(synthesizer);
    }
    logger_.info("LuxTTS ready (variant: " + variant_ + ")");
}

std::shared_ptr<const LuxTtsG2p> LuxTtsManager::englishG2p() {
    std::lock_guard guard(lock_);
    if (!g2p_) g2p_ = std::make_shared<const LuxTtsG2p>();
    return g2p_;
}

LuxTtsManager::Loaded LuxTtsManager::loaded() const {
    std::lock_guard guard(lock_);
    return {store_, synthesizer_};
}

void LuxTtsManager::cleanup() {
    std::shared_ptr<LuxTtsModelStore> store;
    {
        std::lock_guard guard(lock_);
        store = std::move(store_);
        synthesizer_.reset();
    }
    if (store) store->unload();
}

LuxTtsSynthesisResult LuxTtsManager::synthesize(const std::string& text, const std::filesystem::path& promptAudio,
                                                const std::string& promptText, float speed, std::uint64_t seed,
                                                int maxRedraws, const std::stop_token& stop) {
    const auto store = loaded().store;
    if (!store) throw LuxTtsError::notInitialized();
    if (!hasSpeakableText(text)) throw LuxTtsError::tokenizerFailed(std::string(nothingToSpeak));
    const auto g2p = englishG2p();
    const LuxTtsTokenizer tokenizer = store->tokenizer();
    const auto textIds = tokenIds(*g2p, tokenizer, text, stop);
    const auto promptIds = tokenIds(*g2p, tokenizer, promptText, stop);
    return synthesizeCore(textIds, promptAudio, promptIds, speed, seed, maxRedraws,
                          LuxTtsContinuation::textPausePositions(text), stop);
}

LuxTtsSynthesisResult LuxTtsManager::synthesizePhonemes(const std::string& phonemes,
                                                        const std::filesystem::path& promptAudio,
                                                        const std::string& promptPhonemes, float speed,
                                                        std::uint64_t seed, int maxRedraws, int extraPauseAllowance,
                                                        const std::stop_token& stop) {
    const auto store = loaded().store;
    if (!store) throw LuxTtsError::notInitialized();
    if (!hasSpeakableText(phonemes)) throw LuxTtsError::tokenizerFailed(std::string(nothingToSpeak));
    const LuxTtsTokenizer tokenizer = store->tokenizer();
    const auto textIds = tokenizer.tokenIds(phonemes);
    const auto promptIds = tokenizer.tokenIds(promptPhonemes);
    return synthesizeCore(textIds, promptAudio, promptIds, speed, seed, maxRedraws,
                          allowancePositions(extraPauseAllowance), stop);
}

LuxTtsSynthesisResult LuxTtsManager::synthesize(const std::vector<std::int64_t>& tokenIds,
                                                const std::filesystem::path& promptAudio,
                                                const std::vector<std::int64_t>& promptTokenIds, float speed,
                                                std::uint64_t seed, int maxRedraws, int extraPauseAllowance,
                                                const std::stop_token& stop) {
    return synthesizeCore(tokenIds, promptAudio, promptTokenIds, speed, seed, maxRedraws,
                          allowancePositions(extraPauseAllowance), stop);
}

LuxTtsSynthesisResult LuxTtsManager::synthesizeCore(const std::vector<std::int64_t>& tokenIds,
                                                    const std::filesystem::path& promptAudio,
                                                    const std::vector<std::int64_t>& promptTokenIds, float speed,
                                                    std::uint64_t seed, int maxRedraws,
                                                    const std::vector<double>& extraPausePositions,
                                                    const std::stop_token& stop) {
    const Loaded current = loaded();
    if (!current.store || !current.synthesizer) throw LuxTtsError::notInitialized();
    const LuxTtsSynthesizer& synthesizer = *current.synthesizer;

    const AudioConverter converter(static_cast<double>(K::melSampleRate));
    std::vector<float> prompt;
    try {
        prompt = converter.resampleAudioFile(promptAudio);
    } catch (const std::exception& error) {
        throw LuxTtsError::invalidPromptAudio("cannot load " + promptAudio.string() + ": " + error.what());
    }
    if (prompt.size() > static_cast<std::size_t>(K::maxPromptSamples))
        logger_.warning("LuxTTS prompt is " + platform::fixedText(static_cast<double>(prompt.size()) / K::melSampleRate, 1) +
                        " s; only the first " + platform::numberDescription(K::maxPromptSeconds) +
                        " s condition the model while the whole transcript sets the duration ratio \u2014 trim the "
                        "clip and transcript to match");

    const LuxTtsTokenizer tokenizer = current.store->tokenizer();
    TokenSet pauseIds, boundaryIds;
    for (const char* mark : {",", ".", ";", ":", "!", "?", "-"})
        if (const auto found = tokenizer.tokenToId().find(mark); found != tokenizer.tokenToId().end())
            pauseIds.insert(found->second);
    boundaryIds = pauseIds;
    if (const auto found = tokenizer.tokenToId().find(" "); found != tokenizer.tokenToId().end())
        boundaryIds.insert(found->second);

    const auto promptSamples = static_cast<std::int64_t>(prompt.size());
    const std::int64_t promptFrames =
        (std::min<std::int64_t>(promptSamples, K::maxPromptSamples) + K::hopLength / 2) / K::hopLength;
    const auto promptTokens = static_cast<std::int64_t>(promptTokenIds.size());
    const auto textTokens = static_cast<std::int64_t>(tokenIds.size());
    std::vector<std::vector<std::int64_t>> spans;
    if (fitsOnePass(promptSamples, promptFrames, promptTokens, textTokens, speed)) {
        spans.push_back(tokenIds);
    } else {
        const std::int64_t maxSpan =
            LuxTtsContinuation::maxSpanTokens(promptFrames, promptTokens, static_cast<double>(speed));
        const double framesPerToken =
            static_cast<double>(promptFrames) / static_cast<double>(std::max<std::int64_t>(promptTokens, 1));
        if (!(framesPerToken <= K::maxPromptFramesPerToken) || maxSpan < K::minimumSpanTokens)
            throw LuxTtsError::inputTooLong(
                "prompt yields " + platform::fixedText(framesPerToken, 1) + " mel frames per token (plausible \u2264 12) "
                "at speed " + platform::numberDescription(speed) + ", leaving spans of " + std::to_string(maxSpan) +
                " tokens (minimum 8); trim prompt silence or check that the transcript matches the clip");
        spans = LuxTtsContinuation::chunks(tokenIds, maxSpan, boundaryIds);
        logger_.info("LuxTTS continuation synthesis: " + std::to_string(textTokens) + " target tokens in " +
                     std::to_string(spans.size()) + " balanced spans (\u2264 " + std::to_string(maxSpan) +
                     " tokens each)");
    }
    std::vector<std::int64_t> spanLengths;
    for (const auto& span : spans) spanLengths.push_back(static_cast<std::int64_t>(span.size()));
    const auto allowances = LuxTtsContinuation::spanPauseAllowances(spanLengths, extraPausePositions);

    LuxTtsSynthesisResult joined;
    if (spans.empty()) return joined;
    std::vector<std::int64_t> currentPromptIds = promptTokenIds;
    const std::size_t spanCount = spans.size();
    for (std::size_t i = 0; i < spanCount; ++i) {
        const auto& span = spans[i];
        const std::int64_t expected =
            allowances[i] + LuxTtsContinuation::expectedPauseCount(span, pauseIds, boundaryIds);
        const std::string label = "span " + std::to_string(i + 1) + "/" + std::to_string(spanCount);
        // Later spans take their rate from the previous span's audio, which already has the caller's speed.
        const float spanSpeed = i == 0 ? speed : 1.0f;
        auto kept = LuxTtsSpanPass::synthesize(
            [&](std::uint64_t passSeed) {
                return synthesizer.synthesize(currentPromptIds, span, prompt, spanSpeed, passSeed);
            },
            seed + K::continuationSeedStride * i, expected, maxRedraws, label, logger_, stop);
        joined.redraws += kept.redraws;
        joined.residualPauses += kept.residualPauses;
        if (spanCount == 1) {
            kept.result.redraws = joined.redraws;
            kept.result.residualPauses = joined.residualPauses;
            return std::move(kept.result);
        }

        const auto& audio = kept.result.samples;
        const auto length = static_cast<std::int64_t>(audio.size());
        const auto margin = static_cast<std::int64_t>(kept.result.sampleRate * K::continuationCrossfadeSeconds);
        const std::int64_t window = kept.speech.windowSize;
        std::int64_t start = 0, end = length;
        if (!kept.speech.runs.empty()) {
            const bool endsWithPause =
                i + 1 == spanCount || LuxTtsContinuation::endsWithPausePunctuation(span, pauseIds, boundaryIds);
            if (i > 0) start = std::max<std::int64_t>(0, kept.speech.runs.front().first * window - margin);
            if (!endsWithPause) end = std::min(length, kept.speech.runs.back().second * window + margin);
            end = std::max(end, start);
        }
        LuxTtsContinuation::appendWithCrossfade(std::span(audio).subspan(start, end - start), joined.samples,
                                                static_cast<std::int64_t>(K::outputSampleRate *
                                                                          K::continuationCrossfadeSeconds));
        if (i == 0) joined.promptFrames = kept.result.promptFrames;
        joined.generatedFrames += kept.result.generatedFrames;

        if (i + 1 < spanCount) {
            try {
                prompt = converter.resample(audio, static_cast<double>(kept.result.sampleRate));
            } catch (const std::exception& error) {
                throw LuxTtsError::inferenceFailed("continuation prompt resample", error.what());
            }
            LuxTtsContinuation::fitPromptLength(prompt, kept.result.generatedFrames);
            currentPromptIds = span;
        }
    }
    joined.featuresLength = joined.promptFrames + joined.generatedFrames;
    return joined;
}

}  // namespace kestrune::tts
