#include "test_support/hub/fake_model_hub.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/base/hex_string.hpp"
#include "platform/base/locked_field.hpp"

namespace test_support {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string percentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> pathSegments(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        segments.push_back(percentDecode(path.substr(start, end - start)));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}


const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
    std::ostringstream out;
    out << "HTTP/1.1 " << status << " " << reason(status) << "\r\n";
    for (const auto& [name, value] : headers) out << name << ": " << value << "\r\n";
    out << "Connection: close\r\n\r\n";
    return out.str();
}

}  // namespace

std::optional<std::string> FakeModelHub::RecordedRequest::header(const std::string& lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

FakeModelHub::FakeModelHub() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("fake hub: socket failed");
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("fake hub: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

FakeModelHub::~FakeModelHub() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    stallReleased_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listener_);
    for (auto& connection : connections_) connection.join();
}

std::string FakeModelHub::endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

FakeModelHub::Repository& FakeModelHub::repository(const std::string& type, const std::string& repoId) {
    Repository& repo = repositories_[type + "/" + repoId];
    if (repo.commit.empty()) repo.commit = sha256(type + "/" + repoId).substr(0, 40);
    return repo;
}

void FakeModelHub::addFile(const std::string& repoId, const std::string& path, std::string content,
                           const std::string& type) {
    std::lock_guard guard(lock_);
    repository(type, repoId).files[path] = std::move(content);
}

void FakeModelHub::setListing(const std::string& repoId, std::vector<std::string> names, const std::string& type) {
    std::lock_guard guard(lock_);
    repository(type, repoId).listing = std::move(names);
}

void FakeModelHub::setCommit(const std::string& repoId, std::string commit, const std::string& type) {
    std::lock_guard guard(lock_);
    repository(type, repoId).commit = std::move(commit);
}

std::string FakeModelHub::commit(const std::string& repoId, const std::string& type) const {
    std::lock_guard guard(lock_);
    const auto found = repositories_.find(type + "/" + repoId);
    return found == repositories_.end() ? "" : found->second.commit;
}

void FakeModelHub::updateFaults(const std::function<void(Faults&)>& change) {
    std::lock_guard guard(lock_);
    change(faults_);
}

void FakeModelHub::releaseStall() {
    {
        std::lock_guard guard(lock_);
        stallOpen_ = true;
    }
    stallReleased_.notify_all();
}

std::vector<FakeModelHub::RecordedRequest> FakeModelHub::requests() const {
    return platform::lockedCopy(lock_, requests_);
}

void FakeModelHub::clearRequests() {
    std::lock_guard guard(lock_);
    requests_.clear();
}

bool FakeModelHub::sendAll(int connection, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FakeModelHub::sha256(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    return platform::hexString(digest, length);
}

void FakeModelHub::acceptLoop() {
    for (;;) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            std::lock_guard guard(lock_);
            if (stopping_) return;
            continue;
        }
        std::lock_guard guard(lock_);
        if (stopping_) {
            ::close(connection);
            return;
        }
        connections_.emplace_back([this, connection] { serve(connection); });
    }
}

void FakeModelHub::serve(int connection) {
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
        pollfd fd{connection, POLLIN, 0};
        if (::poll(&fd, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
        RecordedRequest request;
        std::istringstream lines(data.substr(0, end));
        std::string line;
        std::getline(lines, line);
        std::istringstream requestLine(line);
        requestLine >> request.method >> request.target;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[lowerCase(line.substr(0, colon))] = value;
        }
        {
            std::lock_guard guard(lock_);
            requests_.push_back(request);
        }
        answer(connection, request);
    }
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
}

void FakeModelHub::answer(int connection, const RecordedRequest& request) {
    const std::vector<std::string> segments = pathSegments(request.target);
    std::unique_lock guard(lock_);
    if (answerTreeOrScripted(connection, request, segments, guard)) return;
    const Faults faults = faults_;

    // Listing: api/{type}/{owner}/{name}/revision/{rev}
    if (request.method == "GET" && segments.size() == 6 && segments[0] == "api" && segments[4] == "revision") {
        if (faults.listingStatus) {
            guard.unlock();
            sendAll(connection, head(*faults.listingStatus, {{"Content-Length", "0"}}));
            return;
        }
        const auto found = repositories_.find(segments[1] + "/" + segments[2] + "/" + segments[3]);
        if (faults.listingBody) {
            guard.unlock();
            sendAll(connection, head(200, {{"Content-Length", std::to_string(faults.listingBody->size())}}) +
                                    *faults.listingBody);
            return;
        }
        if (found == repositories_.end()) {
            guard.unlock();
            sendAll(connection, head(404, {{"Content-Length", "0"}}));
            return;
        }
        nlohmann::json siblings = nlohmann::json::array();
        if (found->second.listing) {
            for (const auto& name : *found->second.listing) siblings.push_back({{"rfilename", name}});
        } else {
            for (const auto& [name, content] : found->second.files) siblings.push_back({{"rfilename", name}});
        }
        const std::string body = nlohmann::json{{"siblings", siblings}, {"sha", found->second.commit}}.dump();
        guard.unlock();
        sendAll(connection, head(200, {{"Content-Type", "application/json"}, {"Content-Length", std::to_string(body.size())}}) + body);
        return;
    }

    // File: [datasets|spaces/]{owner}/{name}/resolve/{rev}/{path...}
    std::string type = "models";
    std::size_t base = 0;
    if (!segments.empty() && (segments[0] == "datasets" || segments[0] == "spaces")) {
        type = segments[0];
        base = 1;
    }
    if (segments.size() < base + 5 || segments[base + 2] != "resolve") {
        guard.unlock();
        sendAll(connection, head(404, {{"Content-Length", "0"}}));
        return;
    }
    const std::string repoId = segments[base] + "/" + segments[base + 1];
    std::string path;
    for (std::size_t i = base + 4; i < segments.size(); ++i) path += (path.empty() ? "" : "/") + segments[i];

    const auto repo = repositories_.find(type + "/" + repoId);
    const bool known = repo != repositories_.end() && repo->second.files.count(path) > 0;
    const bool isHead = request.method == "HEAD";
    if (isHead && faults.headStatus) {
        guard.unlock();
        sendAll(connection, head(*faults.headStatus, {}));
        return;
    }
    if (isHead && faults.closeHeadWithoutAnswer) return;
    if (isHead && faults.headRedirect) {
        guard.unlock();
        sendAll(connection, head(302, {{"Location", *faults.headRedirect}}));
        return;
    }
    if (!isHead && faults.fileStatus) {
        guard.unlock();
        sendAll(connection, head(*faults.fileStatus, {{"Content-Length", "0"}}));
        return;
    }
    if (!isHead && faults.fileRedirect) {
        guard.unlock();
        sendAll(connection, head(302, {{"Location", *faults.fileRedirect}, {"Content-Length", "0"}}));
        return;
    }
    if (!known) {
        guard.unlock();
        sendAll(connection, head(404, {{"Content-Length", "0"}}));
        return;
    }
    const std::string content = repo->second.files.at(path);
    const std::string commit = repo->second.commit;
    const std::string digest = sha256(content);

    std::vector<std::pair<std::string, std::string>> headers;
    if (!faults.omitCommit) headers.emplace_back("X-Repo-Commit", commit);
    if (faults.etagOverride) {
        headers.emplace_back("X-Linked-Etag", *faults.etagOverride);
    } else if (!faults.omitEtag) {
        switch (faults.etagPolicy) {
            case EtagPolicy::sha256: headers.emplace_back("X-Linked-Etag", "\"" + digest + "\""); break;
            case EtagPolicy::gitLike: headers.emplace_back("ETag", "\"" + sha256("git:" + content).substr(0, 40) + "\""); break;
            case EtagPolicy::weakQuoted: headers.emplace_back("ETag", "W/\"" + digest + "\""); break;
        }
    }

    if (isHead || request.method != "GET") {
        guard.unlock();
        if (!faults.omitSize) {
            headers.emplace_back("X-Linked-Size", std::to_string(content.size()));
            headers.emplace_back("Content-Length", std::to_string(content.size()));
        }
        sendAll(connection, head(200, headers));
        return;
    }

    std::size_t offset = 0;
    int status = 200;
    const auto range = request.header("range");
    if (range && !faults.ignoreRange) {
        if (faults.refuseRange) {
            guard.unlock();
            sendAll(connection, head(416, {{"Content-Length", "0"}}));
            return;
        }
        if (range->rfind("bytes=", 0) == 0) offset = std::stoul(range->substr(6));
        if (offset > content.size()) {
            guard.unlock();
            sendAll(connection, head(416, {{"Content-Length", "0"}}));
            return;
        }
        status = 206;
        headers.emplace_back("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                  std::to_string(content.size() == 0 ? 0 : content.size() - 1) + "/" +
                                                  std::to_string(content.size()));
    }
    const std::string body = content.substr(offset);
    headers.emplace_back("Content-Length", std::to_string(body.size()));

    std::size_t limit = body.size();
    if (faults.dropTimes > 0 && faults.dropAfterBytes < body.size()) {
        limit = faults.dropAfterBytes;
        --faults_.dropTimes;
    }
    if (faults.stallFiles) {
        guard.unlock();
        sendAll(connection, head(status, headers));
        guard.lock();
        stallReleased_.wait(guard, [&] { return stallOpen_ || stopping_; });
        if (stopping_) return;
        guard.unlock();
        sendAll(connection, body.substr(0, limit));
        return;
    }
    guard.unlock();
    sendAll(connection, head(status, headers) + body.substr(0, limit));
}

}  // namespace test_support
