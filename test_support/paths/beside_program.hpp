#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// A path the build gave relative to the running test program's folder
// (quorvane_test_paths), made whole. Compiled-in absolute paths would differ in
// every clone, and no clone could then reuse another's compiled tests.
inline std::filesystem::path besideProgram(std::string_view relative) {
    static const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (folder / relative).lexically_normal();
}

}  // namespace test_support
