// What the engine's three model wrappers share: a loaded model, loading with or without
// prewarm, unloading, and the state that follows from them.
#pragma once

#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"
#include "tarvenic/core/model_state.hpp"
#include "tarvenic/core/concurrency_utilities.hpp"

#include <filesystem>
#include <memory>

namespace osmilune {

// The core package's model state, shared with its model manager.
using ModelState = tarvenic::ModelState;

class WhisperMLModel {
public:
    virtual ~WhisperMLModel() = default;

    // The loaded model, read and written under a lock: a prediction works with the
    // reference it read at its start while another thread loads or unloads.
    std::shared_ptr<platform::ml::Model> model() const { return model_.wrappedValue(); }
    void setModel(std::shared_ptr<platform::ml::Model> value) { model_.setWrappedValue(std::move(value)); }

    // Loads the compiled model folder with the given compute units. A prewarm load drops the
    // loaded instance at once. A failure (platform::ml::ModelError) leaves `model` as it was.
    virtual void loadModel(const std::filesystem::path& location, platform::ml::ComputeUnits computeUnits,
                           bool prewarmMode);
    virtual void unloadModel() { setModel(nullptr); }
    ModelState modelState() const { return model() ? ModelState::loaded : ModelState::unloaded; }

private:
    tarvenic::Protected<std::shared_ptr<platform::ml::Model>> model_{nullptr};
};

}  // namespace osmilune
