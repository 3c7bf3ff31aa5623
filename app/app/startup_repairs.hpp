#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/storage/recording_store.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::app {

// What start-up found damaged and repaired, in the words the user is told once:
// the preferences file (the settings it lost) and the library database (rebuilt
// from the recordings folder). Each text names the copy of the damaged file
// that was kept.
class StartupRepairs {
public:
    static std::string preferencesText(const platform::Preferences::Damage& damage);
    static std::string libraryText(const std::filesystem::path& keptCopy);
    // A recording whose meta.json was damaged, by its folder's name.
    static std::string recordingText(const storage::RecordingStore::Repair& repair);
    // The settings behind these preference keys as the Settings window names
    // them, each once, in the order of the keys; keys of the program's own
    // bookkeeping name nothing.
    static std::vector<std::string> settingNames(const std::vector<std::string>& keys);
};

}  // namespace quorvane::app
