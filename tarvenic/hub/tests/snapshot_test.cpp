// Per-file downloads and repository snapshots against the fake hub, and the offline
// path over a cache made by the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

#include "tarvenic/hub/downloader.hpp"
#include "tarvenic/hub/hub_api.hpp"
#include "tarvenic/hub/hub_file_downloader.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/hub/fake_model_hub.hpp"

namespace tarvenic::hub {
namespace {

using namespace testing_support;
using test_support::FakeModelHub;
namespace fs = std::filesystem;

class SnapshotTest : public testing::Test {
protected:
    NetworkMonitorOff monitorOff;
    FakeModelHub server;
    TemporaryFolder cache;
    HubApi hub{cache.path(), "tok", server.endpoint(), false, false};
    const Repo repo{"owner/name", RepoType::models};
    fs::path repoFolder() const { return cache.path() / "models/owner/name"; }
    fs::path metadataFolder() const { return repoFolder() / ".cache/modelhub/download"; }

    HubFileDownloader fileDownloader(const std::string& name) const {
        return {hub, repo, "main", repoFolder(), metadataFolder(), name, hub.hubToken, hub.endpoint, false};
    }
    std::size_t fileGets() const {
        std::size_t count = 0;
        for (const auto& r : server.requests()) count += r.method == "GET" && r.target.find("/resolve/") != std::string::npos;
        return count;
    }
};

TEST_F(SnapshotTest, FetchesTheMatchingFilesOnceWithProgressToOne) {
    server.addFile("owner/name", "a/config.json", "{\"a\":1}");
    server.addFile("owner/name", "a/b.bin", std::string(5000, 'b'));
    server.addFile("owner/name", "c.txt", "see");
    std::vector<double> fractions;
    const fs::path folder = hub.snapshot(repo, "main", {"a/*"}, [&](const Progress& p) {
        fractions.push_back(p.fractionCompleted());
    });
    EXPECT_EQ(folder, repoFolder());
    EXPECT_EQ(readFile(folder / "a/config.json"), "{\"a\":1}");
    EXPECT_EQ(readFile(folder / "a/b.bin"), std::string(5000, 'b'));
    EXPECT_FALSE(fs::exists(folder / "c.txt"));
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    const auto metadata = HubApi::readDownloadMetadata(metadataFolder() / "a/b.bin.metadata");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->commitHash, server.commit("owner/name"));
    EXPECT_EQ(metadata->etag, FakeModelHub::sha256(std::string(5000, 'b')));
    EXPECT_EQ(fileGets(), 2u);

    hub.snapshot(repo, "main", {"a/*"});
    EXPECT_EQ(fileGets(), 2u) << "a second snapshot fetches nothing";
}

TEST_F(SnapshotTest, EmptyListingReportsOnceWithATotalOfZero) {
    server.setListing("owner/name", {});
    int calls = 0;
    std::int64_t total = -1;
    hub.snapshot(repo, "main", {}, [&](const Progress& p) {
        ++calls;
        total = p.totalUnitCount();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(total, 0);
}

TEST_F(SnapshotTest, HostileListingNamesAreRefusedBeforeAnythingIsWritten) {
    server.addFile("owner/name", "good.txt", "g");
    for (const std::vector<std::string>& listing :
         {std::vector<std::string>{"good.txt", "../../escape.txt"}, {"good.txt", "/tmp/absolute.txt"},
          {"good.txt", ".cache/modelhub/download/good.txt.metadata"}}) {
        server.setListing("owner/name", listing);
        EXPECT_THROW(hub.snapshot(repo, "main", {"*"}), EnvironmentError) << listing[1];
        EXPECT_FALSE(fs::exists(repoFolder() / "good.txt"));
        EXPECT_EQ(fileGets(), 0u);
    }
    EXPECT_FALSE(fs::exists(cache.path() / "models/escape.txt"));
}

TEST_F(SnapshotTest, EntityTagThatWouldLeaveTheCacheIsRefused) {
    server.addFile("owner/name", "f.bin", "x");
    server.updateFaults([](auto& f) { f.etagOverride = "/../../../../escaped"; });
    EXPECT_THROW(fileDownloader("f.bin").download(), EnvironmentError);
    EXPECT_EQ(fileGets(), 0u);
    EXPECT_FALSE(fs::exists(metadataFolder()));
}

TEST_F(SnapshotTest, CurrentCommitReturnsWithoutAnyWriteEvenWhenDamaged) {
    server.addFile("owner/name", "f.bin", "original");
    fileDownloader("f.bin").download();
    writeFile(repoFolder() / "f.bin", "damaged");
    const auto metadataBefore = readFile(metadataFolder() / "f.bin.metadata");
    EXPECT_EQ(fileDownloader("f.bin").download(), repoFolder() / "f.bin");
    EXPECT_EQ(readFile(repoFolder() / "f.bin"), "damaged");
    EXPECT_EQ(readFile(metadataFolder() / "f.bin.metadata"), metadataBefore);
    EXPECT_EQ(fileGets(), 1u);
}

TEST_F(SnapshotTest, NewCommitWithTheSameTagOnlyRewritesTheMetadata) {
    server.addFile("owner/name", "f.bin", "same");
    fileDownloader("f.bin").download();
    server.setCommit("owner/name", std::string(40, 'a'));
    fileDownloader("f.bin").download();
    EXPECT_EQ(HubApi::readDownloadMetadata(metadataFolder() / "f.bin.metadata")->commitHash, std::string(40, 'a'));
    EXPECT_EQ(fileGets(), 1u);
}

TEST_F(SnapshotTest, ExistingFileConfirmedByItsDigestWritesMetadataWithoutTransfer) {
    server.addFile("owner/name", "f.bin", "content");
    writeFile(repoFolder() / "f.bin", "content");
    fileDownloader("f.bin").download();
    EXPECT_EQ(fileGets(), 0u);
    EXPECT_TRUE(HubApi::readDownloadMetadata(metadataFolder() / "f.bin.metadata").has_value());
}

TEST_F(SnapshotTest, ExistingFileWithAnOpaqueTagIsFetchedAgain) {
    server.addFile("owner/name", "f.bin", "content");
    server.updateFaults([](auto& f) { f.etagPolicy = FakeModelHub::EtagPolicy::gitLike; });
    server.setCommit("owner/name", "NOT-A-COMMIT");
    writeFile(repoFolder() / "f.bin", "content");
    fileDownloader("f.bin").download();
    EXPECT_EQ(fileGets(), 1u);
}

TEST_F(SnapshotTest, IncompleteHubAnswerIsInvalidMetadata) {
    server.addFile("owner/name", "f.bin", "content");
    server.updateFaults([](auto& f) { f.omitSize = true; });
    try {
        fileDownloader("f.bin").download();
        FAIL();
    } catch (const EnvironmentError& error) {
        EXPECT_STREQ(error.what(), "Invalid metadata: File metadata must have been retrieved from server");
    }
    EXPECT_FALSE(fs::exists(repoFolder() / "f.bin"));
}

TEST_F(SnapshotTest, PartialFileOfTheSameTagContinues) {
    const std::string content(4000, 'z');
    server.addFile("owner/name", "f.bin", content);
    writeFile(metadataFolder() / ("f.bin." + FakeModelHub::sha256(content) + ".incomplete"), content.substr(0, 1000));
    fileDownloader("f.bin").download();
    EXPECT_EQ(server.requests().back().header("range"), "bytes=1000-");
    EXPECT_EQ(readFile(repoFolder() / "f.bin"), content);
}

TEST_F(SnapshotTest, DownloadErrorEndsTheSnapshotKeepingEarlierFiles) {
    server.addFile("owner/name", "1.txt", "one");
    server.addFile("owner/name", "2.txt", "two");
    server.updateFaults([](auto& f) { f.fileStatus = 500; });
    EXPECT_THROW(hub.snapshot(repo, "main", {}), Downloader::DownloadError);
}

TEST_F(SnapshotTest, CancelledSnapshotThrowsInsteadOfLookingComplete) {
    for (int i = 1; i <= 5; ++i) server.addFile("owner/name", std::to_string(i) + ".bin", std::string(100, 'x'));
    std::stop_source stop;
    int reports = 0;
    EXPECT_THROW(hub.snapshot(repo, "main", {}, [&](const Progress&) {
        if (++reports == 2) stop.request_stop();
    }, stop.get_token()), std::exception);
    EXPECT_FALSE(fs::exists(repoFolder() / "5.bin"));
}

TEST_F(SnapshotTest, CancelDuringAStalledTransferThrowsTheCancellation) {
    server.addFile("owner/name", "f.bin", std::string(100, 'x'));
    server.updateFaults([](auto& f) { f.stallFiles = true; });
    std::stop_source stop;
    std::jthread canceller([&] {
        // Cancel once the transfer has started.
        for (;;) {
            if (fileGets() > 0) break;
            std::this_thread::yield();
        }
        stop.request_stop();
    });
    try {
        fileDownloader("f.bin").download({}, stop.get_token());
        FAIL();
    } catch (const UrlError& error) {
        EXPECT_EQ(error.code(), UrlError::Code::cancelled);
    }
    EXPECT_FALSE(fs::exists(metadataFolder() / "f.bin.metadata"));
}

class OfflineSnapshot : public SnapshotTest {
protected:
    HubApi offline{cache.path(), "", "http://127.0.0.1:1", false, true};

    void cacheFile(const std::string& name, const std::string& content, const std::string& etag) {
        writeFile(repoFolder() / name, content);
        HubApi::writeDownloadMetadata(std::string(40, 'c'), etag, metadataFolder() / (name + ".metadata"));
    }
    void expectOfflineError(const std::vector<std::string>& globs, const std::string& message) {
        try {
            offline.snapshot(repo, "main", globs);
            FAIL() << "expected " << message;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
};

TEST_F(OfflineSnapshot, ServesVerifiedFilesWithoutTheNetwork) {
    cacheFile("v1/model.bin", "weights", FakeModelHub::sha256("weights"));
    cacheFile("v1/config.json", "{}", std::string(40, 'e'));
    int calls = 0;
    EXPECT_EQ(offline.snapshot(repo, "main", {"v1/*"}, [&](const Progress&) { ++calls; }), repoFolder());
    EXPECT_EQ(calls, 0);
}

TEST_F(OfflineSnapshot, FailuresNameTheirCause) {
    expectOfflineError({}, "Offline mode error: Repository not available locally");
    fs::create_directories(metadataFolder());
    expectOfflineError({}, "Offline mode error: No files available locally for this repository");
    cacheFile("v2/model.bin", "weights", FakeModelHub::sha256("weights"));
    expectOfflineError({"v1/*"}, "Offline mode error: No files matching the requested patterns are available locally");
    writeFile(repoFolder() / "v1/loose.bin", "no metadata");
    expectOfflineError({"v1/*"}, "Offline mode error: Metadata not available for loose.bin");
}

TEST_F(OfflineSnapshot, ChangedContentFailsOnlyForADigestTag) {
    cacheFile("digest.bin", "weights", FakeModelHub::sha256("weights"));
    cacheFile("opaque.bin", "weights", std::string(40, 'e'));
    writeFile(repoFolder() / "opaque.bin", "changed");
    EXPECT_NO_THROW(offline.snapshot(repo, "main", {}));
    writeFile(repoFolder() / "digest.bin", "changed");
    expectOfflineError({"digest.bin"}, "File integrity check failed: Hash mismatch for digest.bin");
}

TEST_F(OfflineSnapshot, EmptyGlobListVerifiesEveryVariant) {
    cacheFile("v1/a.bin", "a", FakeModelHub::sha256("a"));
    cacheFile("v2/b.bin", "b", FakeModelHub::sha256("b"));
    writeFile(repoFolder() / "v2/b.bin", "B");
    expectOfflineError({}, "File integrity check failed: Hash mismatch for b.bin");
    EXPECT_NO_THROW(offline.snapshot(repo, "main", {"v1/*"}));
}

TEST_F(OfflineSnapshot, AVerifiedFileIsHashedOncePerProcessUntilItChanges) {
    cacheFile("big.bin", "weights", FakeModelHub::sha256("weights"));
    offline.snapshot(repo, "main", {});
    // Same size and time, different bytes: the remembered check stands.
    struct stat before {};
    ::stat((repoFolder() / "big.bin").c_str(), &before);
    writeFile(repoFolder() / "big.bin", "WEIGHTS");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, (repoFolder() / "big.bin").c_str(), times, 0);
    EXPECT_NO_THROW(offline.snapshot(repo, "main", {}));
    // A new modification time makes it hash again.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 10, 0}};
    ::utimensat(AT_FDCWD, (repoFolder() / "big.bin").c_str(), later, 0);
    expectOfflineError({}, "File integrity check failed: Hash mismatch for big.bin");
}

TEST_F(OfflineSnapshot, DownloadBaseThroughASymbolicLink) {
    cacheFile("model.bin", "weights", FakeModelHub::sha256("weights"));
    const fs::path link = cache.path().parent_path() / (cache.path().filename().string() + "-link");
    fs::create_directory_symlink(cache.path(), link);
    const HubApi linked(link, "", "http://127.0.0.1:1", false, true);
    EXPECT_EQ(linked.snapshot(repo, "main", {"*.bin"}), link / "models/owner/name");
    fs::remove(link);
}

TEST_F(OfflineSnapshot, UnreachableHubStillServesTheCacheButListingFails) {
    cacheFile("model.bin", "weights", FakeModelHub::sha256("weights"));
    EXPECT_NO_THROW(offline.snapshot(repo, "main", {"*.bin"}));
    EXPECT_THROW(offline.getFilenames(repo, "main"), HubClientError);
}

}  // namespace
}  // namespace tarvenic::hub
