#pragma once

#include <filesystem>

namespace quorvane::diagnostics {

// Shows a file selected in the user's file browser (the freedesktop
// FileManager1 service on the session bus); where none answers, opens its
// folder with xdg-open instead (run without a shell). Never throws.
void showInFileBrowser(const std::filesystem::path& file);

}  // namespace quorvane::diagnostics
