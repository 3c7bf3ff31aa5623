// Drives one set of models through download, prewarm, load and unload, with the
// models themselves supplied by the client's ModelLoader.
//
//   ModelManager manager(loader, downloader);
//   manager.setModelStateCallback([](ModelState old, ModelState now) { ... });
//   manager.ensureModelsLoaded();   // concurrent callers share one download and one load
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tarvenic/core/logging.hpp"
#include "tarvenic/core/model_state.hpp"
#include "tarvenic/hub/model_downloader.hpp"

namespace tarvenic::hub {

class ModelLoader {
public:
    virtual ~ModelLoader() = default;
    // A folder that already holds the models: nothing is downloaded.
    virtual std::optional<std::string> modelFolder() const = 0;
    // Returns the folder that holds the models.
    virtual std::string resolveModels(const ModelDownloader& downloader,
                                      const ModelDownloader::ProgressCallback& progressCallback) = 0;
    virtual void load(const std::string& path, bool prewarm) = 0;
    virtual void unload() = 0;
};

class ModelManager {
public:
    using ModelStateCallback = std::function<void(ModelState oldState, ModelState newState)>;

    ModelManager(std::shared_ptr<ModelLoader> loader, std::shared_ptr<ModelDownloader> downloader);

    ModelState modelState() const { return modelState_.load(); }
    void setModelStateCallback(ModelStateCallback callback) { modelStateCallback_ = std::move(callback); }
    std::optional<std::filesystem::path> modelPath() const;
    std::optional<std::filesystem::path> modelFolder() const;
    const std::shared_ptr<ModelDownloader>& downloader() const { return downloader_; }
    const std::shared_ptr<ModelLoader>& loader() const { return loader_; }
    bool isAvailable() const;
    bool isLoaded() const { return modelState() == ModelState::loaded; }

    // Safe to call from several threads at once: they join one running job.
    void ensureModelsLoaded();
    // The others are called one at a time.
    void downloadModels(const ModelDownloader::ProgressCallback& progressCallback = {});
    void prewarmModels();
    void loadModels();
    void unloadModels();

private:
    void setModelState(ModelState state);
    std::string chooseModelPath();
    // Both roads into the loader: prewarming from downloaded, loading from downloaded or prewarmed.
    void loadOrPrewarm(bool prewarm);
    void log(Logging::OSLogType type, const std::string& message) const;

    std::atomic<ModelState> modelState_{ModelState::unloaded};
    ModelStateCallback modelStateCallback_;
    mutable std::mutex pathLock_;
    std::optional<std::filesystem::path> modelPath_;
    std::shared_ptr<ModelDownloader> downloader_;
    std::shared_ptr<ModelLoader> loader_;
    const std::string loggerName_ = "ModelManager";

    std::mutex coordinatorLock_;
    std::shared_future<void> inflightLoad_;
};

}  // namespace tarvenic::hub
