#include "app/app/login_item.hpp"

#include <exception>
#include <system_error>

#include "app/app/application_id.hpp"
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

std::string LoginItem::entryText(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvane\n"
           "Comment=Records and transcribes meetings on this computer\n"
           "Icon=" + std::string(applicationId()) + "\n"
           "Exec=" + escapedValue(execArgument(executable.string()) + " " + std::string(launchArgument)) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> LoginItem::set(bool enabled) {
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
            platform::writeFileAtomically(file, entryText(currentExecutable()));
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

}  // namespace quorvane::app
