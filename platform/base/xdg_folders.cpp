#include "platform/base/xdg_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform::xdg {
namespace {

std::optional<std::filesystem::path> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path baseFolder(const char* variable, const char* fallback) {
    if (auto path = absoluteVariable(variable)) return *path;
    return homeFolder() / fallback;
}

}  // namespace

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path dataHome() { return baseFolder("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path configHome() { return baseFolder("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path stateHome() { return baseFolder("XDG_STATE_HOME", ".local/state"); }
std::filesystem::path cacheHome() { return baseFolder("XDG_CACHE_HOME", ".cache"); }
std::optional<std::filesystem::path> runtimeDir() { return absoluteVariable("XDG_RUNTIME_DIR"); }

std::filesystem::path applicationSupportFolder() { return dataHome() / "Quorvane"; }
std::filesystem::path logsFolder() { return stateHome() / "Quorvane" / "logs"; }
std::filesystem::path preferencesFolder() { return configHome() / "Quorvane"; }

std::string abbreviatingHome(const std::filesystem::path& path) {
    const std::string text = path.string();
    const std::string home = homeFolder().string();
    if (!home.empty() && home != "/" && (text == home || text.starts_with(home + "/"))) {
        return "~" + text.substr(home.size());
    }
    return text;
}

}  // namespace platform::xdg
