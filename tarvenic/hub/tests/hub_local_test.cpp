// Hub client behaviour that needs no server: errors, globs, paths, metadata files,
// hashing, local listing, progress and the network monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>

#include "tarvenic/hub/hub_api.hpp"
#include "tarvenic/hub/hub_file_downloader.hpp"
#include "tarvenic/hub/network_monitor.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/files/without_file_rights.hpp"

namespace tarvenic::hub {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

TEST(HubClientError, DescriptionsCarryThePayload) {
    EXPECT_STREQ(HubClientError::httpStatusCode(500).what(), "HTTP error with status code: 500");
    EXPECT_STREQ(HubClientError::jsonSerialization("file:///x.json", "bad json").what(), "bad json");
    EXPECT_STREQ(HubClientError::configurationMissing("tokenizer.json").what(),
                 "Required configuration file missing: tokenizer.json");
    EXPECT_STREQ(HubClientError::parseError("").what(), "Parse error: ");
    EXPECT_STREQ(HubClientError::fileSystemError(std::make_exception_ptr(std::runtime_error("disk gone"))).what(),
                 "File system error: disk gone");
    EXPECT_STREQ(HubClientError::networkError(UrlError(UrlError::Code::timedOut, "timed out")).what(),
                 "Network error: timed out");
    EXPECT_STREQ(HubClientError::authorizationRequired().what(),
                 "Authentication required. Please provide a valid model hub token.");
    EXPECT_STREQ(HubClientError::parse().what(), "Failed to parse server response.");
    EXPECT_STREQ(HubClientError::unexpectedError().what(), "An unexpected error occurred.");
    EXPECT_STREQ(HubClientError::downloadError("x").what(), "Download failed: x");
    EXPECT_STREQ(HubClientError::fileNotFound("a.bin").what(), "File not found: a.bin");
    EXPECT_STREQ(HubClientError::resourceNotFound("o/n").what(), "Resource not found: o/n");
    EXPECT_STREQ(EnvironmentError::offlineModeError("Repository not available locally").what(),
                 "Offline mode error: Repository not available locally");
    EXPECT_STREQ(EnvironmentError::fileIntegrityError("m").what(), "File integrity check failed: m");
    EXPECT_STREQ(EnvironmentError::fileWriteError("m").what(), "Failed to write file: m");
    EXPECT_STREQ(EnvironmentError::invalidMetadataError("m").what(), "Invalid metadata: m");
}

struct GlobCase {
    const char* glob;
    std::vector<std::string> expected;
};
class Glob : public testing::TestWithParam<GlobCase> {};
TEST_P(Glob, MatchesLikeFnmatchWithoutFlags) {
    const std::vector<std::string> names{"config.json", "sub/model.bin", ".hidden", "Config.JSON"};
    EXPECT_EQ(matching(names, GetParam().glob), GetParam().expected) << GetParam().glob;
}
INSTANTIATE_TEST_SUITE_P(Table, Glob, testing::Values(
    GlobCase{"*.json", {"config.json"}},
    GlobCase{"*", {"config.json", "sub/model.bin", ".hidden", "Config.JSON"}},
    GlobCase{"*/*", {"sub/model.bin"}},
    GlobCase{"*model*", {"sub/model.bin"}},
    GlobCase{"[cC]onfig.*", {"config.json", "Config.JSON"}},
    GlobCase{"\\*", {}}));

TEST(Glob, StarCrossesFoldersBelowEveryMatchingFolder) {
    const std::vector<std::string> names{"a/variant/x.bin", "b/c/my-variant/y/z.bin", "variant.txt", "other/w.bin"};
    EXPECT_EQ(matching(names, "*variant/*"), (std::vector<std::string>{"a/variant/x.bin", "b/c/my-variant/y/z.bin"}));
}

struct PathCase {
    std::string path;
    bool allowed;
};
class RepositoryPath : public testing::TestWithParam<PathCase> {};
TEST_P(RepositoryPath, RefusesNamesThatLeaveTheRepository) {
    const PathCase c = GetParam();
    if (c.allowed) {
        EXPECT_NO_THROW(checkRepositoryPath(c.path)) << c.path;
    } else {
        EXPECT_THROW(checkRepositoryPath(c.path), EnvironmentError) << c.path;
    }
}
INSTANTIATE_TEST_SUITE_P(Table, RepositoryPath, testing::Values(
    PathCase{"config.json", true},
    PathCase{"a/b/model.mlmodelc/weights/weight.bin", true},
    PathCase{"..a/b..c", true},
    PathCase{"../escape", false},
    PathCase{"a/../../escape", false},
    PathCase{"a/..", false},
    PathCase{"/etc/passwd", false},
    PathCase{"a//b", false},
    PathCase{"./a", false},
    PathCase{"", false},
    PathCase{std::string("a\0b", 3), false},
    PathCase{".cache/modelhub/download/x.metadata", false}));

class RepositoryId : public testing::TestWithParam<PathCase> {};
// A caller's id becomes part of URLs and of the cache folder: refused before either is built.
TEST_P(RepositoryId, RefusesIdsThatCouldLeaveTheCache) {
    const PathCase c = GetParam();
    const HubApi hub(fs::path("/base"), "", "http://127.0.0.1:1", false, true);
    const Repo repo{c.path, RepoType::models};
    if (c.allowed) {
        EXPECT_EQ(hub.localRepoLocation(repo), fs::path("/base/models") / c.path);
        return;
    }
    EXPECT_THROW(checkRepositoryId(c.path), HubClientError) << c.path;
    try {
        hub.localRepoLocation(repo);
        ADD_FAILURE() << c.path << " accepted";
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), HubClientError::Code::downloadError);
        EXPECT_NE(std::string(error.what()).find("Refusing the repository id"), std::string::npos) << error.what();
    }
    EXPECT_THROW(hub.snapshot(repo, "main", {}, {}), HubClientError) << c.path;
}
INSTANTIATE_TEST_SUITE_P(Table, RepositoryId, testing::Values(
    PathCase{"owner/name", true},
    PathCase{"name", true},
    PathCase{"owner/name..v2", true},
    PathCase{"owner/..", false},
    PathCase{"../name", false},
    PathCase{"owner/../../../etc", false},
    PathCase{"owner//name", false},
    PathCase{"owner/name/", false},
    PathCase{"/etc", false},
    PathCase{"./name", false},
    PathCase{"", false},
    PathCase{std::string("own\0er/name", 11), false}));

TEST(HubFileDownloaderSource, BuildsTheResolveUrl) {
    HubFileDownloader model{HubApi(fs::path("/tmp"), "", "http://127.0.0.1:1", false, true),
                            {"owner/name", RepoType::models}, "refs/pr/1", "/tmp/r", "/tmp/m", "dir/my file.bin",
                            std::nullopt, "https://hub.example", false};
    EXPECT_EQ(model.source(), "https://hub.example/owner/name/resolve/refs%2Fpr%2F1/dir/my%20file.bin");
    HubFileDownloader dataset = model;
    dataset.repo.type = RepoType::datasets;
    dataset.revision = "main";
    dataset.relativeFilename = "a.txt";
    EXPECT_EQ(dataset.source(), "https://hub.example/datasets/owner/name/resolve/main/a.txt");
    dataset.repo.type = RepoType::spaces;
    EXPECT_EQ(dataset.source(), "https://hub.example/spaces/owner/name/resolve/main/a.txt");
}

// Without an endpoint of its own the file comes from the client's default, which HUB_ENDPOINT sets.
TEST(HubFileDownloaderSource, WithoutAnEndpointFollowsTheClientsDefault) {
    struct Case {
        std::optional<std::string> variable;
        std::string source;
    };
    const Case cases[] = {
        {std::nullopt, HubApi::defaultEndpoint() + "/owner/name/resolve/main/a.txt"},
        {"http://127.0.0.1:8080/mirror", "http://127.0.0.1:8080/mirror/owner/name/resolve/main/a.txt"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment endpoint("HUB_ENDPOINT", c.variable);
        const HubFileDownloader file{HubApi(fs::path("/tmp"), "", "http://127.0.0.1:1", false, true),
                                     {"owner/name", RepoType::models}, "main", "/tmp/r", "/tmp/m", "a.txt",
                                     std::nullopt, std::nullopt, false};
        EXPECT_EQ(file.source(), c.source) << c.variable.value_or("unset");
    }
}

TEST(Repo, EncodesAsIdAndTypeAndRefusesUnknownTypes) {
    const Repo repo{"owner/name", RepoType::datasets};
    EXPECT_EQ(nlohmann::json(repo), nlohmann::json::parse(R"({"id":"owner/name","type":"datasets"})"));
    EXPECT_EQ(nlohmann::json::parse(R"({"id":"a/b","type":"spaces"})").get<Repo>(), (Repo{"a/b", RepoType::spaces}));
    EXPECT_ANY_THROW(nlohmann::json::parse(R"({"id":"a/b","type":"model"})").get<Repo>());
    EXPECT_ANY_THROW(nlohmann::json::parse(R"({"type":"models"})").get<Repo>());
    EXPECT_NE(std::hash<Repo>{}(Repo{"a/b", RepoType::models}), std::hash<Repo>{}(Repo{"a/b", RepoType::spaces}));
}

TEST(HubApi, LocalRepoLocationPerType) {
    const HubApi hub(fs::path("/cache"), "", "http://127.0.0.1:1", false, true);
    EXPECT_EQ(hub.localRepoLocation({"o/n", RepoType::models}), fs::path("/cache/models/o/n"));
    EXPECT_EQ(hub.localRepoLocation({"o/n", RepoType::datasets}), fs::path("/cache/datasets/o/n"));
    EXPECT_EQ(hub.localRepoLocation({"o/n", RepoType::spaces}), fs::path("/cache/spaces/o/n"));
}

class DownloadMetadata : public testing::Test {
protected:
    TemporaryFolder folder;
    fs::path metadataPath() const { return folder.path() / "meta" / "sub" / "tokenizer.json.metadata"; }
};

TEST_F(DownloadMetadata, WritesThreeLinesAndReadsThemBack) {
    const auto before = std::chrono::system_clock::now();
    HubApi::writeDownloadMetadata("c0ffee", "etag-1", metadataPath());
    const std::string text = readFile(metadataPath());
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_EQ(text.rfind("c0ffee\netag-1\n", 0), 0u) << text;
    const std::string time = text.substr(14, text.size() - 15);
    EXPECT_NE(time.find('.'), std::string::npos) << time;
    EXPECT_EQ(time.find('e'), std::string::npos) << time;

    const auto metadata = HubApi::readDownloadMetadata(metadataPath());
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->commitHash, "c0ffee");
    EXPECT_EQ(metadata->etag, "etag-1");
    EXPECT_EQ(metadata->filename, "tokenizer.json");
    EXPECT_EQ(std::chrono::duration<double>(metadata->timestamp.time_since_epoch()).count(), std::stod(time));
    EXPECT_LE(std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count() - 1,
              std::chrono::duration_cast<std::chrono::seconds>(metadata->timestamp.time_since_epoch()).count());
}

struct MetadataCase {
    const char* name;
    std::string content;
    bool valid;
};
class MetadataFiles : public DownloadMetadata, public testing::WithParamInterface<MetadataCase> {};
TEST_P(MetadataFiles, InvalidFilesAreRemovedAndReadAsNone) {
    writeFile(metadataPath(), GetParam().content);
    testing::internal::CaptureStderr();
    const auto metadata = HubApi::readDownloadMetadata(metadataPath());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(metadata.has_value(), GetParam().valid) << GetParam().name;
    EXPECT_EQ(fs::exists(metadataPath()), GetParam().valid) << GetParam().name;
    if (!GetParam().valid) {
        EXPECT_NE(log.find("Removing it from disk and continuing."), std::string::npos) << log;
    }
}
INSTANTIATE_TEST_SUITE_P(Table, MetadataFiles, testing::Values(
    MetadataCase{"two lines", "c\ne\n", false},
    MetadataCase{"word for time", "c\ne\nyesterday\n", false},
    MetadataCase{"empty time", "c\ne\n\n", false},
    MetadataCase{"crlf puts the tag where the time is read", "c\r\ne\r\n1700000000.5\r\n", false},
    MetadataCase{"whole seconds", "c\ne\n1700000000\n", true},
    MetadataCase{"extra lines ignored", "c\ne\n1700000000.25\nmore\nlines\n", true},
    MetadataCase{"not utf-8", "c\n\xff\xfe\n1700000000.0\n", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DownloadMetadata, MissingFileIsNoneWithoutTouchingTheFolder) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HubApi::readDownloadMetadata(metadataPath()).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(metadataPath().parent_path()));
}

TEST_F(DownloadMetadata, WriteIntoAReadOnlyFolderFailsWithTheFileWriteError) {
    const test_support::WithoutFileRights asUser;
    if (asUser.writesIntoReadOnlyFolders()) GTEST_SKIP() << "this process writes into read-only folders";
    fs::create_directories(folder.path() / "locked");
    fs::permissions(folder.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    try {
        HubApi::writeDownloadMetadata("c", "e", folder.path() / "locked" / "x.metadata");
        FAIL() << "expected an error";
    } catch (const EnvironmentError& error) {
        EXPECT_EQ(error.code(), EnvironmentError::Code::fileWriteError);
        EXPECT_NE(std::string(error.what()).find("Failed to write metadata to " + (folder.path() / "locked" / "x.metadata").string() + ": "),
                  std::string::npos);
    }
    fs::permissions(folder.path() / "locked", fs::perms::owner_all);
}

TEST_F(DownloadMetadata, FileWhereTheFolderShouldBeFailsWithTheFileWriteError) {
    writeFile(folder.path() / "blocker", "x");
    EXPECT_THROW(HubApi::writeDownloadMetadata("c", "e", folder.path() / "blocker" / "x.metadata"), EnvironmentError);
}

TEST(FileHash, Sha256OfEmptyLargeAndMissingFiles) {
    TemporaryFolder folder;
    writeFile(folder.path() / "empty", "");
    EXPECT_EQ(HubApi::computeFileHash(folder.path() / "empty"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Three blocks and a bit: the digest must not depend on the block size.
    std::string large(3 * 1048576 + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 251);
    writeFile(folder.path() / "large", large);
    writeFile(folder.path() / "abc", "abc");
    EXPECT_EQ(HubApi::computeFileHash(folder.path() / "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HubApi::computeFileHash(folder.path() / "large").size(), 64u);
    try {
        HubApi::computeFileHash(folder.path() / "missing.bin");
        FAIL() << "expected fileNotFound";
    } catch (const HubClientError& error) {
        EXPECT_EQ(error.code(), HubClientError::Code::fileNotFound);
        EXPECT_EQ(error.payload(), "missing.bin");
    }
}

TEST(GetFileUrls, ListsVisibleRegularFilesAtAnyDepth) {
    TemporaryFolder folder;
    writeFile(folder.path() / ".cache/modelhub/download/a.metadata", "x");
    EXPECT_TRUE(getFileUrls(folder.path()).empty());
    EXPECT_TRUE(getFileUrls(folder.path() / "missing").empty());

    writeFile(folder.path() / "v/Model.mlmodelc/weights/weight.bin", "w");
    writeFile(folder.path() / "config.json", "{}");
    writeFile(folder.path() / ".hidden", "h");
    std::vector<fs::path> files = getFileUrls(folder.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<fs::path>{folder.path() / "config.json",
                                            folder.path() / "v/Model.mlmodelc/weights/weight.bin"}));
}

TEST(Progress, ChildrenCountByTheirPendingUnits) {
    Progress overall(4);
    auto first = std::make_shared<Progress>(100);
    overall.addChild(first, 1);
    first->setCompletedUnitCount(50);
    EXPECT_DOUBLE_EQ(overall.fractionCompleted(), 0.125);
    EXPECT_EQ(overall.completedUnitCount(), 0);
    first->setCompletedUnitCount(100);
    EXPECT_DOUBLE_EQ(overall.fractionCompleted(), 0.25);
    EXPECT_EQ(overall.completedUnitCount(), 1);
    EXPECT_DOUBLE_EQ(Progress(0).fractionCompleted(), 0.0);
}

// A path source driven by the test.
class ScriptedPathSource : public NetworkPathSource {
public:
    explicit ScriptedPathSource(std::shared_ptr<Handler> handler) : handler_(std::move(handler)) {}
    void start(Handler handler) override { *handler_ = std::move(handler); }
    void cancel() override {}

private:
    std::shared_ptr<Handler> handler_;
};

TEST(NetworkMonitor, FollowsReportsUnlessDisabledByTheExactSwitch) {
    ScopedEnvironment clear("CI_DISABLE_NETWORK_MONITOR", std::nullopt);
    auto handler = std::make_shared<NetworkPathSource::Handler>();
    auto monitor = NetworkMonitor::make(std::make_unique<ScriptedPathSource>(handler));
    EXPECT_FALSE(monitor->state().shouldUseOfflineMode()) << "online before any report";
    (*handler)(false);
    EXPECT_TRUE(monitor->state().shouldUseOfflineMode());
    for (const char* value : {"true", "0", " 1", ""}) {
        ScopedEnvironment other("CI_DISABLE_NETWORK_MONITOR", value);
        EXPECT_TRUE(monitor->state().shouldUseOfflineMode()) << "'" << value << "'";
    }
    {
        ScopedEnvironment disabled("CI_DISABLE_NETWORK_MONITOR", "1");
        EXPECT_FALSE(monitor->state().shouldUseOfflineMode());
    }
    (*handler)(true);
    EXPECT_FALSE(monitor->state().shouldUseOfflineMode());

    // A report that arrives after the monitor is gone changes nothing and does not crash.
    const auto late = *handler;
    monitor.reset();
    late(false);
}

TEST(NetworkMonitor, SystemSourceReportsOnce) {
    auto source = makeSystemNetworkPathSource();
    std::mutex lock;
    std::condition_variable reported;
    std::optional<bool> seen;
    source->start([&](bool satisfied) {
        std::lock_guard guard(lock);
        seen = satisfied;
        reported.notify_all();
    });
    std::unique_lock guard(lock);
    EXPECT_TRUE(reported.wait_for(guard, std::chrono::seconds(10), [&] { return seen.has_value(); }));
    guard.unlock();
    source->cancel();
}

}  // namespace
}  // namespace tarvenic::hub
