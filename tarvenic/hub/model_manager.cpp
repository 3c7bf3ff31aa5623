#include "tarvenic/hub/model_manager.hpp"

#include "tarvenic/core/concurrency_utilities.hpp"
#include "platform/base/locked_field.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;
using Type = Logging::OSLogType;

ModelManager::ModelManager(std::shared_ptr<ModelLoader> loader, std::shared_ptr<ModelDownloader> downloader)
    : downloader_(std::move(downloader)), loader_(std::move(loader)) {}

std::optional<fs::path> ModelManager::modelPath() const { return platform::lockedCopy(pathLock_, modelPath_); }

std::optional<fs::path> ModelManager::modelFolder() const {
    const auto folder = loader_->modelFolder();
    if (!folder) return std::nullopt;
    return fs::path(*folder);
}

bool ModelManager::isAvailable() const {
    const ModelState state = modelState();
    return state == ModelState::loading || state == ModelState::loaded || state == ModelState::downloaded;
}

void ModelManager::setModelState(ModelState state) {
    const ModelState old = modelState_.exchange(state);
    if (old != state && modelStateCallback_) modelStateCallback_(old, state);
}

void ModelManager::log(Type type, const std::string& message) const {
    Logging::shared().log({"[" + loggerName_ + "] " + message}, " ", std::nullopt, type);
}

void ModelManager::downloadModels(const ModelDownloader::ProgressCallback& progressCallback) {
    if (modelState() != ModelState::unloaded) {
        log(Type::debug, "Models already downloaded (state: " + description(modelState()) + "), skipping download");
        return;
    }
    if (const auto folder = loader_->modelFolder()) {
        log(Type::debug, "modelFolder is set, skipping download");
        {
            std::lock_guard guard(pathLock_);
            modelPath_ = fs::path(*folder);
        }
        setModelState(ModelState::downloaded);
        return;
    }
    log(Type::info, "Starting download process...");
    setModelState(ModelState::downloading);
    try {
        const std::string path = loader_->resolveModels(*downloader_, progressCallback);
        {
            std::lock_guard guard(pathLock_);
            modelPath_ = fs::path(path);
        }
        setModelState(ModelState::downloaded);
        log(Type::info, "Models downloaded to " + path);
    } catch (const std::exception& error) {
        setModelState(ModelState::unloaded);
        log(Type::error, std::string("Failed to download models: ") + error.what());
        throw;
    }
}

std::string ModelManager::chooseModelPath() {
    if (modelState() == ModelState::unloaded) downloadModels();
    if (const auto path = modelPath()) return path->string();
    if (const auto folder = loader_->modelFolder()) return *folder;
    throw TarvenicError::invalidConfiguration(
        "No model path available. Call downloadModels() first, or provide modelFolder.");
}

void ModelManager::prewarmModels() { loadOrPrewarm(true); }

void ModelManager::loadModels() { loadOrPrewarm(false); }

void ModelManager::loadOrPrewarm(bool prewarm) {
    const std::string path = chooseModelPath();
    const ModelState state = modelState();
    const std::string verb = prewarm ? "prewarm" : "load";
    const std::string done = prewarm ? "prewarmed" : "loaded";
    if (state == (prewarm ? ModelState::prewarmed : ModelState::loaded)) {
        log(Type::debug, "Models already " + done + ", skipping");
        return;
    }
    if (state != ModelState::downloaded && (prewarm || state != ModelState::prewarmed)) {
        throw TarvenicError::invalidConfiguration("Cannot " + verb + " in state: " + description(state));
    }
    setModelState(prewarm ? ModelState::prewarming : ModelState::loading);
    try {
        loader_->load(path, prewarm);
    } catch (const std::exception& error) {
        setModelState(ModelState::unloaded);
        log(Type::error, "Failed to " + verb + " models: " + error.what());
        throw;
    }
    setModelState(prewarm ? ModelState::prewarmed : ModelState::loaded);
    log(Type::info, "Models " + done + " successfully");
}

void ModelManager::unloadModels() {
    const ModelState state = modelState();
    if (state != ModelState::loaded && state != ModelState::prewarmed) return;
    setModelState(ModelState::unloading);
    loader_->unload();
    setModelState(ModelState::unloaded);
}

void ModelManager::ensureModelsLoaded() {
    if (modelState() == ModelState::loaded) return;
    std::promise<void> job;
    {
        std::unique_lock guard(coordinatorLock_);
        if (inflightLoad_.valid()) {
            const std::shared_future<void> running = inflightLoad_;
            guard.unlock();
            running.get();  // the job's outcome, error included
            return;
        }
        inflightLoad_ = job.get_future().share();
    }
    std::exception_ptr failure;
    try {
        if (modelState() != ModelState::loaded) {
            downloadModels();
            loadModels();
        }
        job.set_value();
    } catch (...) {
        failure = std::current_exception();
        job.set_exception(failure);
    }
    {
        std::lock_guard guard(coordinatorLock_);
        inflightLoad_ = {};
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tarvenic::hub
