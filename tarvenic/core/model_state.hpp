// The lifecycle state of a set of models.
#pragma once

#include <string>

namespace tarvenic {

enum class ModelState { unloading, unloaded, loading, loaded, prewarming, prewarmed, downloading, downloaded };

// "Specializing" and "Specialized" for the prewarm states.
std::string description(ModelState state);
// True while an operation is under way.
bool isBusy(ModelState state);

}  // namespace tarvenic
