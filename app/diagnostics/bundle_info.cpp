#include "app/diagnostics/bundle_info.hpp"

#include "app/diagnostics/source_commit.hpp"

namespace quorvane::diagnostics {
namespace {

std::optional<std::string> given(const char* value) {
    if (value == nullptr || value[0] == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

BundleInfo BundleInfo::main() {
    return {given(QUORVANE_SHORT_VERSION), given(QUORVANE_BUILD_NUMBER), given(QUORVANE_SOURCE_COMMIT)};
}

}  // namespace quorvane::diagnostics
