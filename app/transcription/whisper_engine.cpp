#include "app/transcription/whisper_engine.hpp"

#include <cmath>
#include <cstdio>

#include "app/diagnostics/app_log.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/silero_vad.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/transcription_log.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/osmilune.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::transcription {

namespace {

using diagnostics::privateValue;
using diagnostics::publicValue;

constexpr std::int64_t whisperSampleRate = osmilune::Constants::sampleRate;
constexpr float defaultThreshold = 0.85f;

// The loaded Whisper engine behind the adapter's seam.
class OsmiluneRuntime : public WhisperEngine::Runtime {
public:
    explicit OsmiluneRuntime(std::shared_ptr<osmilune::Osmilune> engine) : engine_(std::move(engine)) {}

    std::string detectLanguage(const std::vector<float>& audio, std::stop_token stop) override {
        return engine_->detectLangauge(audio, std::move(stop)).language;
    }
    WhisperEngine::RangeTranscription transcribe(const std::vector<float>& audio,
                                                 const osmilune::DecodingOptions& options,
                                                 const std::function<std::optional<bool>()>& shouldContinue,
                                                 std::stop_token stop) override {
        // The engine may call this after the call returns: it owns its copy.
        osmilune::TranscriptionCallback callback = [shouldContinue](const osmilune::TranscriptionProgress&) {
            return shouldContinue ? shouldContinue() : std::optional<bool>();
        };
        auto done = engine_->transcribeArray(audio, 0, options, callback, {}, std::move(stop));
        WhisperEngine::RangeTranscription transcription{std::move(done.results), {}};
        for (const auto& chunk : done.leftOut)
            transcription.dropped.push_back({chunk.startSample, chunk.sampleCount, describe(chunk.error)});
        return transcription;
    }

private:
    std::shared_ptr<osmilune::Osmilune> engine_;
};

double trackSeconds(std::int64_t sample) { return static_cast<double>(sample) / whisperSampleRate; }

// Each piece of the range the engine left out, logged as an error with the engine's reason; then
// the track fails, naming the pieces only by their times.
[[noreturn]] void failForDroppedChunks(const SileroVAD::SpeechRange& range,
                                        const std::vector<WhisperEngine::DroppedChunk>& dropped) {
    std::vector<UntranscribedSpeechError::Range> pieces;
    for (const auto& chunk : dropped) {
        const std::int64_t start = range.start + chunk.start;
        log().error({"whisper chunk ", publicValue(start / whisperSampleRate), "s+",
                     publicValue(chunk.length / whisperSampleRate), "s failed: ", publicValue(chunk.reason)});
        pieces.push_back({trackSeconds(start), trackSeconds(start + chunk.length)});
    }
    throw UntranscribedSpeechError(std::move(pieces));
}

// A range whose language detection or decoding failed as a whole: logged with the engine's
// error, the track fails naming the range.
[[noreturn]] void failForRange(const SileroVAD::SpeechRange& range) {
    log().error({"whisper range ", publicValue(range.start / whisperSampleRate), "s+",
                 publicValue((range.end - range.start) / whisperSampleRate),
                 "s failed: ", publicValue(describe(std::current_exception()))});
    throw UntranscribedSpeechError({{trackSeconds(range.start), trackSeconds(range.end)}});
}

}  // namespace

std::unique_ptr<WhisperEngine::Runtime> WhisperEngine::load(const std::filesystem::path& modelFolder,
                                                            const std::filesystem::path& downloadBase, bool prewarm) {
    osmilune::OsmiluneConfig config;
    config.model = modelName;
    config.downloadBase = downloadBase;
    config.modelFolder = modelFolder.string();
    config.tokenizerFolder = downloadBase;
    config.verbose = false;
    config.logLevel = tarvenic::Logging::LogLevel::error;
    config.prewarm = prewarm;
    config.load = true;
    config.download = false;
    config.useBackgroundDownloadSession = false;
    return std::make_unique<OsmiluneRuntime>(osmilune::Osmilune::create(config));
}

WhisperEngine::WhisperEngine(std::filesystem::path modelFolder, std::filesystem::path downloadBase,
                             std::optional<std::string> language, Loader load, SpeechProbabilities probabilities,
                             std::shared_ptr<const platform::Preferences> preferences)
    : modelFolder_(std::move(modelFolder)),
      downloadBase_(std::move(downloadBase)),
      language_(std::move(language)),
      load_(std::move(load)),
      probabilities_(std::move(probabilities)),
      preferences_(std::move(preferences)) {}

float WhisperEngine::vadThreshold(const platform::Preferences& preferences) {
    // Checked before the conversion, as a double beyond a float's range has no float to
    // become, and after it, as a tiny one becomes 0. NaN fails every comparison.
    const double stored = preferences.number(vadThresholdKey).value_or(0);
    if (!(stored > 0 && stored < 1)) return defaultThreshold;
    const auto converted = static_cast<float>(stored);
    return converted > 0 && converted < 1 ? converted : defaultThreshold;
}

osmilune::DecodingOptions WhisperEngine::decodingOptions(const std::string& language) {
    // Everything else stays at the engine's defaults: greedy first, five fallbacks, the full
    // token context, the usual thresholds, the language given rather than detected.
    osmilune::DecodingOptions values;
    values.language = language;
    values.wordTimestamps = true;
    values.chunkingStrategy = osmilune::ChunkingStrategy::vad;
    return osmilune::DecodingOptions::make({.values = values});
}

std::string WhisperEngine::cleanedText(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        // "<|" + anything but "|" + "|>" is a special token.
        if (text.compare(i, 2, "<|") == 0) {
            const auto bar = text.find('|', i + 2);
            if (bar != std::string_view::npos && bar + 1 < text.size() && text[bar + 1] == '>') {
                i = bar + 2;
                continue;
            }
        }
        result += text[i++];
    }
    return std::string(platform::unicode::trimmingAscii(result));
}

std::optional<RawSegment> WhisperEngine::rawSegment(const osmilune::TranscriptionSegment& segment,
                                                    const std::string& language, double offset) {
    auto text = cleanedText(segment.text);
    if (text.empty()) return std::nullopt;
    RawSegment result;
    result.start = offset + segment.start;
    result.end = offset + segment.end;
    result.text = std::move(text);
    result.confidence = std::exp(segment.avgLogprob);
    result.language = language;
    result.noSpeechProb = segment.noSpeechProb;
    if (segment.words) {
        result.words.emplace();
        for (const auto& word : *segment.words) {
            if (word.word.find("<|") != std::string::npos) continue;
            result.words->push_back({word.word, offset + word.start, offset + word.end});
        }
    }
    result.dropNonFiniteValues(offset);
    return result;
}

std::vector<RawSegment> WhisperEngine::transcribe(const std::vector<float>& samples,
                                                  const std::function<void(double)>& progress, std::stop_token stop) {
    SileroVAD::Options options;
    options.threshold = vadThreshold(*preferences_);
    options.minSpeech = 0.3;
    options.minSilence = 0.75;
    options.padding = 0.3;
    options.mergeGap = 1.5;
    const auto ranges = SileroVAD::speechRanges(probabilities_(samples, stop),
                                                static_cast<std::int64_t>(samples.size()), options);
    double speech = 0;
    for (const auto& range : ranges) speech += static_cast<double>(range.end - range.start);
    log().notice({"whisper: ", publicValue(static_cast<std::int64_t>(ranges.size())), " speech ranges, ",
                  publicValue(static_cast<std::int64_t>(speech / whisperSampleRate)), "s of ",
                  publicValue(static_cast<std::int64_t>(samples.size()) / whisperSampleRate), "s (VAD ",
                  privateValue(options.threshold), ")"});
    if (ranges.empty()) return {};

    std::unique_ptr<Runtime> engine;
    try {
        engine = load_(modelFolder_, downloadBase_, false);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        log().error({"whisper model couldn't be loaded: ", publicValue(describe(std::current_exception()))});
        throw TranscriptionError(std::string(modelNotLoadedText));
    }
    std::vector<RawSegment> segments;
    double done = 0;
    for (const auto& range : ranges) {
        throwIfStopped(stop);
        const std::vector<float> audio(samples.begin() + range.start, samples.begin() + range.end);
        std::string language;
        RangeTranscription transcription;
        try {
            language = language_ ? *language_ : engine->detectLanguage(audio, stop);
            // Called by the engine's progress worker, possibly after this call: it holds its own token.
            transcription = engine->transcribe(
                audio, decodingOptions(language),
                [stop]() -> std::optional<bool> {
                    if (stop.stop_requested()) return false;
                    return std::nullopt;
                },
                stop);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            failForRange(range);
        }
        // A stopped engine leaves out what it had not done yet: that is the cancellation, no failure.
        throwIfStopped(stop);
        const auto& results = transcription.results;
        const double offset = static_cast<double>(range.start) / whisperSampleRate;
        std::int64_t collected = 0;
        std::vector<RawSegment> converted;
        for (const auto& result : results) {
            const auto resultLanguage = result->language();
            for (const auto& segment : result->segments()) {
                ++collected;
                if (auto raw = rawSegment(segment, resultLanguage, offset)) converted.push_back(std::move(*raw));
            }
        }
        log().notice({"whisper range ", publicValue(range.start / whisperSampleRate), "s+",
                      publicValue((range.end - range.start) / whisperSampleRate), "s: language ", publicValue(language), ", ",
                      publicValue(static_cast<std::int64_t>(results.size())), " results, ", publicValue(collected),
                      " segments, ", publicValue(static_cast<std::int64_t>(converted.size())), " with text"});
        if (!transcription.dropped.empty()) failForDroppedChunks(range, transcription.dropped);
        segments.insert(segments.end(), converted.begin(), converted.end());
        done += static_cast<double>(range.end - range.start);
        progress(done / speech);
    }
    throwIfStopped(stop);
    return segments;
}

}  // namespace quorvane::transcription
