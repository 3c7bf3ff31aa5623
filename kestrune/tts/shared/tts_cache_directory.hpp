// The per-user root of every synthesis model cache, $HOME/.cache/kestrune (the folder
// ModelHub::clearAllCaches() removes). Engines keep their repositories in its "Models".
// Stateless; any thread may call it, also at the same time.
#pragma once

#include <filesystem>

namespace kestrune::tts {

struct TtsCacheDirectory {
    // Creates the folder (with its parents) when nothing exists at the path; an existing
    // item is accepted as it is. Throws std::filesystem::filesystem_error on failure.
    static std::filesystem::path ensure();
};

// The default root of the engines' model caches: ensure() + "Models", created with its parents
// when nothing is at the path. Errors of either step propagate unchanged.
std::filesystem::path defaultCacheRoot();

}  // namespace kestrune::tts
