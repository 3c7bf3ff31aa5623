#include "osmilune/core/osmilune.hpp"

#include "osmilune/core/whisper_error.hpp"
#include "osmilune/utilities/model_utilities.hpp"
#include "platform/base/file_io.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/environment_error.hpp"
#include "tarvenic/hub/hub_api_wrapper.hpp"
#include "tarvenic/hub/url_error.hpp"

#include <cstdio>
#include <set>

namespace osmilune {

namespace fs = std::filesystem;
using tarvenic::Logging;
using tarvenic::hub::HubApiWrapper;

namespace {

constexpr const char* revision = "main";

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string describe(const std::vector<std::string>& names) {
    std::string text = "[";
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) text += ", ";
        text += inQuotes(names[index]);
    }
    return text + "]";
}

std::string describe(const tarvenic::hub::Progress& progress) {
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "%.4f", progress.fractionCompleted());
    return std::string("Progress: Fraction completed: ") + fraction + " / Completed: " +
           std::to_string(progress.completedUnitCount()) + " of " + std::to_string(progress.totalUnitCount());
}

// The distinct top-level folders of repository paths; a path without "/" counts whole.
std::set<std::string> firstComponents(const std::vector<std::string>& paths) {
    std::set<std::string> folders;
    for (const std::string& path : paths) folders.insert(path.substr(0, path.find('/')));
    return folders;
}

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw tarvenic::hub::CancellationError();
}

}  // namespace

fs::path Osmilune::download(const std::string& variant, const std::optional<fs::path>& downloadBase,
                            bool useBackgroundSession, const std::string& repo, const std::optional<std::string>& token,
                            const std::string& endpoint, const ProgressCallback& progressCallback,
                            std::stop_token stop) {
    const HubApiWrapper hubApi(downloadBase, token, endpoint, useBackgroundSession);
    const HubApiWrapper::Repo repository{repo, HubApiWrapper::RepoType::models};
    try {
        throwIfStopped(stop);
        std::string pattern = "*" + variant + "/*";
        Logging::debug("Searching for models matching " + inQuotes(pattern) + " in " + tarvenic::hub::description(repository));
        std::set<std::string> folders = firstComponents(hubApi.getFilenames(repository, revision, {pattern}, stop));
        if (folders.size() != 1) {
            Logging::debug(std::string(folders.empty() ? "No" : "Multiple") + " models found matching " +
                           inQuotes(pattern));
            // Converted models from the original authors win over look-alike folders.
            pattern = "*openai*" + variant + "/*";
            Logging::debug("Searching for models matching " + inQuotes(pattern) + " in " + tarvenic::hub::description(repository));
            throwIfStopped(stop);
            folders = firstComponents(hubApi.getFilenames(repository, revision, {pattern}, stop));
            if (folders.size() != 1) {
                throw WhisperError(WhisperError::Kind::modelsUnavailable,
                                   std::string(folders.empty() ? "No" : "Multiple") + " models found matching " +
                                       inQuotes(pattern) + " in " + tarvenic::hub::description(repository));
            }
        }
        const std::string folder = *folders.begin();
        // The name comes from the hub and becomes part of the returned path.
        tarvenic::hub::checkRepositoryPath(folder);
        Logging::debug("Downloading model " + folder + "...");
        throwIfStopped(stop);
        const fs::path local = hubApi.snapshot(
            repository, revision, {pattern},
            [&](const tarvenic::hub::Progress& progress) {
                if (Logging::isLoggingEnabled(Logging::LogLevel::debug)) Logging::debug(describe(progress));
                if (progressCallback) progressCallback(progress);
            },
            stop);
        throwIfStopped(stop);
        return local / folder;
    } catch (const std::exception& error) {
        Logging::debug(error.what());
        // A transfer cut short by the stop reports itself in the transport's terms;
        // callers see one cancellation whatever step was running.
        if (stop.stop_requested()) throw tarvenic::hub::CancellationError();
        throw;
    }
}

ModelSupportConfig Osmilune::fetchModelSupportConfig(const std::string& repo,
                                                     const std::optional<fs::path>& downloadBase,
                                                     const std::optional<std::string>& token,
                                                     const std::string& remoteConfigName,
                                                     const std::string& endpoint) {
    const HubApiWrapper hubApi(downloadBase, token, endpoint, false);
    const HubApiWrapper::Repo repository{repo, HubApiWrapper::RepoType::models};
    Logging::debug("Searching for config file matching " + inQuotes(remoteConfigName) + " in " + repo);
    try {
        const std::vector<std::string> paths = hubApi.getFilenames(repository, revision, {remoteConfigName});
        if (paths.empty()) {
            Logging::info("No config files found matching " + inQuotes(remoteConfigName) + " in " + repo +
                          ", using fallback");
            return Constants::fallbackModelSupportConfig();
        }
        if (paths.size() > 1) {
            Logging::info("Multiple config files found (" + std::to_string(paths.size()) + "): " + describe(paths) +
                          ". Using first matching file: " + paths.front());
        }
        const fs::path local = hubApi.snapshot(repository, revision, {paths.front()}, {});
        return ModelSupportConfig::fromJson(Json::parse(platform::readFile(local / paths.front())));
    } catch (const std::exception& error) {
        Logging::error(std::string("Fetch model support config failed with error: ") + error.what());
        return Constants::fallbackModelSupportConfig();
    }
}

ModelSupport Osmilune::recommendedModels() {
    const std::string device = deviceName();
    Logging::debug("Running on " + device);
    return Constants::fallbackModelSupportConfig().modelSupport(device);
}

ModelSupport Osmilune::recommendedRemoteModels(const std::string& repo, const std::optional<fs::path>& downloadBase,
                                               const std::optional<std::string>& token,
                                               const std::string& remoteConfigName, const std::string& endpoint) {
    return fetchModelSupportConfig(repo, downloadBase, token, remoteConfigName, endpoint).modelSupport(deviceName());
}

std::vector<std::string> Osmilune::fetchAvailableModels(const std::string& repo,
                                                        const std::vector<std::string>& matching,
                                                        const std::optional<fs::path>& downloadBase,
                                                        const std::optional<std::string>& token,
                                                        const std::string& remoteConfigName,
                                                        const std::string& endpoint) {
    const ModelSupportConfig config = fetchModelSupportConfig(repo, downloadBase, token, remoteConfigName, endpoint);
    const std::vector<std::string> supported = config.modelSupport(deviceName()).supported;
    std::set<std::string> names;
    for (const std::string& glob : matching) {
        for (const std::string& name : tarvenic::hub::matching(supported, glob)) names.insert(name);
    }
    return ModelUtilities::formatModelFiles({names.begin(), names.end()});
}

std::string Osmilune::deviceName() { return tarvenic::ProcessInfo::hwModel(); }

}  // namespace osmilune
