// Small fixtures shared by the hub tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/base/temporary_folder.hpp"
#include "test_support/environment/scoped_environment.hpp"

namespace tarvenic::hub::testing_support {

using test_support::ScopedEnvironment;

using TemporaryFolder = platform::TemporaryFolder;

// The hub's network monitor off for a scope, as a test against the fake hub on 127.0.0.1 needs.
class NetworkMonitorOff : public ScopedEnvironment {
public:
    NetworkMonitorOff() : ScopedEnvironment("CI_DISABLE_NETWORK_MONITOR", "1") {}
};

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace tarvenic::hub::testing_support
