#include "app/app/login_item.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>

#include <QStandardPaths>
#include <QString>

#include "app/app/application_id.hpp"
#include "app/app/resources_location.hpp"
#include "app/diagnostics/app_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/xdg_folders.hpp"

namespace quorvane::app {
namespace {

using diagnostics::AppLog;
using diagnostics::publicValue;

const AppLog& loginItemLog() {
    static const AppLog value(diagnostics::logCategory::loginItem);
    return value;
}

// A desktop entry's Exec argument: quoted when it holds anything but plain
// characters, with the characters the quoting reserves escaped.
std::string execArgument(const std::string& text) {
    if (text.find_first_of(" \t\n\r\"'\\><~|&;$*?#()`%=") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// The Exec value is a string before it is a command line: a reader undoes the
// string escapes first, so every backslash of the quoting is doubled again and
// control characters that would end the line are escaped.
std::string escapedValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    return value;
}

std::filesystem::path currentExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "quorvane";
    return path;
}

constexpr const char* programName = "quorvane";

std::filesystem::path onSearchPath() {
    return QStandardPaths::findExecutable(QString::fromLatin1(programName)).toStdString();
}

struct LineSpan {
    std::size_t at = 0;
    std::size_t size = 0;
};

// Where the "Exec=" line of the "[Desktop Entry]" group is in an entry's text, without its line break.
std::optional<LineSpan> execLine(const std::string& entry) {
    bool inEntry = false;
    for (std::size_t at = 0; at < entry.size();) {
        const auto end = std::min(entry.find('\n', at), entry.size());
        const std::string_view line(entry.data() + at, end - at);
        if (line.starts_with('[')) inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.starts_with("Exec=")) return LineSpan{at, line.size()};
        at = end + 1;
    }
    return std::nullopt;
}

bool isInstalled(const std::filesystem::path& executable) {
    return !ResourcesLocation::ofThisBuild().installedPrefix(executable).empty();
}

std::filesystem::path commandOf(const std::filesystem::path& executable) {
    return isInstalled(executable) ? LoginItem::command(executable, onSearchPath()) : executable;
}

}  // namespace

LoginItem::State LoginItem::stateFor(int status) {
    switch (status) {
        case 1: return State::on;
        case 2: return State::needsApproval;
        default: return State::off;
    }
}

std::filesystem::path LoginItem::entryFile() {
    return platform::xdg::configHome() / "autostart" / (std::string(applicationId()) + ".desktop");
}

std::filesystem::path LoginItem::earlierEntryFile() { return platform::xdg::configHome() / "autostart" / "quorvane.desktop"; }

int LoginItem::status() {
    std::error_code error;
    const bool registered = std::filesystem::is_regular_file(entryFile(), error) ||
                            std::filesystem::is_regular_file(earlierEntryFile(), error);
    return registered ? statusEnabled : statusNotRegistered;
}

LoginItem::State LoginItem::state() { return stateFor(status()); }

std::filesystem::path LoginItem::command(const std::filesystem::path& executable, const std::filesystem::path& found) {
    std::error_code error;
    if (!found.empty() && std::filesystem::equivalent(found, executable, error)) return programName;
    return executable;
}

std::string LoginItem::entryText(const std::filesystem::path& command) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvane\n"
           "Comment=Records and transcribes meetings on this computer\n"
           "Icon=" + std::string(applicationId()) + "\n"
           "Exec=" + escapedValue(execArgument(command.string()) + " " + std::string(launchArgument)) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> LoginItem::set(bool enabled) { return setFor(enabled, currentExecutable()); }

std::optional<std::string> LoginItem::setFor(bool enabled, const std::filesystem::path& executable) {
    const char* word = enabled ? "on" : "off";
    const auto file = entryFile();
    try {
        const auto remove = [](const std::filesystem::path& entry) {
            std::error_code error;
            std::filesystem::remove(entry, error);
            if (error) throw platform::FileError("remove", entry, error);
        };
        if (enabled) {
            platform::createPrivateDirectories(file.parent_path());
            platform::writeFileAtomically(file, entryText(commandOf(executable)));
        } else {
            remove(file);
        }
        remove(earlierEntryFile());
    } catch (const std::exception& error) {
        loginItemLog().error({"launch at login ", publicValue(word), " failed: ", publicValue(error)});
        return std::string(error.what());
    }
    loginItemLog().notice({"launch at login ", publicValue(word), ", status ", publicValue(status())});
    return std::nullopt;
}

bool LoginItem::refresh() { return refresh(currentExecutable()); }

bool LoginItem::refresh(const std::filesystem::path& executable) {
    if (!isInstalled(executable) || status() != statusEnabled) return false;
    const auto file = entryFile();
    std::string text = entryText(command(executable, onSearchPath()));
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        // Only the command changes: whatever else the user put in the entry stays.
        std::string current;
        try {
            current = platform::readFile(file);
        } catch (const std::exception&) {
            // Unreadable: written anew.
        }
        const auto ours = *execLine(text);
        if (const auto theirs = execLine(current)) {
            const std::string_view wanted(text.data() + ours.at, ours.size);
            if (std::string_view(current.data() + theirs->at, theirs->size) == wanted) return false;
            current.replace(theirs->at, theirs->size, wanted);
            text = std::move(current);
        }
    }
    try {
        platform::createPrivateDirectories(file.parent_path());
        platform::writeFileAtomically(file, text);
        std::filesystem::remove(earlierEntryFile(), error);
    } catch (const std::exception& failure) {
        loginItemLog().error({"launch at login: refreshing the entry failed: ", publicValue(failure)});
        return false;
    }
    loginItemLog().notice({"launch at login: the entry now starts this program"});
    return true;
}

}  // namespace quorvane::app
