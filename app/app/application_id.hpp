#pragma once

#include <string_view>

namespace quorvane::app {

// The application's reverse-DNS id on the desktop: the name of its desktop
// entry, icon and metainfo, of the autostart entry the login item writes, and
// the desktop entry each notification names, so the desktop shows one name
// and icon for all of them. Fixed when the program is built; any thread.
std::string_view applicationId();

}  // namespace quorvane::app
