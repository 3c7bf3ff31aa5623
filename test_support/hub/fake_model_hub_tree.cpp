// The fake hub's tree listings, scripted answers and resumable file answers.
#include <sys/socket.h>

#include <algorithm>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "test_support/hub/fake_model_hub.hpp"
#include "platform/base/locked_field.hpp"

namespace test_support {
namespace {

std::string responseHead(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                         std::size_t contentLength) {
    std::ostringstream out;
    out << "HTTP/1.1 " << status << " Status\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : headers) {
        out << name << ": " << value << "\r\n";
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        hasLength = hasLength || lower == "content-length";
    }
    if (!hasLength) out << "Content-Length: " << contentLength << "\r\n";
    out << "Connection: close\r\n\r\n";
    return out.str();
}

}  // namespace

void FakeModelHub::setTreeOptions(TreeOptions options) {
    platform::lockedStore(lock_, treeOptions_, std::move(options));
}

void FakeModelHub::queueAnswer(std::string pathSuffix, ScriptedAnswer answer) {
    std::lock_guard guard(lock_);
    scripted_.emplace_back(std::move(pathSuffix), std::move(answer));
}

bool FakeModelHub::answerTreeOrScripted(int connection, const RecordedRequest& request,
                                        const std::vector<std::string>& segments, std::unique_lock<std::mutex>& guard) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    for (auto it = scripted_.begin(); it != scripted_.end(); ++it) {
        if (!path.ends_with(it->first)) continue;
        const ScriptedAnswer answer = it->second;
        scripted_.erase(it);
        guard.unlock();
        sendAll(connection, responseHead(answer.status, answer.headers, answer.body.size()) + answer.body);
        if (answer.stall) {
            guard.lock();
            stallReleased_.wait(guard, [&] { return stallOpen_ || stopping_; });
            guard.unlock();
        }
        return true;
    }

    // Tree: api/{type}/{owner}/{name}/tree/{rev}[/folder...]
    if (request.method == "GET" && segments.size() >= 6 && segments[0] == "api" && segments[4] == "tree") {
        const auto found = repositories_.find(segments[1] + "/" + segments[2] + "/" + segments[3]);
        if (found == repositories_.end()) {
            guard.unlock();
            sendAll(connection, responseHead(404, {}, 0));
            return true;
        }
        std::string folder;
        for (std::size_t i = 6; i < segments.size(); ++i) folder += (folder.empty() ? "" : "/") + segments[i];
        const std::string prefix = folder.empty() ? "" : folder + "/";
        nlohmann::json entries = nlohmann::json::array();
        std::set<std::string> directories;
        for (const auto& [name, content] : found->second.files) {
            if (!name.starts_with(prefix)) continue;
            const std::string rest = name.substr(prefix.size());
            const auto slash = rest.find('/');
            if (slash == std::string::npos) {
                entries.push_back({{"type", "file"}, {"path", name}, {"size", content.size()}});
            } else if (directories.insert(prefix + rest.substr(0, slash)).second) {
                entries.push_back({{"type", "directory"}, {"path", prefix + rest.substr(0, slash)}});
            }
        }
        std::size_t cursor = 0;
        if (const auto query = request.target.find("?cursor="); query != std::string::npos) {
            cursor = std::stoul(request.target.substr(query + 8));
        }
        const std::size_t pageSize = treeOptions_.pageSize == 0 ? entries.size() + 1 : treeOptions_.pageSize;
        nlohmann::json page = nlohmann::json::array();
        for (std::size_t i = cursor; i < entries.size() && i < cursor + pageSize; ++i) page.push_back(entries[i]);
        std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "application/json"}};
        if (cursor + pageSize < entries.size()) {
            const std::string base = treeOptions_.nextLinkBase.value_or(endpoint());
            headers.emplace_back("Link", "<" + base + path + "?cursor=" + std::to_string(cursor + pageSize) +
                                             ">; rel=\"next\"");
        }
        const std::string body = page.dump();
        guard.unlock();
        sendAll(connection, responseHead(200, headers, body.size()) + body);
        return true;
    }

    // Resumable file GET: {owner}/{name}/resolve/{rev}/{path...}
    if (!treeOptions_.resumableFiles || request.method != "GET" || segments.size() < 5 || segments[2] != "resolve") {
        return false;
    }
    std::string filePath;
    for (std::size_t i = 4; i < segments.size(); ++i) filePath += (filePath.empty() ? "" : "/") + segments[i];
    const auto repo = repositories_.find("models/" + segments[0] + "/" + segments[1]);
    if (repo == repositories_.end() || repo->second.files.count(filePath) == 0) return false;
    const std::string content = repo->second.files.at(filePath);
    const std::string etag = "\"" + sha256(content) + "\"";
    std::vector<std::pair<std::string, std::string>> headers{{"ETag", etag},
                                                             {"Content-Type", "application/octet-stream"}};
    std::size_t offset = 0;
    int status = 200;
    const auto range = request.header("range");
    const auto ifRange = request.header("if-range");
    if (range && range->starts_with("bytes=") && (!ifRange || *ifRange == etag)) {
        offset = std::stoul(range->substr(6));
        if (offset >= content.size()) {
            guard.unlock();
            sendAll(connection, responseHead(416, {}, 0));
            return true;
        }
        status = 206;
        headers.emplace_back("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                  std::to_string(content.size() - 1) + "/" +
                                                  std::to_string(content.size()));
    }
    const std::string body = content.substr(offset);
    std::size_t limit = body.size();
    if (faults_.dropTimes > 0 && faults_.dropAfterBytes < body.size()) {
        limit = faults_.dropAfterBytes;
        --faults_.dropTimes;
    }
    guard.unlock();
    sendAll(connection, responseHead(status, headers, body.size()) + body.substr(0, limit));
    return true;
}

}  // namespace test_support
