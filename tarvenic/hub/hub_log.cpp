#include "tarvenic/hub/hub_log.hpp"

#include <cstdio>

namespace tarvenic::hub {

void logHubError(const std::string& text) {
    const std::string line = "HubApi error: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tarvenic::hub
