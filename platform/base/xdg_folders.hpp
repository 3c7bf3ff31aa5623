#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::xdg {

// The XDG base folders: the variable when it holds an absolute path, else the
// standard place under the home folder. Computed, not created.
std::filesystem::path dataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path configHome();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path stateHome();   // $XDG_STATE_HOME or ~/.local/state
std::filesystem::path cacheHome();   // $XDG_CACHE_HOME or ~/.cache
// $XDG_RUNTIME_DIR when set and absolute; there is no standard fallback.
std::optional<std::filesystem::path> runtimeDir();

// $HOME, or the password database's home folder when $HOME is unset or empty.
std::filesystem::path homeFolder();
// The path as shown to the user: a leading home folder followed by "/" or the
// end becomes "~" ("/home/u/Calls" is "~/Calls"; "/home/uu/x" stays as it is).
std::string abbreviatingHome(const std::filesystem::path& path);

// The application's own folders.
std::filesystem::path applicationSupportFolder();  // dataHome()/Quorvane
std::filesystem::path logsFolder();                // stateHome()/Quorvane/logs
std::filesystem::path preferencesFolder();         // configHome()/Quorvane

}  // namespace platform::xdg
