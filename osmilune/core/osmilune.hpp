// The engine's main class. Its type-level operations talk to the model hub: download a
// model variant's folder, and tell which variants this device should use.
//
//   auto folder = osmilune::Osmilune::download("openai_whisper-base", cacheRoot);
//   // cacheRoot/models/vantrelhq/osmilune-coreml/openai_whisper-base
//
// They block; run them off the main thread. None keeps state between calls.
#pragma once

#include "osmilune/core/audio/audio_chunker.hpp"
#include "osmilune/core/audio/audio_input_options.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/model_support.hpp"
#include "osmilune/core/osmilune_config.hpp"
#include "osmilune/core/text/whisper_tokenizer.hpp"
#include "osmilune/core/text_decoder.hpp"
#include "osmilune/core/transcription_result.hpp"
#include "osmilune/core/transcription_timings.hpp"
#include "tarvenic/core/model_state.hpp"
#include "tarvenic/hub/progress.hpp"

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace osmilune {

class IncrementalFileStream;
class TranscribeTask;

// The engine object: its components, folders, model state and timings. Made by `create`,
// which runs the overridable set-up, prewarm and load steps after construction so that a
// subclass's overrides take part:
//
//   auto engine = osmilune::Osmilune::create(config);   // throws what set-up and loading throw
//   auto results = engine->transcribe(samples, options, callback);
//
// Transcriptions block their caller. Several may run at once on one engine (the chunks of
// long audio and the arrays of a batch do): they read the components, which must not be
// replaced meanwhile, and share the guarded progress, timings and model state.
class Osmilune : public std::enable_shared_from_this<Osmilune> {
public:
    static constexpr const char* defaultModelRepository = "vantrelhq/osmilune-coreml";
    static constexpr std::int64_t sampleRate = Constants::sampleRate;
    static constexpr std::int64_t hopLength = 160;
    static constexpr float secondsPerTimeToken = 0.02f;

    using SegmentDiscoveryCallback = std::function<void(const std::vector<TranscriptionSegment>&)>;
    using ModelStateCallback = std::function<void(std::optional<tarvenic::ModelState>, tarvenic::ModelState)>;
    using TranscriptionStateCallback = std::function<void(TranscriptionState)>;
    // A chunk of the chunked road that failed or was stopped, and so is missing from the
    // results: its first sample on the array's time line (the array's offset included), its
    // length and its error.
    struct ChunkFailure {
        std::int64_t startSample = 0;
        std::int64_t sampleCount = 0;
        std::exception_ptr error;
    };

    // Constructs `Engine` (Osmilune or a subclass) from the configuration, then resolves
    // the model folder, prewarms and loads as the configuration asks.
    template <typename Engine = Osmilune>
    static std::shared_ptr<Engine> create(const OsmiluneConfig& config) {
        auto engine = std::make_shared<Engine>(config);
        engine->runCreationSteps(config);
        return engine;
    }

    // The second way to create an engine: these values only, in a configuration whose
    // token, endpoint, audio input and voice-activity detector stay unset. The hidden base keeps
    // one list of the fields and their defaults.
    struct CreationArguments : private OsmiluneConfig {
        using OsmiluneConfig::model;
        using OsmiluneConfig::downloadBase;
        using OsmiluneConfig::modelRepo;
        using OsmiluneConfig::modelFolder;
        using OsmiluneConfig::tokenizerFolder;
        using OsmiluneConfig::computeOptions;
        using OsmiluneConfig::audioProcessor;
        using OsmiluneConfig::featureExtractor;
        using OsmiluneConfig::audioEncoder;
        using OsmiluneConfig::textDecoder;
        using OsmiluneConfig::logitsFilters;
        using OsmiluneConfig::segmentSeeker;
        using OsmiluneConfig::verbose;
        using OsmiluneConfig::logLevel;
        using OsmiluneConfig::prewarm;
        using OsmiluneConfig::load;
        using OsmiluneConfig::download;
        using OsmiluneConfig::useBackgroundDownloadSession;

        OsmiluneConfig configuration() const { return *this; }
    };
    template <typename Engine = Osmilune>
    static std::shared_ptr<Engine> create(const CreationArguments& arguments) {
        return create<Engine>(arguments.configuration());
    }

    // Components and settings only; nothing is resolved or loaded (see `create`).
    explicit Osmilune(const OsmiluneConfig& config);
    virtual ~Osmilune();
    Osmilune(const Osmilune&) = delete;
    Osmilune& operator=(const Osmilune&) = delete;

    virtual ModelVariant modelVariant() const { return modelVariant_; }
    virtual void setModelVariant(ModelVariant variant) { modelVariant_ = variant; }
    virtual tarvenic::ModelState modelState() const;
    // Stores, then tells the model-state callback (old, new), also when they are equal.
    virtual void setModelState(tarvenic::ModelState state);
    virtual ModelComputeOptions modelCompute() const { return modelCompute_; }
    virtual void setModelCompute(ModelComputeOptions options) { modelCompute_ = options; }
    virtual AudioInputOptions audioInputOptions() const { return audioInputOptions_; }
    virtual void setAudioInputOptions(AudioInputOptions options) { audioInputOptions_ = std::move(options); }
    AudioInputOptions audioInputConfig() const { return audioInputOptions(); }
    void setAudioInputConfig(AudioInputOptions options) { setAudioInputOptions(std::move(options)); }
    virtual std::shared_ptr<WhisperTokenizer> tokenizer() const { return tokenizer_; }
    // Also the text decoder's tokenizer.
    virtual void setTokenizer(std::shared_ptr<WhisperTokenizer> tokenizer);
    virtual std::shared_ptr<AudioProcessing> audioProcessor() const { return audioProcessor_; }
    virtual void setAudioProcessor(std::shared_ptr<AudioProcessing> value) { audioProcessor_ = std::move(value); }
    virtual std::shared_ptr<FeatureExtracting> featureExtractor() const { return featureExtractor_; }
    virtual void setFeatureExtractor(std::shared_ptr<FeatureExtracting> value) { featureExtractor_ = std::move(value); }
    virtual std::shared_ptr<AudioEncoding> audioEncoder() const { return audioEncoder_; }
    virtual void setAudioEncoder(std::shared_ptr<AudioEncoding> value) { audioEncoder_ = std::move(value); }
    virtual std::shared_ptr<TextDecoding> textDecoder() const { return textDecoder_; }
    virtual void setTextDecoder(std::shared_ptr<TextDecoding> value) { textDecoder_ = std::move(value); }
    virtual std::shared_ptr<SegmentSeeking> segmentSeeker() const { return segmentSeeker_; }
    virtual void setSegmentSeeker(std::shared_ptr<SegmentSeeking> value) { segmentSeeker_ = std::move(value); }
    virtual std::shared_ptr<VoiceActivityDetector> voiceActivityDetector() const { return voiceActivityDetector_; }
    virtual void setVoiceActivityDetector(std::shared_ptr<VoiceActivityDetector> value) {
        voiceActivityDetector_ = std::move(value);
    }
    virtual TranscriptionTimings currentTimings() const;
    virtual void setCurrentTimings(TranscriptionTimings timings);
    virtual std::shared_ptr<tarvenic::hub::Progress> progress() const;
    virtual void setProgress(std::shared_ptr<tarvenic::hub::Progress> value);
    virtual std::optional<std::filesystem::path> modelFolder() const { return modelFolder_; }
    virtual void setModelFolder(std::optional<std::filesystem::path> folder) { modelFolder_ = std::move(folder); }
    virtual std::optional<std::filesystem::path> tokenizerFolder() const { return tokenizerFolder_; }
    virtual void setTokenizerFolder(std::optional<std::filesystem::path> folder) {
        tokenizerFolder_ = std::move(folder);
    }
    virtual bool useBackgroundDownloadSession() const { return useBackgroundDownloadSession_; }
    virtual void setUseBackgroundDownloadSession(bool value) { useBackgroundDownloadSession_ = value; }
    virtual SegmentDiscoveryCallback segmentDiscoveryCallback() const;
    virtual void setSegmentDiscoveryCallback(SegmentDiscoveryCallback callback);
    virtual ModelStateCallback modelStateCallback() const { return modelStateCallback_; }
    virtual void setModelStateCallback(ModelStateCallback callback) { modelStateCallback_ = std::move(callback); }
    virtual TranscriptionStateCallback transcriptionStateCallback() const;
    virtual void setTranscriptionStateCallback(TranscriptionStateCallback callback);

    // A given folder is used as is; otherwise, when `download` is set, the variant (or this
    // device's default) is downloaded. A failed download throws WhisperError::modelsUnavailable.
    virtual void setupModels(const std::optional<std::string>& model,
                             const std::optional<std::filesystem::path>& downloadBase,
                             const std::optional<std::string>& modelRepo, const std::optional<std::string>& modelToken,
                             const std::optional<std::string>& modelFolder, bool download,
                             const std::string& remoteConfigName, const std::string& endpoint);
    virtual void prewarmModels();
    // Loads the mel, decoder and encoder models in that order, then the tokenizer (not in
    // prewarm mode, where each model is loaded and dropped). A failure leaves the state at
    // loading or prewarming and keeps what already loaded.
    virtual void loadModels(bool prewarmMode = false);
    // Detects the variant and loads the tokenizer unless one is set: the model folder's own
    // "tokenizer.json" when it has one (a damaged one throws tokenizerUnavailable), else the
    // local copies and the hub.
    virtual void loadTokenizerIfNeeded();
    virtual void unloadModels();
    // Stops recording and starts a fresh timing record.
    virtual void clearState();
    // Installs (or, with an empty function, removes) the process-wide logging callback.
    virtual void loggingCallback(std::function<void(const std::string&)> callback);

    // ---- Transcribing audio arrays (16 kHz mono). The progress callback may answer false to
    // end the current window's decoding; `stop` ends the run with
    // tarvenic::hub::CancellationError. Both callbacks may be called from several threads.
    using Results = std::vector<std::shared_ptr<TranscriptionResult>>;
    using OptionalResults = std::vector<std::optional<Results>>;
    // The results of one array and, in chunk order, the chunks missing from them.
    struct ArrayTranscription {
        Results results;
        std::vector<ChunkFailure> leftOut;
    };

    // Long audio (more than one window) with `.vad` options is cut at silences and its chunks
    // transcribed concurrently: one result per chunk that succeeded, moved onto the array's
    // time line, failed chunks left out. Otherwise one result over the whole array.
    virtual Results transcribe(const std::vector<float>& audioArray,
                               const std::optional<DecodingOptions>& decodeOptions = std::nullopt,
                               const TranscriptionCallback& callback = {},
                               const SegmentDiscoveryCallback& segmentCallback = {}, std::stop_token stop = {});
    // `audioArrayOffset`: the sample index of the array's first sample in a longer recording.
    // Reported segments are shifted by it, the returned results are not.
    virtual Results transcribe(const std::vector<float>& audioArray, std::int64_t audioArrayOffset,
                               const std::optional<DecodingOptions>& decodeOptions = std::nullopt,
                               const TranscriptionCallback& callback = {},
                               const SegmentDiscoveryCallback& segmentCallback = {}, std::stop_token stop = {});
    // The same, with the chunks it left out and why.
    virtual ArrayTranscription transcribeArray(const std::vector<float>& audioArray, std::int64_t audioArrayOffset,
                                               const std::optional<DecodingOptions>& decodeOptions = std::nullopt,
                                               const TranscriptionCallback& callback = {},
                                               const SegmentDiscoveryCallback& segmentCallback = {},
                                               std::stop_token stop = {});
    // One window loop over the whole array, loading the models first when needed.
    virtual Results runTranscribeTask(const std::vector<float>& audioArray,
                                      const std::optional<DecodingOptions>& decodeOptions,
                                      const TranscriptionCallback& callback,
                                      const SegmentDiscoveryCallback& segmentCallback, std::stop_token stop = {});
    virtual std::unique_ptr<TranscribeTask> setupTranscribeTask(
        const TranscriptionTimings& currentTimings, std::shared_ptr<tarvenic::hub::Progress> progress,
        std::shared_ptr<AudioProcessing> audioProcessor, std::shared_ptr<AudioEncoding> audioEncoder,
        std::shared_ptr<FeatureExtracting> featureExtractor, std::shared_ptr<SegmentSeeking> segmentSeeker,
        std::shared_ptr<TextDecoding> textDecoder, std::shared_ptr<WhisperTokenizer> tokenizer);
    // Never throws: one outcome per array in input order, or a single failure when the
    // counts differ. Arrays run in batches of the largest `concurrentWorkerCount` (0: all
    // at once); the progress callback sees each array's index as `windowId`; segments go to
    // `segmentDiscoveryCallback`, shifted by the array's seek offset when offsets are given.
    virtual std::vector<ChunkOutcome> transcribeWithOptions(
        const std::vector<std::vector<float>>& audioArrays,
        const std::vector<std::optional<DecodingOptions>>& decodeOptionsArray,
        const std::optional<std::vector<std::int64_t>>& seekOffsets = std::nullopt,
        const TranscriptionCallback& callback = {}, std::stop_token stop = {});
    virtual std::vector<ChunkOutcome> transcribeWithResults(const std::vector<std::vector<float>>& audioArrays,
                                                            const std::optional<DecodingOptions>& decodeOptions =
                                                                std::nullopt,
                                                            const TranscriptionCallback& callback = {},
                                                            std::stop_token stop = {});
    virtual OptionalResults transcribe(const std::vector<std::vector<float>>& audioArrays,
                                       const std::optional<DecodingOptions>& decodeOptions = std::nullopt,
                                       const TranscriptionCallback& callback = {}, std::stop_token stop = {});

    // ---- Transcribing files: whole, or streamed in chunks while the file is read
    // (`audioInputOptions().audioLoadingMode` when the call gives no options). The file roads
    // report convertingAudio / transcribing / finished to `transcriptionStateCallback`.
    virtual Results transcribe(const std::string& audioPath,
                               const std::optional<AudioInputOptions>& audioInputOptions = std::nullopt,
                               const std::optional<DecodingOptions>& decodeOptions = std::nullopt,
                               const TranscriptionCallback& callback = {}, std::stop_token stop = {});
    virtual OptionalResults transcribe(const std::vector<std::string>& audioPaths,
                                       const std::optional<AudioInputOptions>& audioInputOptions = std::nullopt,
                                       const std::optional<DecodingOptions>& decodeOptions = std::nullopt,
                                       const TranscriptionCallback& callback = {}, std::stop_token stop = {});
    virtual std::vector<ChunkOutcome> transcribeWithResults(
        const std::vector<std::string>& audioPaths,
        const std::optional<AudioInputOptions>& audioInputOptions = std::nullopt,
        const std::optional<DecodingOptions>& decodeOptions = std::nullopt, const TranscriptionCallback& callback = {},
        std::stop_token stop = {});
    // Each chunk transcribed as it arrives, its completion signalled once whatever happens;
    // results on the file's time line, sorted by seekTime.
    Results transcribeFileStream(IncrementalFileStream& audioStream, const std::optional<DecodingOptions>& decodeOptions,
                                 const TranscriptionCallback& callback, bool emitStateCallbacks,
                                 std::stop_token stop = {});

    // ---- Language detection on the first window.
    struct LanguageDetection {
        std::string language;
        std::map<std::string, float> langProbs;  // log probabilities
    };
    virtual LanguageDetection detectLangauge(const std::vector<float>& audioArray, std::stop_token stop = {});
    // The first 30 s of the file, channels mixed.
    virtual LanguageDetection detectLanguage(const std::string& audioPath, std::stop_token stop = {});

protected:
    // Creation steps after construction: set-up, prewarm, load.
    void runCreationSteps(const OsmiluneConfig& config);

private:
    // Loads the models unless loaded; concurrent transcriptions load them once.
    void loadModelsIfNeeded();
    void emitState(TranscriptionState state) const;
    // The engine as the children of a batch hold it: weakly when it is shared.
    std::function<std::shared_ptr<Osmilune>()> weakSelf();

    mutable std::mutex fieldsLock_;  // guards the model state, timings, progress and callbacks
    std::mutex loadLock_;
    ModelVariant modelVariant_ = ModelVariant::tiny;
    tarvenic::ModelState modelState_ = tarvenic::ModelState::unloaded;
    ModelComputeOptions modelCompute_;
    AudioInputOptions audioInputOptions_;
    std::shared_ptr<WhisperTokenizer> tokenizer_;
    std::shared_ptr<AudioProcessing> audioProcessor_;
    std::shared_ptr<FeatureExtracting> featureExtractor_;
    std::shared_ptr<AudioEncoding> audioEncoder_;
    std::shared_ptr<TextDecoding> textDecoder_;
    std::shared_ptr<SegmentSeeking> segmentSeeker_;
    std::shared_ptr<VoiceActivityDetector> voiceActivityDetector_;
    TranscriptionTimings currentTimings_;
    std::shared_ptr<tarvenic::hub::Progress> progress_ = std::make_shared<tarvenic::hub::Progress>(0);
    std::optional<std::filesystem::path> modelFolder_;
    std::optional<std::filesystem::path> tokenizerFolder_;
    bool useBackgroundDownloadSession_ = false;
    SegmentDiscoveryCallback segmentDiscoveryCallback_;
    ModelStateCallback modelStateCallback_;
    TranscriptionStateCallback transcriptionStateCallback_;

public:

    // Called from whatever thread the hub client reports progress on.
    using ProgressCallback = std::function<void(const tarvenic::hub::Progress&)>;

    // Fetches the one top-level folder of `repo` named after `variant` ("*<variant>/*",
    // narrowed to "*openai*<variant>/*" when that is not exactly one folder) and returns
    // its local copy. Throws WhisperError::modelsUnavailable when no single folder
    // matches, the hub client's errors unchanged, and tarvenic::hub::CancellationError
    // once `stop` is requested.
    static std::filesystem::path download(const std::string& variant,
                                          const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
                                          bool useBackgroundSession = false,
                                          const std::string& repo = defaultModelRepository,
                                          const std::optional<std::string>& token = std::nullopt,
                                          const std::string& endpoint = Constants::defaultRemoteEndpoint(),
                                          const ProgressCallback& progressCallback = {}, std::stop_token stop = {});

    // This device's models from the built-in table; no network access.
    static ModelSupport recommendedModels();

    // This device's models from the repository's model-support file, else from the
    // built-in table. Never throws.
    static ModelSupport recommendedRemoteModels(
        const std::string& repo = defaultModelRepository,
        const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
        const std::optional<std::string>& token = std::nullopt,
        const std::string& remoteConfigName = std::string(Constants::defaultRemoteConfigName),
        const std::string& endpoint = Constants::defaultRemoteEndpoint());

    // The repository's model-support table, else the built-in one. Never throws.
    static ModelSupportConfig fetchModelSupportConfig(
        const std::string& repo = defaultModelRepository,
        const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
        const std::optional<std::string>& token = std::nullopt,
        const std::string& remoteConfigName = std::string(Constants::defaultRemoteConfigName),
        const std::string& endpoint = Constants::defaultRemoteEndpoint());

    // The model folders this device supports that match any of the globs, formatted by
    // ModelUtilities::formatModelFiles.
    static std::vector<std::string> fetchAvailableModels(
        const std::string& repo = defaultModelRepository, const std::vector<std::string>& matching = {"*"},
        const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
        const std::optional<std::string>& token = std::nullopt,
        const std::string& remoteConfigName = std::string(Constants::defaultRemoteConfigName),
        const std::string& endpoint = Constants::defaultRemoteEndpoint());

    // The machine's hardware model identifier.
    static std::string deviceName();
};

}  // namespace osmilune
