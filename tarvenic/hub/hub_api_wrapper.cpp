#include "tarvenic/hub/hub_api_wrapper.hpp"

namespace tarvenic::hub {

HubApiWrapper HubApiWrapper::shared() {
    static const HubApiWrapper instance;
    return instance;
}

HubApiWrapper::HubApiWrapper(std::optional<std::filesystem::path> downloadBase, std::optional<std::string> hubToken,
                             std::optional<std::string> endpoint, bool useBackgroundSession)
    : impl_(std::move(downloadBase), std::move(hubToken), std::move(endpoint), useBackgroundSession, std::nullopt) {}

std::filesystem::path HubApiWrapper::snapshot(const Repo& repo, const std::string& revision,
                                              const std::vector<std::string>& globs,
                                              const HubApi::ProgressHandler& progressHandler,
                                              std::stop_token stop) const {
    return impl_.snapshot(repo, revision, globs, progressHandler, stop);
}

std::vector<std::string> HubApiWrapper::getFilenames(const Repo& repo, const std::string& revision,
                                                     const std::vector<std::string>& globs,
                                                     std::stop_token stop) const {
    return impl_.getFilenames(repo, revision, globs, stop);
}

}  // namespace tarvenic::hub
