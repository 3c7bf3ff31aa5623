#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane::diagnostics {

// What the user is told when nothing here can open a file, a folder or a web
// page: the desktop's opener, xdg-open, is not installed.
inline constexpr std::string_view noOpenerText =
    "No program to open it was found on this computer. Install xdg-utils, which provides xdg-open, and try again.";

// Opens a file, a folder or a web address with the desktop's program for it,
// through xdg-open (run without a shell). False when there is no xdg-open or
// it could not be started. Never throws.
bool openWithDesktop(const std::string& target);

// Shows a file selected in the user's file browser (the freedesktop
// FileManager1 service on the session bus); where none answers, opens its
// folder with xdg-open instead. False when neither could show it. Never throws.
bool showInFileBrowser(const std::filesystem::path& file);

}  // namespace quorvane::diagnostics
