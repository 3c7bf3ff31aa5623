#pragma once

#include <optional>
#include <string>

namespace quorvane::diagnostics {

// The application's version facts, fixed when it is built (CMake's project
// version and the QUORVANE_BUILD_NUMBER cache entry). A fact that was not
// given is absent.
struct BundleInfo {
    std::optional<std::string> shortVersion;
    std::optional<std::string> build;

    static BundleInfo main();
};

}  // namespace quorvane::diagnostics
