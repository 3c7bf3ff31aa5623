// The hub client against a real HTTP server on 127.0.0.1: configuration from the
// environment, listing, HEAD status and redirect rules, file metadata headers.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tarvenic/hub/hub_api.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/hub/fake_model_hub.hpp"

namespace tarvenic::hub {
namespace {

using namespace testing_support;
using test_support::FakeModelHub;
namespace fs = std::filesystem;

// Every token source cleared, and a home folder of our own.
class TokenLookup : public testing::Test {
protected:
    TemporaryFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path().string()};
    ScopedEnvironment a{"HUB_TOKEN", std::nullopt};
    ScopedEnvironment b{"MODEL_HUB_TOKEN", std::nullopt};
    ScopedEnvironment c{"HUB_TOKEN_PATH", std::nullopt};
    ScopedEnvironment d{"HUB_HOME", std::nullopt};
    ScopedEnvironment e{"HUB_ENDPOINT", std::nullopt};
    ScopedEnvironment f{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(TokenLookup, SourcesInOrderSkippingEmptyOnes) {
    EXPECT_EQ(HubApi::hubTokenFromEnv(), std::nullopt);

    writeFile(home.path() / ".modelhub/token", "from-dot-modelhub");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-dot-modelhub");

    writeFile(home.path() / ".cache/modelhub/token", "  from-cache\n");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-cache") << "file tokens are trimmed";

    ScopedEnvironment hubHome("HUB_HOME", (home.path() / "hubhome").string());
    writeFile(home.path() / "hubhome/token", " \n\t ");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-cache") << "a blank file is passed over";
    writeFile(home.path() / "hubhome/token", "from-hub-home");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-hub-home");

    ScopedEnvironment tokenPath("HUB_TOKEN_PATH", "~/missing-token");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-hub-home") << "a missing file is passed over";
    writeFile(home.path() / "missing-token", "from-token-path\n");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-token-path");

    ScopedEnvironment second("MODEL_HUB_TOKEN", "from-second");
    ScopedEnvironment first("HUB_TOKEN", "");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-second") << "an empty variable is passed over";
    ScopedEnvironment firstSet("HUB_TOKEN", "from-first");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), "from-first");
}

TEST_F(TokenLookup, InvalidUtf8FileYieldsNothing) {
    writeFile(home.path() / ".modelhub/token", "\xff\xfe");
    EXPECT_EQ(HubApi::hubTokenFromEnv(), std::nullopt);
}

// A token goes into a header line; a control character left after trimming would let it
// add headers of its own, so that source yields no token.
TEST_F(TokenLookup, TokensWithControlCharactersArePassedOverAndNeverLogged) {
    for (const std::string bad : {"secret\r\nX-Injected: yes", "sec\tret", "secret\x7f", "secret\xc2\x85"}) {
        testing::internal::CaptureStderr();
        {
            ScopedEnvironment first("HUB_TOKEN", bad);
            EXPECT_EQ(HubApi::hubTokenFromEnv(), std::nullopt);
            ScopedEnvironment second("MODEL_HUB_TOKEN", "good-token");
            EXPECT_EQ(HubApi::hubTokenFromEnv(), "good-token");
        }
        writeFile(home.path() / ".modelhub/token", "\n  " + bad + "\n");
        EXPECT_EQ(HubApi::hubTokenFromEnv(), std::nullopt);
        EXPECT_EQ(HubApi(fs::path("/c"), bad, std::nullopt, false, true).hubToken, std::nullopt);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("ignoring the model hub token from HUB_TOKEN: it holds a control character"), std::string::npos) << log;
        EXPECT_NE(log.find("ignoring the model hub token from " + (home.path() / ".modelhub/token").string()), std::string::npos) << log;
        EXPECT_NE(log.find("ignoring the model hub token from the caller"), std::string::npos) << log;
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    }
}

TEST_F(TokenLookup, ArgumentsWinAndDefaultsFollowTheEnvironment) {
    ScopedEnvironment token("HUB_TOKEN", "env-token");
    const HubApi explicitEmpty(fs::path("/c"), "", std::nullopt, false, true);
    EXPECT_EQ(explicitEmpty.hubToken, "");
    EXPECT_EQ(explicitEmpty.endpoint, HubApi::defaultEndpoint());

    ScopedEnvironment endpoint("HUB_ENDPOINT", "");
    const HubApi fromEnvironment;
    EXPECT_EQ(fromEnvironment.hubToken, "env-token");
    EXPECT_EQ(fromEnvironment.endpoint, "") << "HUB_ENDPOINT is taken unchanged, even empty";
    EXPECT_EQ(fromEnvironment.downloadBase, home.path() / "Documents" / "modelhub");

    writeFile(home.path() / ".config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(HubApi().downloadBase, home.path() / "Papers" / "modelhub");
    EXPECT_EQ(HubApi(fs::path("/explicit")).downloadBase, fs::path("/explicit"));
}

// A pipe would block the open until a writer comes, a device would feed the
// reader without end: neither names a folder.
TEST_F(TokenLookup, UserDirsThatIsNoRegularFileNamesNoFolder) {
    const fs::path dirs = home.path() / ".config/user-dirs.dirs";
    fs::create_directories(dirs.parent_path());
    for (const std::string kind : {"named pipe", "device"}) {
        fs::remove(dirs);
        if (kind == "named pipe") ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0);
        else fs::create_symlink("/dev/zero", dirs);
        EXPECT_EQ(HubApi().downloadBase, home.path() / "Documents" / "modelhub") << kind;
    }
}

TEST_F(TokenLookup, EmptyEndpointMakesListingFailWithoutARequest) {
    ScopedEnvironment endpoint("HUB_ENDPOINT", "");
    const HubApi hub(fs::path("/c"), "", std::nullopt, false, false);
    EXPECT_THROW(hub.getFilenames({"o/n"}, "main"), HubClientError);
}

class HubRequests : public testing::Test {
protected:
    FakeModelHub server;
    TemporaryFolder cache;
    HubApi hub{cache.path(), "secret-token", server.endpoint(), false, false};

    void SetUp() override {
        server.addFile("owner/name", "config.json", "{}");
        server.addFile("owner/name", "sub/model.bin", "weights");
        server.addFile("owner/name", "sub/extra.json", "{}");
    }
};

TEST_F(HubRequests, ListingSendsTheTokenAndKeepsTheRevisionOneSegment) {
    EXPECT_EQ(hub.getFilenames({"owner/name"}, "refs/pr/7"),
              (std::vector<std::string>{"config.json", "sub/extra.json", "sub/model.bin"}));
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/models/owner/name/revision/refs%2Fpr%2F7");
    EXPECT_EQ(request.header("authorization"), "Bearer secret-token");
}

TEST_F(HubRequests, ListingWithoutGlobsKeepsOrderAndDuplicates) {
    server.setListing("owner/name", {"b.bin", "a.bin", "b.bin"});
    EXPECT_EQ(hub.getFilenames({"owner/name"}, "main"), (std::vector<std::string>{"b.bin", "a.bin", "b.bin"}));
    auto selected = hub.getFilenames({"owner/name"}, "main", {"*.bin", "b*"});
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"a.bin", "b.bin"})) << "each matching name once";
}

TEST_F(HubRequests, TokenWithALineBreakAddsNoHeader) {
    testing::internal::CaptureStderr();
    const HubApi injecting(cache.path(), "secret-token\r\nX-Injected: yes", server.endpoint(), false, false);
    testing::internal::GetCapturedStderr();
    injecting.getFilenames({"owner/name"}, "main");
    const auto request = server.requests().back();
    EXPECT_EQ(request.header("x-injected"), std::nullopt);
    EXPECT_EQ(request.header("authorization"), std::nullopt);

    // The client itself never writes a field holding a line break.
    HttpRequest direct;
    direct.url = server.endpoint() + "/api/models/owner/name/revision/main";
    direct.headers.set("Authorization", "Bearer x\r\nX-Injected: yes");
    direct.headers.set("X-Kept", "plain");
    EXPECT_EQ(HttpClient::perform(direct).status, 200);
    EXPECT_EQ(server.requests().back().header("x-injected"), std::nullopt);
    EXPECT_EQ(server.requests().back().header("authorization"), std::nullopt);
    EXPECT_EQ(server.requests().back().header("x-kept"), "plain");
}

TEST_F(HubRequests, RepositoryIdWithDotDotIsRefusedBeforeAnyRequest) {
    EXPECT_THROW(hub.getFilenames({"owner/../other"}, "main"), HubClientError);
    EXPECT_THROW(hub.snapshot({"../../outside"}, "main"), HubClientError);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(fs::is_empty(cache.path())) << "nothing was written";
}

TEST_F(HubRequests, EmptyTokenSendsNoAuthorization) {
    const HubApi anonymous(cache.path(), "", server.endpoint(), false, false);
    anonymous.getFilenames({"owner/name"}, "main");
    EXPECT_EQ(server.requests().back().header("authorization"), std::nullopt);
}

struct StatusCase {
    int status;
    HubClientError::Code code;
    const char* description;
};
class ListingStatus : public HubRequests, public testing::WithParamInterface<StatusCase> {};
TEST_P(ListingStatus, MapsToTheHubError) {
    server.updateFaults([&](auto& f) { f.listingStatus = GetParam().status; });
    try {
        hub.getFilenames({"owner/name"}, "v1.0");
        FAIL() << "expected an error for " << GetParam().status;
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), GetParam().code);
        EXPECT_STREQ(error.what(), GetParam().description);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, ListingStatus, testing::Values(
    StatusCase{401, HubClientError::Code::authorizationRequired, "Authentication required. Please provide a valid model hub token."},
    StatusCase{403, HubClientError::Code::authorizationRequired, "Authentication required. Please provide a valid model hub token."},
    StatusCase{404, HubClientError::Code::fileNotFound, "File not found: v1.0"},
    StatusCase{500, HubClientError::Code::httpStatusCode, "HTTP error with status code: 500"}));

TEST_F(HubRequests, UnknownRepositoryNamesTheRevision) {
    try {
        hub.getFilenames({"owner/unknown"}, "a/b");
        FAIL();
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), HubClientError::Code::fileNotFound);
        EXPECT_EQ(error.payload(), "a/b");
    }
}

TEST_F(HubRequests, ListingIgnoresOfflineModeAndFailsAsADownloadError) {
    int port = 0;
    {
        FakeModelHub gone;
        port = gone.port();
    }
    const HubApi unreachable(cache.path(), "", "http://127.0.0.1:" + std::to_string(port), false, true);
    try {
        unreachable.getFilenames({"owner/name"}, "main");
        FAIL();
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), HubClientError::Code::downloadError);
    }
}

TEST_F(HubRequests, MalformedListingPassesTheDecoderError) {
    server.updateFaults([](auto& f) { f.listingBody = R"({"siblings":[{"name":"x"}]})"; });
    EXPECT_THROW(hub.getFilenames({"owner/name"}, "main"), nlohmann::json::exception);
    server.updateFaults([](auto& f) { f.listingBody = "<html>"; });
    EXPECT_THROW(hub.getFilenames({"owner/name"}, "main"), nlohmann::json::exception);
    server.updateFaults([](auto& f) { f.listingBody = R"({"siblings":[{"rfilename":"x","size":1}],"extra":true})"; });
    EXPECT_EQ(hub.getFilenames({"owner/name"}, "main"), std::vector<std::string>{"x"});
}

std::string resolveUrl(const FakeModelHub& server, const std::string& path) {
    return server.endpoint() + "/owner/name/resolve/main/" + path;
}

TEST_F(HubRequests, MetadataFromHeaders) {
    const auto metadata = hub.getFileMetadata(resolveUrl(server, "sub/model.bin"));
    EXPECT_EQ(metadata.commitHash, server.commit("owner/name"));
    EXPECT_EQ(metadata.etag, FakeModelHub::sha256("weights"));
    EXPECT_EQ(metadata.size, 7);
    EXPECT_EQ(metadata.location, resolveUrl(server, "sub/model.bin"));
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "HEAD");
    EXPECT_EQ(request.header("accept-encoding"), "identity");
    EXPECT_EQ(request.header("authorization"), "Bearer secret-token");
}

TEST_F(HubRequests, WeakQuotedEtagAndMissingHeaders) {
    server.updateFaults([](auto& f) {
        f.etagPolicy = FakeModelHub::EtagPolicy::weakQuoted;
        f.omitSize = true;
        f.omitCommit = true;
    });
    const auto metadata = hub.getFileMetadata(resolveUrl(server, "sub/model.bin"));
    EXPECT_EQ(metadata.etag, FakeModelHub::sha256("weights"));
    EXPECT_EQ(metadata.size, std::nullopt);
    EXPECT_EQ(metadata.commitHash, std::nullopt);
}

TEST_F(HubRequests, HeadStatusesMapToHubErrors) {
    server.updateFaults([](auto& f) { f.headStatus = 404; });
    try {
        hub.getFileMetadata(resolveUrl(server, "sub/model.bin"));
        FAIL();
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), HubClientError::Code::fileNotFound);
        EXPECT_EQ(error.payload(), "model.bin");
    }
    server.updateFaults([](auto& f) { f.headStatus = 403; });
    EXPECT_THROW(hub.getFileMetadata(resolveUrl(server, "sub/model.bin")), HubClientError);
}

TEST_F(HubRequests, HeadTransportErrorIsPassedUnwrapped) {
    int port = 0;
    {
        FakeModelHub gone;
        port = gone.port();
    }
    EXPECT_THROW(hub.httpHead("http://127.0.0.1:" + std::to_string(port) + "/x"), UrlError);
}

TEST_F(HubRequests, AbsoluteRedirectComesBackUnfollowed) {
    server.updateFaults([](auto& f) { f.headRedirect = "https://cdn.example/blob/abc"; });
    const auto response = hub.httpHead(resolveUrl(server, "sub/model.bin"));
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(hub.getFileMetadata(resolveUrl(server, "sub/model.bin")).location, "https://cdn.example/blob/abc");
    EXPECT_EQ(server.requests().size(), 2u) << "nothing followed";
}

TEST_F(HubRequests, RelativeRedirectIsFollowedOnTheSameHostAsAGet) {
    server.updateFaults([](auto& f) { f.headRedirect = "/owner/name/resolve/main/sub/extra.json?x=1"; });
    const auto metadata = hub.getFileMetadata(resolveUrl(server, "sub/model.bin"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/owner/name/resolve/main/sub/extra.json?x=1");
    EXPECT_EQ(requests[1].header("authorization"), "Bearer secret-token");
    EXPECT_EQ(requests[1].header("accept-encoding"), "identity");
    EXPECT_EQ(requests[1].header("location"), server.endpoint() + "/owner/name/resolve/main/sub/extra.json?x=1");
    EXPECT_EQ(metadata.etag, FakeModelHub::sha256("{}"));
    EXPECT_EQ(metadata.location, server.endpoint() + "/owner/name/resolve/main/sub/extra.json?x=1");
}

TEST(Credentials, NeverInClearTextToAnotherMachine) {
    EXPECT_TRUE(mayCarryCredentials("https://hub.example/x"));
    EXPECT_TRUE(mayCarryCredentials("http://127.0.0.1:8080/x"));
    EXPECT_TRUE(mayCarryCredentials("http://localhost/x"));
    EXPECT_FALSE(mayCarryCredentials("http://hub.example/x"));
    EXPECT_FALSE(mayCarryCredentials("http://127.0.0.1.evil.example/x"));
    EXPECT_FALSE(mayCarryCredentials("ftp://hub.example/x"));
}

}  // namespace
}  // namespace tarvenic::hub
