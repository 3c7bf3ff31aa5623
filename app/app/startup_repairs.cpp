#include "app/app/startup_repairs.hpp"

#include "app/app/dock_presence.hpp"
#include "app/app/settings_view.hpp"
#include "app/app/setup_view.hpp"
#include "app/app/update_controller.hpp"
#include "app/hotkey/keyboard_shortcuts.hpp"
#include "app/library/voice_matcher.hpp"
#include "app/library_model/library.hpp"
#include "app/mute/mic_mute.hpp"
#include "app/storage/recording_store.hpp"
#include "app/transcription/engine_kind.hpp"
#include "app/transcription/whisper_language.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace quorvane::app {
namespace {

struct Setting {
    std::string_view key;  // a key, or a prefix ending in '_'
    std::string_view name;
};

// The user's settings; a key not listed (the running flag, launch time, restore
// records, a prepared model, a skipped update) is the program's own bookkeeping.
constexpr Setting settings[] = {
    {SetupView::setupCompletedKey, "the set-up steps"},
    {SetupView::consentKey, "the set-up steps"},
    {SetupView::termsVersionKey, "the set-up steps"},
    {SetupView::termsDateKey, "the set-up steps"},
    {hotkey::KeyboardShortcuts::preferencePrefix, "the keyboard shortcuts"},
    {mute::MicMute::enabledKey, "the microphone mute"},
    {DockPresence::showInDockKey, "Show in Taskbar"},
    {SettingsView::recordingIndicatorKey, "the recording indicator"},
    {storage::RecordingStore::recordingsFolderKey, "the recordings folder"},
    {library::Library::retentionDaysKey, "how long uncompressed tracks are kept"},
    {transcription::defaultEngineKey, "the transcription engine"},
    {transcription::WhisperLanguage::enabledKey, "the transcription languages"},
    {transcription::WhisperLanguage::languageKey, "the transcription languages"},
    {library::VoiceMatcher::thresholdKey, "how closely voices must match"},
    {UpdateController::automaticallyChecksKey, "the update settings"},
    {UpdateController::automaticallyDownloadsKey, "the update settings"},
};

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

std::string keptAs(const std::filesystem::path& copy) {
    return "The damaged file was kept as \u201c" + copy.filename().string() + "\u201d.";
}

}  // namespace

std::vector<std::string> StartupRepairs::settingNames(const std::vector<std::string>& keys) {
    std::vector<std::string> names;
    for (const auto& key : keys) {
        for (const auto& setting : settings) {
            const bool prefix = setting.key.ends_with('_');
            if (prefix ? !key.starts_with(setting.key) : key != setting.key) continue;
            if (std::find(names.begin(), names.end(), setting.name) == names.end()) names.emplace_back(setting.name);
            break;
        }
    }
    return names;
}

std::string StartupRepairs::preferencesText(const platform::Preferences::Damage& damage) {
    std::string text = "The settings file was damaged. ";
    const auto names = settingNames(damage.lostKeys);
    if (damage.unnamedLost) {
        text += names.empty() ? "Settings that couldn't be read are back to their defaults"
                              : "Settings that couldn't be read, " + listed(names) + " among them, are back to their defaults";
        text += "; check them in Settings.";
    } else if (!names.empty()) {
        text += "These settings are back to their defaults: " + listed(names) + ".";
    } else {
        text += "No setting was lost.";
    }
    if (!damage.keptCopy.empty()) text += " " + keptAs(damage.keptCopy);
    return text;
}

std::string StartupRepairs::libraryText(const std::filesystem::path& keptCopy) {
    return "The library index was damaged, so Quorvane built it again from your recordings. Tags given to people "
           "could not be kept. " +
           keptAs(keptCopy);
}

std::string StartupRepairs::recordingText(const storage::RecordingStore::Repair& repair) {
    const std::string name = "\u201c" + repair.folder.filename().string() + "\u201d";
    if (!repair.keptCopy) {
        return "The details file of the recording " + name + " is damaged and couldn't be replaced (" +
               repair.error.value_or("") + "), so the recording isn't listed. Its audio was left as it was.";
    }
    // What the document held that the user set or made, and whether it came through.
    const auto& kept = repair.kept;
    const auto& lost = repair.unread;
    const std::tuple<bool, bool, const char*> details[] = {{kept.title, lost.title, "title"},
                                                          {kept.group, lost.group, "group"},
                                                          {kept.length, lost.length, "length"},
                                                          {kept.transcripts, lost.transcripts, "list of transcripts"}};
    std::vector<std::string> read, unread;
    for (const auto& [came, spoilt, detail] : details) {
        if (came) read.emplace_back(detail);
        else if (spoilt) unread.emplace_back(detail);
    }
    std::string text = "The details file of the recording " + name + " was damaged, so Quorvane wrote it again ";
    text += read.empty() ? "as nothing in it could be read." : "with what could still be read: its " + listed(read) + ".";
    if (!read.empty() && !unread.empty()) text += " Its " + listed(unread) + " couldn't be read.";
    if (!kept.title) text += " It is named after the time it began.";
    if (repair.transcriptFilesListed) text += " The transcripts found in its folder are listed.";
    return text + " " + keptAs(*repair.keptCopy);
}

}  // namespace quorvane::app
