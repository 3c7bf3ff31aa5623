#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "app/transcription/transcription_engine.hpp"
#include "osmilune/core/decoding_options.hpp"
#include "osmilune/core/transcription_result.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::transcription {

// The default engine: finds the speech in a track with the voice-activity
// pass, then has the Whisper engine transcribe each speech range on its own,
// timed from the start of the track. Silence never reaches Whisper. A piece of
// speech the engine could not transcribe fails the track with
// UntranscribedSpeechError, which names only its time range (the engine's own
// error goes to the log), so a transcript never silently lacks it. Keeps no
// state between calls: each call loads its own model.
class WhisperEngine : public TranscriptionEngine {
public:
    // A piece of a speech range that the engine could not transcribe: its samples, counted from
    // the range's start, and why.
    struct DroppedChunk {
        std::int64_t start = 0;
        std::int64_t length = 0;
        std::string reason;
    };
    struct RangeTranscription {
        std::vector<std::shared_ptr<osmilune::TranscriptionResult>> results;
        std::vector<DroppedChunk> dropped;  // in time order
    };

    // What the adapter uses of a loaded Whisper engine. Both calls end early once `stop` is
    // requested, with the cancellation error or with what was done so far.
    class Runtime {
    public:
        virtual ~Runtime() = default;
        // The language code of 16 kHz samples.
        virtual std::string detectLanguage(const std::vector<float>& audio, std::stop_token stop) = 0;
        // `shouldContinue` answers false to stop decoding the current window.
        virtual RangeTranscription transcribe(const std::vector<float>& audio, const osmilune::DecodingOptions& options,
                                              const std::function<std::optional<bool>()>& shouldContinue,
                                              std::stop_token stop) = 0;
    };

    // Builds a ready engine from the model folder and the base folder the
    // tokenizer lives under, prewarming when asked. Throws when it can't.
    using Loader = std::function<std::unique_ptr<Runtime>(const std::filesystem::path& modelFolder,
                                                          const std::filesystem::path& downloadBase, bool prewarm)>;
    // One speech probability per voice-activity chunk of the samples.
    using SpeechProbabilities = std::function<std::vector<float>(std::span<const float>, std::stop_token)>;

    // The production loader: the Whisper engine over the model folder, its tokenizer under
    // the base folder (fetched from the model hub into it when missing), nothing of the model
    // downloaded. Throws the engine's error when the models or the tokenizer can't be loaded.
    static std::unique_ptr<Runtime> load(const std::filesystem::path& modelFolder,
                                         const std::filesystem::path& downloadBase, bool prewarm);

    static constexpr const char* modelName = "large-v3-v20240930_turbo_632MB";
    // What a model that fails to load says to the user; the log has the engine's error.
    static constexpr const char* modelNotLoadedText = "The Whisper model couldn't be loaded.";
    static constexpr const char* vadThresholdKey = "QVNVadThreshold";

    WhisperEngine(std::filesystem::path modelFolder, std::filesystem::path downloadBase,
                  std::optional<std::string> language, Loader load, SpeechProbabilities probabilities,
                  std::shared_ptr<const platform::Preferences> preferences);

    std::string id() const override { return "osmilune:large-v3-v20240930_turbo_632MB"; }
    std::vector<RawSegment> transcribe(const std::vector<float>& samples, const std::function<void(double)>& progress,
                                       std::stop_token stop = {}) override;

    // The stored threshold when it lies strictly between 0 and 1, else 0.85.
    static float vadThreshold(const platform::Preferences& preferences);
    // The decoding options of every speech range.
    static osmilune::DecodingOptions decodingOptions(const std::string& language);
    // Special tokens ("<|en|>") removed, white space trimmed.
    static std::string cleanedText(std::string_view text);
    // A Whisper segment on the track's timeline; none when it has no text.
    static std::optional<RawSegment> rawSegment(const osmilune::TranscriptionSegment& segment,
                                                const std::string& language, double offset);

    const std::filesystem::path& modelFolder() const { return modelFolder_; }
    const std::filesystem::path& downloadBase() const { return downloadBase_; }
    const std::optional<std::string>& language() const { return language_; }

private:
    std::filesystem::path modelFolder_;
    std::filesystem::path downloadBase_;
    std::optional<std::string> language_;
    Loader load_;
    SpeechProbabilities probabilities_;
    std::shared_ptr<const platform::Preferences> preferences_;
};

}  // namespace quorvane::transcription
