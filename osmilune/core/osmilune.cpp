#include "osmilune/core/osmilune.hpp"

#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/audio_encoder.hpp"
#include "osmilune/core/feature_extractor.hpp"
#include "osmilune/core/model_prediction.hpp"
#include "osmilune/core/model_utilities.hpp"
#include "osmilune/core/text/segment_seeker.hpp"
#include "osmilune/core/text/whisper_tokenizer_wrapper.hpp"
#include "osmilune/core/text_decoder.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/utilities/absolute_time.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/model.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/environment_error.hpp"
#include "tarvenic/hub/hub_api_wrapper.hpp"
#include "tarvenic/hub/url_error.hpp"

#include <chrono>
#include <set>

namespace osmilune {

namespace fs = std::filesystem;
using tarvenic::Logging;
using tarvenic::hub::HubApiWrapper;

namespace {

constexpr const char* revision = "main";

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string describe(const std::vector<std::string>& names) {
    std::string text = "[";
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) text += ", ";
        text += inQuotes(names[index]);
    }
    return text + "]";
}

std::string describe(const tarvenic::hub::Progress& progress) {
    return "Progress: Fraction completed: " + platform::fixedText(progress.fractionCompleted(), 4) + " / Completed: " +
           std::to_string(progress.completedUnitCount()) + " of " + std::to_string(progress.totalUnitCount());
}

// The distinct top-level folders of repository paths; a path without "/" counts whole.
std::set<std::string> firstComponents(const std::vector<std::string>& paths) {
    std::set<std::string> folders;
    for (const std::string& path : paths) folders.insert(path.substr(0, path.find('/')));
    return folders;
}

}  // namespace

fs::path Osmilune::download(const std::string& variant, const std::optional<fs::path>& downloadBase,
                            bool useBackgroundSession, const std::string& repo, const std::optional<std::string>& token,
                            const std::string& endpoint, const ProgressCallback& progressCallback,
                            std::stop_token stop) {
    const HubApiWrapper hubApi(downloadBase, token, endpoint, useBackgroundSession);
    const HubApiWrapper::Repo repository{repo, HubApiWrapper::RepoType::models};
    try {
        throwIfStopped(stop);
        std::string pattern = "*" + variant + "/*";
        Logging::debug("Searching for models matching " + inQuotes(pattern) + " in " + tarvenic::hub::description(repository));
        std::set<std::string> folders = firstComponents(hubApi.getFilenames(repository, revision, {pattern}, stop));
        if (folders.size() != 1) {
            Logging::debug(std::string(folders.empty() ? "No" : "Multiple") + " models found matching " +
                           inQuotes(pattern));
            // Converted models from the original authors win over look-alike folders.
            pattern = "*openai*" + variant + "/*";
            Logging::debug("Searching for models matching " + inQuotes(pattern) + " in " + tarvenic::hub::description(repository));
            throwIfStopped(stop);
            folders = firstComponents(hubApi.getFilenames(repository, revision, {pattern}, stop));
            if (folders.size() != 1) {
                throw WhisperError(WhisperError::Kind::modelsUnavailable,
                                   std::string(folders.empty() ? "No" : "Multiple") + " models found matching " +
                                       inQuotes(pattern) + " in " + tarvenic::hub::description(repository));
            }
        }
        const std::string folder = *folders.begin();
        // The name comes from the hub and becomes part of the returned path.
        tarvenic::hub::checkRepositoryPath(folder);
        Logging::debug("Downloading model " + folder + "...");
        throwIfStopped(stop);
        const fs::path local = hubApi.snapshot(
            repository, revision, {pattern},
            [&](const tarvenic::hub::Progress& progress) {
                if (Logging::isLoggingEnabled(Logging::LogLevel::debug)) Logging::debug(describe(progress));
                if (progressCallback) progressCallback(progress);
            },
            stop);
        throwIfStopped(stop);
        return local / folder;
    } catch (const std::exception& error) {
        Logging::debug(error.what());
        // A transfer cut short by the stop reports itself in the transport's terms;
        // callers see one cancellation whatever step was running.
        if (stop.stop_requested()) throw tarvenic::hub::CancellationError();
        throw;
    }
}

ModelSupportConfig Osmilune::fetchModelSupportConfig(const std::string& repo,
                                                     const std::optional<fs::path>& downloadBase,
                                                     const std::optional<std::string>& token,
                                                     const std::string& remoteConfigName,
                                                     const std::string& endpoint) {
    const HubApiWrapper hubApi(downloadBase, token, endpoint, false);
    const HubApiWrapper::Repo repository{repo, HubApiWrapper::RepoType::models};
    Logging::debug("Searching for config file matching " + inQuotes(remoteConfigName) + " in " + repo);
    try {
        const std::vector<std::string> paths = hubApi.getFilenames(repository, revision, {remoteConfigName});
        if (paths.empty()) {
            Logging::info("No config files found matching " + inQuotes(remoteConfigName) + " in " + repo +
                          ", using fallback");
            return ModelSupportConfig::fallback();
        }
        if (paths.size() > 1) {
            Logging::info("Multiple config files found (" + std::to_string(paths.size()) + "): " + describe(paths) +
                          ". Using first matching file: " + paths.front());
        }
        const fs::path local = hubApi.snapshot(repository, revision, {paths.front()}, {});
        return ModelSupportConfig::fromJson(platform::parseJsonTree<Json>(platform::readTextFile(local / paths.front())));
    } catch (const std::exception& error) {
        Logging::error(std::string("Fetch model support config failed with error: ") + error.what());
        return ModelSupportConfig::fallback();
    }
}

ModelSupport Osmilune::recommendedModels() {
    const std::string device = deviceName();
    Logging::debug("Running on " + device);
    return ModelSupportConfig::fallback().modelSupport(device);
}

ModelSupport Osmilune::recommendedRemoteModels(const std::string& repo, const std::optional<fs::path>& downloadBase,
                                               const std::optional<std::string>& token,
                                               const std::string& remoteConfigName, const std::string& endpoint) {
    return fetchModelSupportConfig(repo, downloadBase, token, remoteConfigName, endpoint).modelSupport(deviceName());
}

std::vector<std::string> Osmilune::fetchAvailableModels(const std::string& repo,
                                                        const std::vector<std::string>& matching,
                                                        const std::optional<fs::path>& downloadBase,
                                                        const std::optional<std::string>& token,
                                                        const std::string& remoteConfigName,
                                                        const std::string& endpoint) {
    const ModelSupportConfig config = fetchModelSupportConfig(repo, downloadBase, token, remoteConfigName, endpoint);
    const std::vector<std::string> supported = config.modelSupport(deviceName()).supported;
    std::set<std::string> names;
    for (const std::string& glob : matching) {
        for (const std::string& name : tarvenic::hub::matching(supported, glob)) names.insert(name);
    }
    return ModelUtilities::formatModelFiles({names.begin(), names.end()});
}

std::string Osmilune::deviceName() { return tarvenic::ProcessInfo::hwModel(); }

namespace {

// A package (detected by its model.mlmodel file) is compiled into a private folder, loaded
// from there, and the compiled copy removed; the loaded model keeps what it needs.
void loadComponent(WhisperMLModel& component, const fs::path& location, platform::ml::ComputeUnits units,
                   bool prewarmMode) {
    if (location.filename() != "model.mlmodel") {
        component.loadModel(location, units, prewarmMode);
        return;
    }
    platform::ml::Model::withCompiledPackage(
        location, [&](const fs::path& compiled) { component.loadModel(compiled, units, prewarmMode); });
}

}  // namespace

Osmilune::Osmilune(const OsmiluneConfig& config)
    : modelCompute_(config.computeOptions.value_or(ModelComputeOptions{})),
      audioInputOptions_(config.audioInputConfig.value_or(AudioInputOptions{})),
      audioProcessor_(config.audioProcessor ? config.audioProcessor : std::make_shared<AudioProcessor>()),
      featureExtractor_(config.featureExtractor ? config.featureExtractor : std::make_shared<FeatureExtractor>()),
      audioEncoder_(config.audioEncoder ? config.audioEncoder : std::make_shared<AudioEncoder>()),
      textDecoder_(config.textDecoder ? config.textDecoder : std::make_shared<TextDecoder>()),
      segmentSeeker_(config.segmentSeeker ? config.segmentSeeker : std::make_shared<SegmentSeeker>()),
      voiceActivityDetector_(config.voiceActivityDetector),
      tokenizerFolder_(config.tokenizerFolder ? config.tokenizerFolder : config.downloadBase),
      useBackgroundDownloadSession_(config.useBackgroundDownloadSession) {
    if (config.logitsFilters) textDecoder_->setLogitsFilters(*config.logitsFilters);
    // The level is the whole process's: a quiet engine leaves what its host set.
    Logging::enableLogLevel(config.effectiveLogLevel());
}

Osmilune::~Osmilune() {
    if (audioProcessor_) audioProcessor_->stopRecording();
}

void Osmilune::runCreationSteps(const OsmiluneConfig& config) {
    setupModels(config.model, config.downloadBase, config.modelRepo, config.modelToken, config.modelFolder,
                config.download, std::string(Constants::defaultRemoteConfigName),
                config.modelEndpoint.value_or(Constants::defaultRemoteEndpoint()));
    if (config.shouldPrewarm()) {
        Logging::info("Prewarming models...");
        prewarmModels();
    }
    if (config.shouldLoad()) {
        Logging::info("Loading models...");
        loadModels(false);
    }
}

tarvenic::ModelState Osmilune::modelState() const { return platform::lockedCopy(fieldsLock_, modelState_); }

void Osmilune::setModelState(tarvenic::ModelState state) {
    tarvenic::ModelState old;
    {
        std::lock_guard guard(fieldsLock_);
        old = modelState_;
        modelState_ = state;
    }
    if (modelStateCallback_) modelStateCallback_(old, state);
}

TranscriptionTimings Osmilune::currentTimings() const { return platform::lockedCopy(fieldsLock_, currentTimings_); }

void Osmilune::setCurrentTimings(TranscriptionTimings timings) {
    platform::lockedStore(fieldsLock_, currentTimings_, timings);
}

std::shared_ptr<tarvenic::hub::Progress> Osmilune::progress() const {
    return platform::lockedCopy(fieldsLock_, progress_);
}

void Osmilune::setProgress(std::shared_ptr<tarvenic::hub::Progress> value) {
    platform::lockedStore(fieldsLock_, progress_, std::move(value));
}

Osmilune::SegmentDiscoveryCallback Osmilune::segmentDiscoveryCallback() const {
    return platform::lockedCopy(fieldsLock_, segmentDiscoveryCallback_);
}

void Osmilune::setSegmentDiscoveryCallback(SegmentDiscoveryCallback callback) {
    platform::lockedStore(fieldsLock_, segmentDiscoveryCallback_, std::move(callback));
}

Osmilune::TranscriptionStateCallback Osmilune::transcriptionStateCallback() const {
    return platform::lockedCopy(fieldsLock_, transcriptionStateCallback_);
}

void Osmilune::setTranscriptionStateCallback(TranscriptionStateCallback callback) {
    platform::lockedStore(fieldsLock_, transcriptionStateCallback_, std::move(callback));
}

void Osmilune::loadModelsIfNeeded() {
    if (modelState() == tarvenic::ModelState::loaded) return;
    std::lock_guard guard(loadLock_);
    if (modelState() != tarvenic::ModelState::loaded) loadModels(false);
}

void Osmilune::setTokenizer(std::shared_ptr<WhisperTokenizer> tokenizer) {
    tokenizer_ = std::move(tokenizer);
    textDecoder_->setTokenizer(tokenizer_);
}

void Osmilune::setupModels(const std::optional<std::string>& model,
                           const std::optional<std::filesystem::path>& downloadBase,
                           const std::optional<std::string>& modelRepo, const std::optional<std::string>& modelToken,
                           const std::optional<std::string>& modelFolder, bool download,
                           const std::string& remoteConfigName, const std::string& endpoint) {
    if (modelFolder) {
        setModelFolder(fs::absolute(fs::path(*modelFolder)));
        return;
    }
    if (!download) return;
    const std::string repo = modelRepo.value_or(defaultModelRepository);
    const std::string variant =
        model ? *model : recommendedRemoteModels(repo, downloadBase, modelToken, remoteConfigName, endpoint).defaultModel;
    try {
        setModelFolder(Osmilune::download(variant, downloadBase, useBackgroundDownloadSession(), repo, modelToken,
                                          endpoint));
    } catch (...) {
        throw WhisperError::modelsUnavailable(
            "Model not found. Please check the model or repo name and try again.\nError: " +
            platform::describe(std::current_exception()));
    }
}

void Osmilune::prewarmModels() { loadModels(true); }

void Osmilune::loadModels(bool prewarmMode) {
    setModelState(prewarmMode ? tarvenic::ModelState::prewarming : tarvenic::ModelState::loading);
    const double start = absoluteTimeNow();
    const auto folder = modelFolder();
    if (!folder) throw WhisperError::modelsUnavailable("Model folder is not set.");
    Logging::debug("Loading models from " + folder->string() + " with prewarmMode: " + (prewarmMode ? "true" : "false"));

    std::vector<fs::path> locations;
    for (const char* name : {"MelSpectrogram", "AudioEncoder", "TextDecoder"}) {
        const auto location = tarvenic::ModelUtilities::detectModelURL(*folder, name);
        if (!tarvenic::itemExists(location)) {
            throw WhisperError::modelsUnavailable("Model file not found at " + location.string());
        }
        locations.push_back(location);
    }
    const auto compute = modelCompute();
    auto timings = currentTimings();
    if (auto* mel = dynamic_cast<WhisperMLModel*>(featureExtractor().get())) {
        Logging::debug("Loading feature extractor");
        loadComponent(*mel, locations[0], compute.melCompute, prewarmMode);
        Logging::debug("Loaded feature extractor");
    }
    // Decoder, then encoder; each load's time goes to its load or specialization field.
    auto timedLoad = [&](WhisperMLModel* model, const std::string& label, const fs::path& location,
                         platform::ml::ComputeUnits units, double& loadTime, double& specializationTime) {
        if (!model) return;
        Logging::debug("Loading " + label);
        const double start = absoluteTimeNow();
        loadComponent(*model, location, units, prewarmMode);
        const double seconds = absoluteTimeNow() - start;
        (prewarmMode ? specializationTime : loadTime) = seconds;
        setCurrentTimings(timings);
        Logging::debug("Loaded " + label + " in " + platform::fixedText(seconds, 2) + "s");
    };
    timedLoad(dynamic_cast<WhisperMLModel*>(textDecoder().get()), "text decoder", locations[2],
              compute.textDecoderCompute, timings.decoderLoadTime, timings.decoderSpecializationTime);
    timedLoad(dynamic_cast<WhisperMLModel*>(audioEncoder().get()), "audio encoder", locations[1],
              compute.audioEncoderCompute, timings.encoderLoadTime, timings.encoderSpecializationTime);

    if (prewarmMode) {
        setModelState(tarvenic::ModelState::prewarmed);
        timings = currentTimings();
        timings.prewarmLoadTime = absoluteTimeNow() - start;
        setCurrentTimings(timings);
        return;
    }
    loadTokenizerIfNeeded();
    setModelState(tarvenic::ModelState::loaded);
    timings = currentTimings();
    timings.modelLoading = absoluteTimeNow() - start + timings.prewarmLoadTime;
    setCurrentTimings(timings);
    Logging::info("Loaded models for whisper size: " + description(modelVariant()) + " in " +
                  platform::fixedText(timings.modelLoading, 2) + "s");
}

void Osmilune::loadTokenizerIfNeeded() {
    if (tokenizer()) {
        Logging::debug("Tokenizer already exists on Osmilune, skipping load");
        return;
    }
    const auto logitsSize = textDecoder()->logitsSize();
    const auto embedSize = audioEncoder()->embedSize();
    if (!logitsSize || !embedSize) throw WhisperError::tokenizerUnavailable("Tokenizer is unavailable");
    textDecoder()->setIsModelMultilingual(*logitsSize != 51864);
    setModelVariant(ModelUtilities::detectVariant(*logitsSize, *embedSize));
    Logging::debug("Loading tokenizer for " + description(modelVariant()));
    const double start = absoluteTimeNow();

    std::vector<fs::path> searchPaths;
    const auto folder = modelFolder();
    if (folder) {
        const HubApiWrapper hub(*folder);
        searchPaths = {*folder, hub.localRepoLocation({ModelUtilities::tokenizerNameForVariant(modelVariant()),
                                                       HubApiWrapper::RepoType::models})};
    }
    // A model folder is used as given: a tokenizer of its own comes before the hub copy of the
    // variant the decoder's vocabulary size suggests, and a damaged one is reported as damaged,
    // never replaced by a download (nor one that cannot be examined, as a loop of links).
    if (folder && tarvenic::itemMayExist(*folder / "tokenizer.json")) {
        setTokenizer(ModelUtilities::loadFolderTokenizer(*folder));
    } else {
        setTokenizer(ModelUtilities::loadTokenizer(modelVariant(), tokenizerFolder(), searchPaths,
                                                   useBackgroundDownloadSession()));
    }
    if (const auto* loaded = dynamic_cast<const WhisperTokenizerWrapper*>(tokenizer().get()))
        loaded->noteCoverage(*logitsSize);
    auto timings = currentTimings();
    timings.tokenizerLoadTime = absoluteTimeNow() - start;
    setCurrentTimings(timings);
    Logging::debug("Loaded tokenizer in " + platform::fixedText(timings.tokenizerLoadTime, 2) + "s");
}

void Osmilune::unloadModels() {
    setModelState(tarvenic::ModelState::unloading);
    for (const auto& component : std::vector<WhisperMLModel*>{dynamic_cast<WhisperMLModel*>(featureExtractor().get()),
                                                              dynamic_cast<WhisperMLModel*>(audioEncoder().get()),
                                                              dynamic_cast<WhisperMLModel*>(textDecoder().get())}) {
        if (component) component->unloadModel();
    }
    setModelState(tarvenic::ModelState::unloaded);
    Logging::info("Unloaded all models");
}

void Osmilune::clearState() {
    audioProcessor()->stopRecording();
    setCurrentTimings(TranscriptionTimings{});
}

void Osmilune::loggingCallback(std::function<void(const std::string&)> callback) {
    Logging::updateCallback(std::move(callback));
}

}  // namespace osmilune
