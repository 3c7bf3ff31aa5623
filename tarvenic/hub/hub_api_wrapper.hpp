// The small public face of the hub client that the engine uses for its model and
// tokenizer. Offline mode is always decided from the network state.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "tarvenic/hub/hub_api.hpp"

namespace tarvenic::hub {

class HubApiWrapper {
public:
    // The client's own repository reference serves as the wrapper's: same cases, same
    // encoding, same equality.
    using Repo = hub::Repo;
    using RepoType = hub::RepoType;

    // Made once per process over a client with every setting from the environment.
    static HubApiWrapper shared();

    explicit HubApiWrapper(std::optional<std::filesystem::path> downloadBase = std::nullopt,
                           std::optional<std::string> hubToken = std::nullopt,
                           std::optional<std::string> endpoint = std::nullopt, bool useBackgroundSession = false);

    std::filesystem::path snapshot(const Repo& repo, const std::string& revision,
                                   const std::vector<std::string>& globs,
                                   const HubApi::ProgressHandler& progressHandler = {}, std::stop_token stop = {}) const;
    std::vector<std::string> getFilenames(const Repo& repo, const std::string& revision,
                                          const std::vector<std::string>& globs, std::stop_token stop = {}) const;
    // Where the repository lives in the cache; neither created nor checked.
    std::filesystem::path localRepoLocation(const Repo& repo) const { return impl_.localRepoLocation(repo); }

    const HubApi& impl() const { return impl_; }

private:
    HubApi impl_;
};

}  // namespace tarvenic::hub
