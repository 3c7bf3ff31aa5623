#include "kestrune/shared/download/hub_tree_lister.hpp"

#include <functional>
#include <optional>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/download_types.hpp"

namespace kestrune {
namespace {

class TreeListing : public testing::HubFixture {
protected:
    const std::string repoId = "Ambrevo/tree-test";

    std::vector<RemoteFile> list(const std::string& start = "", HubTreeLister::Include include = {}) {
        if (!include) include = [](const std::string&, bool) { return true; };
        return HubTreeLister::listTree(repoId, "main", start, include, HubTreeLister::fetch(HubClient::session()));
    }
};

TEST_F(TreeListing, WalksNestedFoldersAcrossPagesInListingOrder) {
    hub.addFile(repoId, "Encoder.mlmodelc/coremldata.bin", "c");
    hub.addFile(repoId, "Encoder.mlmodelc/weights/weight.bin", "wwww");
    hub.addFile(repoId, "config.json", "{}");
    hub.addFile(repoId, "vocab.txt", "abc");
    pageSize(1);
    EXPECT_EQ(list(), (std::vector<RemoteFile>{{"Encoder.mlmodelc/coremldata.bin", 1},
                                               {"Encoder.mlmodelc/weights/weight.bin", 4},
                                               {"config.json", 2},
                                               {"vocab.txt", 3}}));
    const auto first = requestsFor("/api/models/");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().target, "/api/models/" + repoId + "/tree/main");
    EXPECT_EQ(requestsFor("/tree/main/Encoder.mlmodelc/weights").size(), 1u);
}

TEST_F(TreeListing, ExcludedFoldersAreNeverRequested) {
    hub.addFile(repoId, "keep/a.bin", "a");
    hub.addFile(repoId, "skip/b.bin", "b");
    const auto files = list("", [](const std::string& path, bool) { return !path.starts_with("skip"); });
    EXPECT_EQ(files, (std::vector<RemoteFile>{{"keep/a.bin", 1}}));
    EXPECT_TRUE(requestsFor("/tree/main/skip").empty());
}

TEST_F(TreeListing, RepeatedCursorStopsWithWhatWasListed) {
    const std::string page = "/api/models/" + repoId + "/tree/main";
    hub.queueAnswer(page, answer(200, R"([{"type":"file","path":"a.bin","size":3}])",
                                  {{"Link", "<" + hub.endpoint() + page + ">; rel=\"next\""}}));
    EXPECT_EQ(list(), (std::vector<RemoteFile>{{"a.bin", 3}}));
    EXPECT_EQ(hub.requests().size(), 1u);
    EXPECT_EQ(captured.log().messages().back(),
              "Pagination cursor for repo root repeats " + hub.endpoint() + page + "; stopping after 1 page(s).");
}

TEST_F(TreeListing, SizesAndEntriesOfOtherShapesAreReadLeniently) {
    hub.queueAnswer("/tree/main", answer(200, R"([{"type":"file","path":"a","size":1.5},{"type":"file","path":"b"},
        {"type":"link","path":"c"},{"type":"file"},{"type":"file","path":"d","size":7}])"));
    EXPECT_EQ(list(), (std::vector<RemoteFile>{{"a", -1}, {"b", -1}, {"d", 7}}));
}

TEST_F(TreeListing, FailuresEndTheWholeListing) {
    struct Case {
        test_support::FakeModelHub::ScriptedAnswer answer;
        std::string description;
    };
    const std::vector<Case> cases{
        {answer(429, "[]"), "model hub rate limit encountered: Rate limited while listing files in sub/inner (HTTP 429)"},
        {answer(200, "  <!DOCTYPE html><p>busy</p>"),
         "Model hub returned HTML instead of JSON for sub/inner (rate limit or server issue): <!DOCTYPE html><p>busy</p>"},
        {answer(404, R"({"error":"not found"})"), "Received an invalid response from model hub."},
        {answer(200, R"([{"type":"file","path":"../../etc/passwd","size":1}])"),
         "Received an invalid response from model hub."},
    };
    for (const auto& c : cases) {
        hub.queueAnswer("/tree/main/sub/inner", c.answer);
        try {
            list("sub/inner");
            ADD_FAILURE() << c.description;
        } catch (const DownloadError& error) {
            EXPECT_EQ(std::string(error.what()), c.description);
        }
    }
}

TEST_F(TreeListing, OfflineModeRefusesBeforeAnyRequest) {
    HubClient::setOfflineMode(true);
    try {
        list();
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_STREQ(error.what(), ("Kestrune offline mode: listTree(/api/models/" + repoId + "/tree/main) blocked").c_str());
    }
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(TreeListing, TokenNeverFollowsANextLinkToAnotherHost) {
    test_support::FakeModelHub other;
    other.addFile(repoId, "b.bin", "bb");
    const std::string page = "/api/models/" + repoId + "/tree/main";
    hub.queueAnswer(page, answer(200, R"([{"type":"file","path":"a.bin","size":1}])",
                                  {{"Link", "<" + other.endpoint() + page + ">; rel=\"next\""}}));
    setenv("HUB_TOKEN", "secret", 1);
    EXPECT_EQ(list(), (std::vector<RemoteFile>{{"a.bin", 1}, {"b.bin", 2}}));
    EXPECT_EQ(hub.requests().front().header("authorization"), "Bearer secret");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests().front().header("authorization"), std::nullopt);
}

// A server that never stops paging, lists too much or nests too deep is refused, over the
// listing as a whole (its folders included), with the limit in the message.
struct BoundCase {
    const char* name;
    std::function<HttpResponse(const std::string& url, int call)> page;
    std::optional<std::string> refusal;  // nothing: the listing completes
    int fetches;
};

class TreeListingBounds : public TreeListing, public ::testing::WithParamInterface<BoundCase> {};

HttpResponse jsonPage(std::string body, std::optional<std::string> next = std::nullopt) {
    HttpResponse response;
    response.status = 200;
    response.body = std::move(body);
    if (next) response.headers.add("Link", "<" + *next + ">; rel=\"next\"");
    return response;
}

std::string files(int count, const std::string& prefix = "f") {
    std::string body = "[";
    for (int i = 0; i < count; ++i) {
        body += (i ? "," : "") + std::string(R"({"type":"file","size":1,"path":")") + prefix + std::to_string(i) + "\"}";
    }
    return body + "]";
}

std::string nested(int levels) {
    std::string path = "a";
    for (int i = 1; i < levels; ++i) path += "/a";
    return path;
}

TEST_P(TreeListingBounds, StopsAtTheLimit) {
    const auto& c = GetParam();
    int calls = 0;
    const HubTreeLister::Fetch fetch = [&](const std::string& url) { return c.page(url, ++calls); };
    const auto include = [](const std::string&, bool) { return true; };
    try {
        HubTreeLister::listTree(repoId, "main", "", include, fetch);
        EXPECT_FALSE(c.refusal) << "listing completed";
    } catch (const DownloadError& error) {
        ASSERT_TRUE(c.refusal) << error.what();
        EXPECT_EQ(error.kind(), DownloadError::Kind::downloadFailed);
        EXPECT_EQ(std::string(error.what()), "Failed to download the file listing of " + repoId + ": " + *c.refusal);
    }
    EXPECT_EQ(calls, c.fetches);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TreeListingBounds,
    ::testing::Values(
        BoundCase{"PagesWithoutEnd",
                  [](const std::string&, int call) {
                      return jsonPage("[]", "http://127.0.0.1:1/page?n=" + std::to_string(call));
                  },
                  "it runs past 1000 pages", 1000},
        BoundCase{"ThousandPagesAreRead",
                  [](const std::string&, int call) {
                      return jsonPage(files(1, "p" + std::to_string(call) + "-"),
                                      call < 1000 ? std::optional("http://127.0.0.1:1/page?n=" + std::to_string(call))
                                                  : std::nullopt);
                  },
                  std::nullopt, 1000},
        BoundCase{"AFolderListingItself",
                  [](const std::string&, int) { return jsonPage(R"([{"type":"directory","path":"a"}])"); },
                  "it runs past 1000 pages", 1000},
        BoundCase{"TooManyEntriesOverTwoPages",
                  [](const std::string&, int call) {
                      return call == 1 ? jsonPage(files(60000), "http://127.0.0.1:1/page?n=2")
                                       : jsonPage(files(40001, "g"));
                  },
                  "it holds more than 100000 entries", 2},
        BoundCase{"EntriesUpToTheLimit",
                  [](const std::string&, int call) {
                      return call == 1 ? jsonPage(files(60000), "http://127.0.0.1:1/page?n=2")
                                       : jsonPage(files(40000, "g"));
                  },
                  std::nullopt, 2},
        BoundCase{"PathOf65Levels",
                  [](const std::string&, int) { return jsonPage(files(1, nested(64) + "/f")); },
                  "a listed path is more than 64 levels deep", 1},
        BoundCase{"PathOf64Levels",
                  [](const std::string&, int) { return jsonPage(files(1, nested(63) + "/f")); }, std::nullopt, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
