#include "tarvenic/hub/hub_api.hpp"

#include <fnmatch.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/environment_variable.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/base/strict_integer.hpp"
#include "platform/base/xdg_folders.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/hub/hub_log.hpp"
#include "tarvenic/hub/network_monitor.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;

namespace {

// The public model hub; HUB_ENDPOINT or an explicit endpoint replaces it.
constexpr const char* kDefaultEndpoint = "https://huggingface.co";
constexpr double kRequestTimeout = 60;
constexpr int kMaxRedirects = 20;

// A token file's content without surrounding white space; nothing when unusable.
std::optional<std::string> tokenFromFile(const fs::path& path) {
    std::string token;
    try {
        token = platform::readTextFile(path);
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
    if (!platform::unicode::isValidUtf8(token)) return std::nullopt;
    token = platform::unicode::trimmingAscii(token);
    if (token.empty()) return std::nullopt;
    return token;
}

// A token goes into a header line: one holding a control character is no token at all.
// The log line names the source, never the value.
std::optional<std::string> usableToken(std::optional<std::string> token, const std::string& source) {
    if (token && hasControlCharacter(*token)) {
        logHubError("ignoring the model hub token from " + source + ": it holds a control character");
        return std::nullopt;
    }
    return token;
}

// The xdg-user-dirs documents folder, else ~/Documents. A file that cannot be
// read as one (missing, a pipe, a device) names no folder.
fs::path documentsFolder() {
    const std::string home = platform::xdg::homeFolder().string();
    std::string text;
    try {
        text = platform::readTextFile(platform::xdg::configHome() / "user-dirs.dirs");
    } catch (const platform::FileError&) {
    }
    std::istringstream dirs(text);
    for (std::string line; std::getline(dirs, line);) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return fs::path(home) / "Documents";
}

std::optional<std::string> normalizeEtag(std::optional<std::string> etag) {
    if (!etag) return std::nullopt;
    std::string tag = *etag;
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
    const auto first = tag.find_first_not_of('"');
    if (first == std::string::npos) return std::string();
    tag = tag.substr(first, tag.find_last_not_of('"') - first + 1);
    return tag;
}

// scheme://authority of a URL, for relative redirects.
std::string originOf(const std::string& url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return "";
    const auto pathStart = url.find_first_of("/?#", schemeEnd + 3);
    return url.substr(0, pathStart);
}

// The followed form of a relative redirect: origin of the first request, path and query
// of the Location. Nothing for absolute or unusable locations.
std::optional<std::string> relativeRedirect(const std::string& originalUrl, const std::string& location) {
    if (location.empty() || location[0] != '/' || location.rfind("//", 0) == 0) return std::nullopt;
    const std::string origin = originOf(originalUrl);
    if (origin.empty()) return std::nullopt;
    std::string pathAndQuery = location.substr(0, location.find('#'));
    return origin + pathAndQuery;
}

}  // namespace

std::vector<std::string> matching(const std::vector<std::string>& names, const std::string& glob) {
    std::vector<std::string> kept;
    for (const auto& name : names) {
        if (fnmatch(glob.c_str(), name.c_str(), 0) == 0) kept.push_back(name);
    }
    return kept;
}

std::vector<fs::path> getFileUrls(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return files;
    for (auto it = walk; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            error.clear();
            continue;
        }
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(error)) files.push_back(it->path());
    }
    return files;
}

namespace {

// Relative, "/"-separated, every segment a plain name: no empty, "." or ".." segment, no NUL.
bool isPlainRelativePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

void checkRepositoryPath(const std::string& relativePath) {
    // The cache keeps its metadata and partial files under ".cache".
    if (!isPlainRelativePath(relativePath) || relativePath == ".cache" || relativePath.rfind(".cache/", 0) == 0) {
        throw EnvironmentError::invalidMetadataError("Refusing the file name \"" + relativePath +
                                                     "\": it would leave the repository folder");
    }
}

void checkRepositoryId(const std::string& id) {
    if (!isPlainRelativePath(id)) {
        throw HubClientError::downloadError("Refusing the repository id \"" + id +
                                            "\": it needs names separated by \"/\", without \"..\", \".\" or empty parts");
    }
}

HubApi::HubApi(std::optional<fs::path> downloadBaseArgument, std::optional<std::string> hubTokenArgument,
               std::optional<std::string> endpointArgument, bool useBackgroundSessionArgument,
               std::optional<bool> useOfflineModeArgument)
    : useBackgroundSession(useBackgroundSessionArgument), useOfflineMode(useOfflineModeArgument) {
    hubToken = hubTokenArgument ? usableToken(hubTokenArgument, "the caller") : hubTokenFromEnv();
    if (networkMonitorDisabled()) {
        // Never the token itself.
        std::cout << (hubToken ? "✅ got token" : "🔴 NO TOKEN **") << std::endl;
    }
    downloadBase = downloadBaseArgument ? *downloadBaseArgument : documentsFolder() / "modelhub";
    endpoint = endpointArgument ? *endpointArgument : configuredEndpoint();
    NetworkMonitor::shared().startMonitoring();
}

std::string HubApi::defaultEndpoint() { return kDefaultEndpoint; }

std::string HubApi::configuredEndpoint() { return platform::environmentVariable("HUB_ENDPOINT").value_or(defaultEndpoint()); }

std::optional<std::string> HubApi::hubTokenFromEnv() {
    for (const char* name : {"HUB_TOKEN", "MODEL_HUB_TOKEN"}) {
        if (auto value = usableToken(platform::environmentVariable(name), name); value && !value->empty()) return value;
    }
    std::vector<fs::path> files;
    if (auto path = platform::environmentVariable("HUB_TOKEN_PATH")) files.emplace_back(tarvenic::resolveAbsolutePath(*path));
    if (auto home = platform::environmentVariable("HUB_HOME")) files.push_back(fs::path(tarvenic::resolveAbsolutePath(*home)) / "token");
    const fs::path home = platform::xdg::homeFolder();
    files.push_back(home / ".cache/modelhub/token");
    files.push_back(home / ".modelhub/token");
    for (const auto& file : files) {
        if (auto token = usableToken(tokenFromFile(file), file.string())) return token;
    }
    return std::nullopt;
}

HttpHeaders HubApi::authorizationHeaders() const {
    HttpHeaders headers;
    if (hubToken && !hubToken->empty()) headers.set("Authorization", "Bearer " + *hubToken);
    return headers;
}

std::pair<std::string, HttpResponse> HubApi::httpGet(const std::string& url, std::stop_token stop) const {
    try {
        HttpRequest request{.url = url, .method = "GET", .headers = authorizationHeaders(), .timeout = kRequestTimeout};
        HttpResponse response = HttpClient::perform(request, {}, stop);
        if (response.status >= 200 && response.status <= 299) {
            std::string body = std::move(response.body);
            return {std::move(body), std::move(response)};
        }
        if (response.status == 401 || response.status == 403) throw HubClientError::authorizationRequired();
        if (response.status == 404) throw HubClientError::fileNotFound(lastPathComponent(url));
        throw HubClientError::httpStatusCode(response.status);
    } catch (const HubClientError&) {
        throw;
    } catch (const std::exception& error) {
        throw HubClientError::downloadError(error.what());
    }
}

HttpResponse HubApi::httpHead(const std::string& url, std::stop_token stop) const {
    HttpRequest original{.url = url, .method = "HEAD", .headers = authorizationHeaders(), .timeout = kRequestTimeout,
                         .followRedirects = false};
    original.headers.set("Accept-Encoding", "identity");

    HttpResponse response = HttpClient::perform(original, {}, stop);
    for (int redirects = 0; redirects < kMaxRedirects; ++redirects) {
        if (response.status < 300 || response.status > 399) break;
        const auto location = response.headers.value("Location");
        if (!location) break;
        const auto target = relativeRedirect(url, *location);
        if (!target) break;
        // A followed relative redirect is a GET with the original headers plus Location;
        // only its head is read.
        HttpRequest follow{.url = *target, .method = "GET", .headers = original.headers, .timeout = kRequestTimeout,
                           .followRedirects = false};
        follow.headers.set("Location", *target);
        response = HttpClient::perform(follow, {.onResponse = [](const HttpResponse&) { return false; }, .onBody = {}}, stop);
    }
    if (response.status >= 200 && response.status <= 399) return response;
    if (response.status == 401 || response.status == 403) throw HubClientError::authorizationRequired();
    if (response.status == 404) throw HubClientError::fileNotFound(lastPathComponent(url));
    throw HubClientError::httpStatusCode(response.status);
}

std::vector<std::string> HubApi::getFilenames(const Repo& repo, const std::string& revision,
                                              const std::vector<std::string>& globs, std::stop_token stop) const {
    checkRepositoryId(repo.id);
    if (!isHttpUrl(endpoint)) throw HubClientError::downloadError("unsupported URL: \"" + endpoint + "\"");
    std::string url = appendingPathComponent(endpoint, "api");
    url = appendingPathComponent(url, rawValue(repo.type));
    url = appendingPath(url, repo.id);
    url = appendingPathComponent(url, "revision");
    url = appendingPathComponent(url, revision);

    const auto [body, response] = httpGet(url, stop);
    const nlohmann::json reply = platform::parseJsonTree(body);
    std::vector<std::string> names;
    for (const auto& sibling : reply.at("siblings")) names.push_back(sibling.at("rfilename").get<std::string>());
    if (globs.empty()) return names;

    std::set<std::string> selected;
    for (const auto& glob : globs) {
        for (auto& name : matching(names, glob)) selected.insert(std::move(name));
    }
    return {selected.begin(), selected.end()};
}

HubApi::FileMetadata HubApi::getFileMetadata(const std::string& url, std::stop_token stop) const {
    const HttpResponse response = httpHead(url, stop);
    std::optional<std::string> location;
    if (response.status == 302) {
        location = response.headers.value("Location");
    } else if (!response.url.empty()) {
        location = response.url;
    }
    FileMetadata metadata;
    metadata.commitHash = response.headers.value("X-Repo-Commit");
    auto etag = response.headers.value("X-Linked-Etag");
    if (!etag) etag = response.headers.value("ETag");
    metadata.etag = normalizeEtag(etag);
    metadata.location = location.value_or(url);
    auto size = response.headers.value("X-Linked-Size");
    if (!size) size = response.headers.value("Content-Length");
    metadata.size = platform::parseStrictInteger(size.value_or(""));
    return metadata;
}

fs::path HubApi::localRepoLocation(const Repo& repo) const {
    checkRepositoryId(repo.id);
    return downloadBase / rawValue(repo.type) / repo.id;
}

}  // namespace tarvenic::hub
