#include "kestrune/shared/model_registry.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "kestrune/shared/app_logger.hpp"
#include "platform/base/environment_variable.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune {
namespace {

struct RegistryState {
    std::mutex lock;
    std::optional<std::string> explicitBaseURL;
    ModelRegistry::Overrides repoOverrides;
    ModelRegistry::Overrides revisionOverrides;
};

RegistryState& state() {
    static RegistryState instance;
    return instance;
}

const AppLogger& logger() {
    static const AppLogger instance("ModelRegistry");
    return instance;
}

// The first match of the longest key: the whole id, or the id's leading path segments.
std::optional<std::pair<std::string, std::string>> longestMatch(const ModelRegistry::Overrides& overrides,
                                                                const std::string& repoPath) {
    std::vector<const std::pair<const std::string, std::string>*> entries;
    for (const auto& entry : overrides) entries.push_back(&entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return a->first.size() > b->first.size(); });
    for (const auto* entry : entries) {
        const auto& key = entry->first;
        if (repoPath == key ||
            (repoPath.size() > key.size() && repoPath.compare(0, key.size(), key) == 0 && repoPath[key.size()] == '/')) {
            return *entry;
        }
    }
    return std::nullopt;
}

struct UrlHandle {
    CURLU* handle = curl_url();
    ~UrlHandle() { curl_url_cleanup(handle); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

bool parsesAsURL(const std::string& text) {
    UrlHandle url;
    return url.handle != nullptr && curl_url_set(url.handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
}

std::string checked(std::string text) {
    if (!parsesAsURL(text)) throw ModelRegistry::Error(std::move(text));
    return text;
}

// Proxy URLs may carry a user name and password; they never reach the log.
std::string withoutCredentials(const std::string& text) {
    const auto schemeEnd = text.find("://");
    const auto authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const auto authorityEnd = text.find_first_of("/?#", authorityStart);
    const auto at = text.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
    if (at == std::string::npos || at < authorityStart) return text;
    return text.substr(0, authorityStart) + "***@" + text.substr(at + 1);
}

}  // namespace

std::string ModelRegistry::baseURL() {
    {
        std::lock_guard guard(state().lock);
        if (state().explicitBaseURL) return *state().explicitBaseURL;
    }
    if (auto value = platform::environmentVariable("REGISTRY_URL")) return *value;
    if (auto value = platform::environmentVariable("MODEL_REGISTRY_URL")) return *value;
    return defaultEndpoint;
}

void ModelRegistry::setBaseURL(std::string baseURL) {
    platform::lockedStore(state().lock, state().explicitBaseURL, std::move(baseURL));
}

ModelRegistry::Overrides ModelRegistry::repoOverrides() {
    return platform::lockedCopy(state().lock, state().repoOverrides);
}

void ModelRegistry::setRepoOverrides(Overrides overrides) {
    platform::lockedStore(state().lock, state().repoOverrides, std::move(overrides));
}

ModelRegistry::Overrides ModelRegistry::revisionOverrides() {
    return platform::lockedCopy(state().lock, state().revisionOverrides);
}

void ModelRegistry::setRevisionOverrides(Overrides overrides) {
    platform::lockedStore(state().lock, state().revisionOverrides, std::move(overrides));
}

std::string ModelRegistry::mapRepoPath(const std::string& repoPath) {
    const auto match = longestMatch(repoOverrides(), repoPath);
    if (!match) return repoPath;
    return match->second + repoPath.substr(match->first.size());
}

std::string ModelRegistry::mapRevision(const std::string& repoPath, const std::string& defaultRevision) {
    const auto match = longestMatch(revisionOverrides(), repoPath);
    return match ? match->second : defaultRevision;
}

std::string ModelRegistry::resolveModel(const std::string& repoPath, const std::string& path,
                                        const std::string& revision) {
    return checked(baseURL() + "/" + mapRepoPath(repoPath) + "/resolve/" + revision + "/" + path);
}

std::string ModelRegistry::apiModels(const std::string& repoPath, const std::string& subPath) {
    return checked(baseURL() + "/api/models/" + mapRepoPath(repoPath) + "/" + subPath);
}

std::string ModelRegistry::resolveDataset(const std::string& datasetId, const std::string& path,
                                          const std::string& revision) {
    return checked(baseURL() + "/datasets/" + datasetId + "/resolve/" + revision + "/" + path);
}

std::string ModelRegistry::apiDatasets(const std::string& datasetId, const std::string& subPath) {
    return checked(baseURL() + "/api/datasets/" + datasetId + "/" + subPath);
}

std::string ModelRegistry::resolveDatasetBase(const std::string& datasetId, const std::string& revision) {
    return baseURL() + "/datasets/" + datasetId + "/resolve/" + revision;
}

std::optional<ModelRegistry::ProxySettings> ModelRegistry::configureProxySettings() {
    ProxySettings settings;
    if (auto value = platform::environmentVariable("https_proxy")) settings.https = parseProxyURL(*value, "HTTPS");
    if (auto value = platform::environmentVariable("http_proxy")) settings.http = parseProxyURL(*value, "HTTP");
    if (!settings.https && !settings.http) return std::nullopt;
    return settings;
}

std::optional<ModelRegistry::Proxy> ModelRegistry::parseProxyURL(const std::string& text, const std::string& type) {
    UrlHandle url;
    std::optional<std::string> host, port;
    if (url.handle != nullptr &&
        curl_url_set(url.handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        host = part(url.handle, CURLUPART_HOST);
        port = part(url.handle, CURLUPART_PORT);  // only an explicit port
    }
    if (!host || host->empty() || !port) {
        logger().warning("Invalid " + type + " proxy URL: " + withoutCredentials(text));
        return std::nullopt;
    }
    const int number = std::stoi(*port);  // curl has checked it: digits within 0...65535
    logger().info("Configured " + type + " proxy: " + *host + ":" + *port);
    return Proxy{*host, number};
}

}  // namespace kestrune
