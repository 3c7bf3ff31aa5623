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
// An installed program writes the command that starts the install ("quorvane"
// where the command search finds it), and at each start rewrites an entry
// that starts another program, such as the build folder's that ticked it.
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
    // Writes (or removes) the entry for the running program (or the one at
    // `executable`); nothing on success, else the error's text.
    static std::optional<std::string> set(bool enabled);
    static std::optional<std::string> setFor(bool enabled, const std::filesystem::path& executable);

    // 1 is on, 2 needs approval, every other value is off.
    static State stateFor(int status);
    static int status();
    static std::filesystem::path entryFile();
    // The entry's earlier name, "quorvane.desktop": an entry left there counts
    // as on, and every change removes it.
    static std::filesystem::path earlierEntryFile();
    // The entry's text for the program `command` (a path, or a name the command search finds).
    static std::string entryText(const std::filesystem::path& command);
    // What the entry starts for the program at `executable`: "quorvane" when it
    // is installed and the command search finds it under that name (`found`:
    // the file that search gives, empty for none), else its absolute path.
    static std::filesystem::path command(const std::filesystem::path& executable, const std::filesystem::path& found);
    // At start: when the running program is installed and an entry is there that
    // starts something else, writes it anew for this program. True when it did;
    // a failure is logged and changes nothing.
    static bool refresh();
    static bool refresh(const std::filesystem::path& executable);
};

}  // namespace quorvane::app
