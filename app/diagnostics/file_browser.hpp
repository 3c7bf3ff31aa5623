#pragma once

#include <filesystem>
#include <functional>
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

// Told on the main thread when xdg-open started but then failed: what to tell
// the user ("xdg-open couldn't open /home/…/Recordings: no method available…").
using OpenFailed = std::function<void(const std::string& why)>;

// The same, watching xdg-open to its end (it is never killed, not even when the
// program quits first): a failure it exits with reaches `failed`, a success
// `opened`. Needs a Qt event loop on the calling thread.
bool openWithDesktop(const std::string& target, OpenFailed failed, std::function<void()> opened = {});
bool showInFileBrowser(const std::filesystem::path& file, OpenFailed failed);

// What the user is told when xdg-open exits with `exitCode` (its own meanings:
// 1 syntax, 2 missing file, 3 missing tool, 4 failed action), preferring the
// last line it wrote to its error output.
std::string openerFailureText(const std::string& target, int exitCode, const std::string& errorOutput);

}  // namespace quorvane::diagnostics
