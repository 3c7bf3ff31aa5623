// A model hub on 127.0.0.1 for tests: repositories in memory, a request log, and
// switches for the faults a real hub or network shows.
//
//   test_support::FakeModelHub hub;                       // listens on a free port
//   hub.addFile("owner/name", "a/config.json", "{}");
//   hub.updateFaults([](auto& f) { f.dropAfterBytes = 1 << 20; f.dropTimes = 1; });
//   tarvenic::hub::HubApi api(cache, "", hub.endpoint(), false, false);
//   ... api.snapshot({"owner/name"}, "main", {"a/*"}) ...
//   EXPECT_EQ(hub.requests().back().header("range"), "bytes=1048576-");
//
// Endpoints:
//   GET  /api/{models|datasets|spaces}/{owner}/{name}/revision/{rev}   {"siblings":[{"rfilename":...}]}
//   HEAD /[datasets/|spaces/]{owner}/{name}/resolve/{rev}/{path}        X-Repo-Commit, X-Linked-Etag, X-Linked-Size
//   GET  the same resolve path                                          the bytes, honouring "Range: bytes=N-"
// Every connection is closed after one answer. Tree listings and scripted answers: see below.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class FakeModelHub {
public:
    struct RecordedRequest {
        std::string method;
        std::string target;  // raw path and query, as sent
        std::map<std::string, std::string> headers;  // names in lower case
        std::optional<std::string> header(const std::string& lowerCaseName) const;
    };

    enum class EtagPolicy {
        sha256,        // X-Linked-Etag: the content's SHA-256
        gitLike,       // ETag: "<40 hex digits>" (quoted)
        weakQuoted,    // ETag: W/"<sha256>"
    };

    struct Faults {
        std::optional<int> listingStatus;   // answer listings with this status
        std::optional<std::string> listingBody;  // answer listings with this body (status 200)
        std::optional<int> headStatus;      // answer HEAD with this status
        std::optional<int> fileStatus;      // answer file GETs with this status
        std::size_t dropAfterBytes = 0;     // file GETs: close the connection after this many body bytes...
        int dropTimes = 0;                  // ...this many times
        bool ignoreRange = false;           // answer a ranged GET with the whole file (200)
        bool refuseRange = false;           // answer a ranged GET with 416
        std::optional<std::string> headRedirect;  // HEAD answers 302 with this Location
        bool closeHeadWithoutAnswer = false;      // HEAD: close the connection, say nothing
        std::optional<std::string> fileRedirect;  // file GETs answer 302 with this Location
        bool omitCommit = false;
        bool omitEtag = false;
        bool omitSize = false;              // neither X-Linked-Size nor a Content-Length on HEAD
        bool stallFiles = false;            // file GETs: send the head, then nothing until releaseStall()
        EtagPolicy etagPolicy = EtagPolicy::sha256;
        std::optional<std::string> etagOverride;  // sent as X-Linked-Etag instead
    };

    FakeModelHub();
    ~FakeModelHub();
    FakeModelHub(const FakeModelHub&) = delete;
    FakeModelHub& operator=(const FakeModelHub&) = delete;

    std::string endpoint() const;  // "http://127.0.0.1:<port>"
    int port() const { return port_; }

    void addFile(const std::string& repoId, const std::string& path, std::string content,
                 const std::string& type = "models");
    // Lists these names instead of the stored files (for hostile listings).
    void setListing(const std::string& repoId, std::vector<std::string> names, const std::string& type = "models");
    void setCommit(const std::string& repoId, std::string commit, const std::string& type = "models");
    std::string commit(const std::string& repoId, const std::string& type = "models") const;

    void updateFaults(const std::function<void(Faults&)>& change);
    void releaseStall();

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    static std::string sha256(const std::string& content);

    // ---- Tree listings, scripted answers and resumable file answers -------------------------
    //   GET /api/models/{owner}/{name}/tree/{rev}[/{folder...}][?cursor=N]
    // answers one folder level of the stored files as a JSON array of
    // {"type":"file","path":...,"size":N} and {"type":"directory","path":...}, at most
    // `pageSize` entries a page, with "Link: <...?cursor=N>; rel=\"next\"" for the next page.
    struct TreeOptions {
        std::size_t pageSize = 0;                 // 0: one page
        std::optional<std::string> nextLinkBase;  // "http://host:port" of next links; default endpoint()
        bool resumableFiles = false;              // file GETs send a strong ETag and honour If-Range
    };
    struct ScriptedAnswer {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool stall = false;  // send the head and `body`, then hold the connection until releaseStall()
    };
    void setTreeOptions(TreeOptions options);
    // The next request whose path (query left out) ends with `pathSuffix` gets `answer`
    // instead; queued answers for one suffix are used in order, once each.
    void queueAnswer(std::string pathSuffix, ScriptedAnswer answer);

private:
    // Writes all of `data`; false once the client has gone.
    static bool sendAll(int connection, const std::string& data);
    // True when the request was answered here.
    bool answerTreeOrScripted(int connection, const RecordedRequest& request, const std::vector<std::string>& segments,
                              std::unique_lock<std::mutex>& guard);
    TreeOptions treeOptions_;
    std::vector<std::pair<std::string, ScriptedAnswer>> scripted_;

    struct Repository {
        std::string commit;
        std::map<std::string, std::string> files;
        std::optional<std::vector<std::string>> listing;
    };

    void acceptLoop();
    void serve(int connection);
    void answer(int connection, const RecordedRequest& request);
    Repository& repository(const std::string& type, const std::string& repoId);

    mutable std::mutex lock_;
    std::condition_variable stallReleased_;
    bool stallOpen_ = false;
    bool stopping_ = false;
    std::map<std::string, Repository> repositories_;  // "type/owner/name"
    Faults faults_;
    std::vector<RecordedRequest> requests_;

    int listener_ = -1;
    int port_ = 0;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;
};

}  // namespace test_support
