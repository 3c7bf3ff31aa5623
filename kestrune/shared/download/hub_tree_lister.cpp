#include "kestrune/shared/download/hub_tree_lister.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <set>

#include <nlohmann/json.hpp>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune {
namespace {

const AppLogger& hubTreeListerLogger() {
    static const AppLogger instance("HubTreeLister");
    return instance;
}

std::string urlPath(const std::string& url) {
    const auto schemeEnd = url.find("://");
    const auto pathStart = url.find('/', schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
    if (pathStart == std::string::npos) return "/";
    return url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
}

std::int64_t integralSize(const nlohmann::json& entry) {
    const auto size = entry.find("size");
    if (size == entry.end()) return -1;
    if (size->is_number_integer()) return size->get<std::int64_t>();
    if (size->is_number_float()) {
        const double value = size->get<double>();
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e18) {
            return static_cast<std::int64_t>(value);
        }
    }
    return -1;
}

// What one listing may make us hold, over all its folders and pages: a server cannot keep it
// going (or growing) for ever.
struct ListingBudget {
    std::string repo;
    int pages = 0;
    std::size_t entries = 0;

    [[noreturn]] void refuse(const std::string& reason) const {
        throw DownloadError::downloadFailed("the file listing of " + repo,
                                            std::make_shared<std::runtime_error>(reason));
    }
    void countPage() {
        if (++pages > HubTreeLister::maxPages) {
            refuse("it runs past " + std::to_string(HubTreeLister::maxPages) + " pages");
        }
    }
    void countEntries(std::size_t count) {
        entries += count;
        if (entries > HubTreeLister::maxEntries) {
            refuse("it holds more than " + std::to_string(HubTreeLister::maxEntries) + " entries");
        }
    }
    void checkDepth(const std::string& path) const {
        if (std::count(path.begin(), path.end(), '/') + 1 > HubTreeLister::maxDepth) {
            refuse("a listed path is more than " + std::to_string(HubTreeLister::maxDepth) + " levels deep");
        }
    }
};

std::vector<RemoteFile> listFolder(const std::string& repoRemotePath, const std::string& revision,
                                   const std::string& startingAt, const HubTreeLister::Include& include,
                                   const HubTreeLister::Fetch& fetch, ListingBudget& budget) {
    std::string url = ModelRegistry::apiModels(repoRemotePath,
                                               "tree/" + revision + (startingAt.empty() ? "" : "/" + startingAt));
    std::vector<RemoteFile> result;
    std::set<std::string> requested;
    for (;;) {
        if (!requested.insert(url).second) {
            hubTreeListerLogger().warning("Pagination cursor for " + (startingAt.empty() ? std::string("repo root") : startingAt) +
                             " repeats " + url + "; stopping after " + std::to_string(requested.size()) +
                             " page(s).");
            return result;
        }
        budget.countPage();
        const HttpResponse response = fetch(url);
        if (response.status == 429 || response.status == 503) {
            throw DownloadError::rateLimited(
                static_cast<int>(response.status),
                "Rate limited while " + (startingAt.empty() ? std::string("listing files") : "listing files in " + startingAt) +
                    " (HTTP " + std::to_string(response.status) + ")");
        }
        HubClient::validateJSONResponse(response.body, startingAt);
        const nlohmann::json page = platform::parseJsonTree(response.body);
        if (!page.is_array()) throw DownloadError::invalidResponse();
        for (const auto& entry : page) {
            if (!entry.is_object()) throw DownloadError::invalidResponse();
        }
        budget.countEntries(page.size());
        for (const auto& entry : page) {
            const auto path = entry.find("path");
            const auto type = entry.find("type");
            if (path == entry.end() || !path->is_string() || type == entry.end() || !type->is_string()) continue;
            const std::string entryPath = path->get<std::string>();
            // Listed paths become local paths: anything that could leave the cache is refused here.
            if (!ModelCache::isSafeRelativePath(entryPath)) throw DownloadError::invalidResponse();
            budget.checkDepth(entryPath);
            if (*type == "directory") {
                if (!include(entryPath, true)) continue;
                auto inner = listFolder(repoRemotePath, revision, entryPath, include, fetch, budget);
                result.insert(result.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
            } else if (*type == "file") {
                if (include(entryPath, false)) result.push_back({entryPath, integralSize(entry)});
            }
        }
        const auto next = HubClient::nextPageURL(response);
        if (!next) return result;
        url = *next;
    }
}

}  // namespace

std::vector<RemoteFile> HubTreeLister::listTree(const std::string& repoRemotePath, const std::string& revision,
                                                const std::string& startingAt, const Include& include,
                                                const Fetch& fetch) {
    ListingBudget budget{repoRemotePath};
    return listFolder(repoRemotePath, revision, startingAt, include, fetch, budget);
}

HubTreeLister::Fetch HubTreeLister::fetch(const Session& session, std::stop_token stop) {
    return [&session, stop](const std::string& url) {
        if (HubClient::offlineMode()) throw DownloadError::networkDisabled("listTree(" + urlPath(url) + ")");
        HttpRequest request;
        request.url = url;
        request.timeout = 1800;
        HubClient::authorize(request);
        return session.perform(request, {}, stop);
    };
}

}  // namespace kestrune
