#pragma once

#include <optional>
#include <string>

namespace quorvane::diagnostics {

// The application's version facts, fixed when it is built (CMake's project
// version, the QUORVANE_BUILD_NUMBER cache entry and the commit it is built
// from). A fact that was not given is absent.
struct BundleInfo {
    std::optional<std::string> shortVersion;
    std::optional<std::string> build;
    std::optional<std::string> commit = std::nullopt;  // what it was built from

    static BundleInfo main();
};

}  // namespace quorvane::diagnostics
