#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::app {

// Whether the program starts by itself when the user logs in, kept as the
// user's XDG autostart entry "$XDG_CONFIG_HOME/autostart/<application id>.desktop",
// named like the installed desktop entry so the desktop shows the program's
// own name and icon for it. The entry is the only record: nothing here caches it.
struct LoginItem {
    enum class State { off, on, needsApproval };

    // The entry's status in the service's numbering: 0 not registered,
    // 1 enabled. Autostart needs no approval, so 2 never occurs here.
    static constexpr int statusNotRegistered = 0;
    static constexpr int statusEnabled = 1;

    // The argument the entry's command line passes, so a start at login can be
    // told apart from a start by the user.
    static constexpr std::string_view launchArgument = "--login-item";

    // Reads the entry now.
    static State state();
    // Writes (or removes) the entry; nothing on success, else the error's text.
    static std::optional<std::string> set(bool enabled);

    // 1 is on, 2 needs approval, every other value is off.
    static State stateFor(int status);
    static int status();
    static std::filesystem::path entryFile();
    // The entry's earlier name, "quorvane.desktop": an entry left there counts
    // as on, and every change removes it.
    static std::filesystem::path earlierEntryFile();
    // The entry's text for the program at `executable`.
    static std::string entryText(const std::filesystem::path& executable);
};

}  // namespace quorvane::app
