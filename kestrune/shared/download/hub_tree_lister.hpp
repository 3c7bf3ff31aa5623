// Lists the files below one folder of a model repository, page by page and folder by folder,
// descending only into the folders the caller wants.
//
//   auto files = kestrune::HubTreeLister::listTree("Ambrevo/model", "main", "",
//       [](const std::string& path, bool isDirectory) { return true; },
//       kestrune::HubTreeLister::fetch(kestrune::HubClient::session()));
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/shared/download/hub_client.hpp"
#include "kestrune/shared/download/remote_file.hpp"

namespace kestrune {

class HubTreeLister {
public:
    using Include = std::function<bool(const std::string& path, bool isDirectory)>;
    // One GET of a page URL: the body and the response.
    using Fetch = std::function<HttpResponse(const std::string& url)>;

    // What one listing follows at most, over all its folders; more is refused with
    // DownloadError::downloadFailed naming the limit.
    static constexpr int maxPages = 1000;
    static constexpr std::size_t maxEntries = 100000;
    static constexpr long maxDepth = 64;  // path segments of a listed entry

    // Page URLs come from the registry (`revision` and `startingAt` unencoded). Throws
    // DownloadError (rateLimited, htmlErrorResponse, invalidResponse, networkDisabled,
    // downloadFailed past a limit), ModelRegistry::Error, the JSON parser's error or the
    // fetch's transport error.
    static std::vector<RemoteFile> listTree(const std::string& repoRemotePath, const std::string& revision,
                                            const std::string& startingAt, const Include& include,
                                            const Fetch& fetch);

    // Refuses in offline mode; carries the token only to the configured hub.
    static Fetch fetch(const Session& session, std::stop_token stop = {});
};

}  // namespace kestrune
