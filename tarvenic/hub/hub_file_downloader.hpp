// Brings one repository file up to date in the local cache.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "tarvenic/hub/hub_api.hpp"

namespace tarvenic::hub {

struct HubFileDownloader {
    using ProgressHandler = std::function<void(double fraction, std::optional<double> speed)>;

    HubApi hub;
    Repo repo;
    std::string revision;
    std::filesystem::path repoDestination;
    std::filesystem::path repoMetadataDestination;
    std::string relativeFilename;
    std::optional<std::string> hubToken;
    std::optional<std::string> endpoint;
    bool backgroundSession = false;

    // The file's resolve URL on the hub.
    std::string source() const;
    // Returns the local file; a stop request cancels the transfer and throws its error.
    std::filesystem::path download(const ProgressHandler& progressHandler = {}, std::stop_token stop = {}) const;
    // Makes sure the partial file exists, keeping one that is already there.
    static void prepareCacheDestination(const std::filesystem::path& incompleteDestination);
};

}  // namespace tarvenic::hub
