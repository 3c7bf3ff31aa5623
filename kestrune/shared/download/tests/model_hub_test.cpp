#include "kestrune/shared/download/model_hub.hpp"

#include <fstream>
#include <future>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;

const Repo repo = Repo::vad;
const std::string modelName = "silero-vad-unified-256ms-v6.2.1.mlmodelc";

// Records every report and checks that the bar never falls.
struct ProgressLog {
    std::mutex lock;
    std::vector<DownloadProgress> reports;
    DownloadProgressHandler handler() {
        return [this](const DownloadProgress& progress) {
            std::lock_guard guard(lock);
            reports.push_back(progress);
        };
    }
    bool neverFalls() {
        std::lock_guard guard(lock);
        for (std::size_t i = 1; i < reports.size(); ++i) {
            if (reports[i].fractionCompleted < reports[i - 1].fractionCompleted) return false;
        }
        return true;
    }
};

class ModelHubTest : public testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        pageSize(2);
        // A real compiled model, y = 2x, published file by file.
        ModelBuilder builder(modelName.substr(0, modelName.size() - std::string(".mlmodelc").size()));
        auto& main = builder.function("main");
        main.input("x", {"fp32", {1, 4}});
        main.op("mul", {{"x", var("x")}, {"y", f32(2.0)}}, {"fp32", {1, 4}}, "y");
        main.output("y");
        const fs::path written = builder.write(temp.path() / "built");
        for (const auto& entry : fs::recursive_directory_iterator(written)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), written).string();
            const std::string bytes = platform::readFile(entry.path());
            modelFiles[modelName + "/" + relative] = bytes;
            hub.addFile(repo.remotePath(), modelName + "/" + relative, bytes);
        }
        hub.addFile(repo.remotePath(), "config.json", "{\"v\":1}");
        hub.addFile(repo.remotePath(), "other/unrelated.bin", "never fetched");
    }
    void TearDown() override {
        ModelRegistry::setRevisionOverrides({});
        HubFixture::TearDown();
    }

    std::vector<std::string> downloadedPaths() {
        std::vector<std::string> paths;
        for (const auto& request : requestsFor("/resolve/")) paths.push_back(request.target);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    std::string resolvePath(const std::string& file) { return "/" + repo.remotePath() + "/resolve/main/" + file; }
    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    fs::path root = temp.path() / "Models";
    fs::path folder = root / repo.folderName();
    std::map<std::string, std::string> modelFiles;
    ProgressLog progress;
};

TEST_F(ModelHubTest, LoadsAfterDownloadingWithPhasesInOrder) {
    const auto models =
        ModelHub::loadModels(repo, {modelName}, root, platform::ml::ComputeUnits::cpuOnly, std::nullopt,
                             DownloadConfig::defaultConfig(), progress.handler());
    ASSERT_EQ(models.size(), 1u);
    ASSERT_NE(models.at(modelName), nullptr);
    for (const auto& [path, bytes] : modelFiles) EXPECT_EQ(platform::readFile(folder / path), bytes) << path;
    EXPECT_TRUE(fs::exists(folder / "config.json"));
    EXPECT_FALSE(fs::exists(folder / "other"));
    EXPECT_FALSE(fs::exists(folder / ModelCache::revisionMarker)) << "no marker for main";

    ASSERT_GE(progress.reports.size(), 4u);
    EXPECT_EQ(progress.reports.front(), (DownloadProgress{0.0, DownloadPhase::listing()}));
    EXPECT_TRUE(progress.neverFalls());
    bool compiling = false;
    for (const auto& report : progress.reports) {
        if (report.phase.kind == DownloadPhase::Kind::compiling) compiling = true;
        if (report.phase.kind == DownloadPhase::Kind::downloading) {
            EXPECT_FALSE(compiling) << "a download report after compiling began";
            EXPECT_LE(report.fractionCompleted, 0.5);
        }
    }
    EXPECT_EQ(progress.reports[progress.reports.size() - 2], (DownloadProgress{0.5, DownloadPhase::compiling(modelName)}));
    EXPECT_EQ(progress.reports.back(), (DownloadProgress{1.0, DownloadPhase::compiling("")}));
    EXPECT_TRUE(logged("Found " + std::to_string(modelFiles.size() + 1) + " files to download"));
}

TEST_F(ModelHubTest, BrokenModelFolderIsPurgedAndDownloadedAgain) {
    for (const auto& [path, bytes] : modelFiles) {
        if (!path.ends_with("coremldata.bin")) {
            fs::create_directories((folder / path).parent_path());
            std::ofstream(folder / path, std::ios::binary) << bytes;
        }
    }
    const auto models = ModelHub::loadModels(repo, {modelName}, root, platform::ml::ComputeUnits::cpuOnly);
    EXPECT_EQ(models.size(), 1u);
    EXPECT_TRUE(logged("First load failed: Missing coremldata.bin in model: " + modelName));
    EXPECT_TRUE(logged("Successfully deleted corrupted cache at " + folder.string()));
    EXPECT_TRUE(fs::exists(folder / modelName / "coremldata.bin"));
}

TEST_F(ModelHubTest, OnlyMissingFilesAreFetchedForAnUnfinishedModel) {
    ModelHub::download(repo, root);
    const std::string weights = modelName + "/model.mil";
    ASSERT_TRUE(modelFiles.contains(weights));
    fs::rename(folder / weights, folder / (weights + ".partial"));
    hub.clearRequests();
    int loads = 0;
    const int value = ModelHub::loadWithRecovery(repo, root, {modelName}, std::nullopt, DownloadConfig::defaultConfig(),
                                                 {}, [&] { return ++loads; });
    EXPECT_EQ(value, 1);
    EXPECT_EQ(downloadedPaths(), std::vector<std::string>{resolvePath(weights)});
    EXPECT_EQ(platform::readFile(folder / weights), modelFiles.at(weights));
}

TEST_F(ModelHubTest, SecondFailureLogsTheSizeDiagnosisAndThrowsTheSecondError) {
    ModelHub::download(repo, root);
    const std::string program = modelName + "/model.mil";
    int loads = 0;
    try {
        ModelHub::loadWithRecovery(repo, root, {modelName}, std::nullopt, DownloadConfig::defaultConfig(), {},
                                   [&]() -> int {
                                       if (++loads == 1) throw std::runtime_error("first");
                                       std::ofstream(folder / program, std::ios::binary) << "x";  // truncated
                                       throw std::runtime_error("second");
                                   });
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "second");
    }
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(logged("First load failed: first"));
    EXPECT_TRUE(logged("Load still failing and 1 silero-vad file(s) are smaller than their published hub size \u2014 "
                       "the cache is truncated; clear it (ModelHub.clearCache) and re-download: " +
                       program + " (1/" + std::to_string(modelFiles.at(program).size()) + " bytes)"));
}

TEST_F(ModelHubTest, IntactDownloadThatStillFailsSaysSo) {
    ModelHub::download(repo, root);
    try {
        ModelHub::loadWithRecovery(repo, root, {modelName}, std::nullopt, DownloadConfig::defaultConfig(), {},
                                   []() -> int { throw std::runtime_error("unsupported"); });
        FAIL();
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(logged("Load still failing but all " + std::to_string(modelFiles.size()) +
                       " required silero-vad files match their published hub sizes \u2014 the download is intact and "
                       "re-downloading cannot fix this. The model likely cannot run on this hardware/OS; try a "
                       "different precision or variant."));
}

TEST_F(ModelHubTest, AStopRequestedBeforeLoadingACompleteCacheLoadsNothing) {
    ModelHub::download(repo, root);
    hub.clearRequests();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(ModelHub::loadModels(repo, {modelName}, root, platform::ml::ComputeUnits::cpuOnly, std::nullopt,
                                      DownloadConfig::defaultConfig(), progress.handler(), stop.get_token()),
                 CancellationError);
    EXPECT_TRUE(downloadedPaths().empty());
    EXPECT_TRUE(fs::exists(folder / modelName / "coremldata.bin")) << "the cache was purged";
}

TEST_F(ModelHubTest, OfflineAndCancellationKeepTheOnlyLocalCopy) {
    ModelHub::download(repo, root);
    hub.clearRequests();
    int loads = 0;
    const auto failingLoad = [&]() -> int {
        ++loads;
        throw CancellationError();
    };
    EXPECT_THROW(ModelHub::loadWithRecovery(repo, root, {modelName}, std::nullopt, DownloadConfig::defaultConfig(), {},
                                            failingLoad),
                 CancellationError);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(fs::exists(folder / modelName / "coremldata.bin"));

    HubClient::setOfflineMode(true);
    EXPECT_THROW(ModelHub::loadWithRecovery(repo, root, {modelName}, std::nullopt, DownloadConfig::defaultConfig(), {},
                                            [&]() -> int { throw std::runtime_error("broken"); }),
                 std::runtime_error);
    EXPECT_TRUE(fs::exists(folder / modelName / "coremldata.bin"));
    EXPECT_TRUE(logged("Offline mode: load failed and re-download blocked. broken"));

    fs::remove_all(folder / modelName);
    try {
        ModelHub::loadWithRecovery(repo, root, {modelName}, std::nullopt, DownloadConfig::defaultConfig(), {},
                                   [&]() -> int { return ++loads; });
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_STREQ(error.what(), ("Kestrune offline mode: required models missing for silero-vad: " + modelName).c_str());
    }
    EXPECT_EQ(loads, 1) << "the load step never runs with files missing offline";
    try {
        ModelHub::download(repo, root);
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_STREQ(error.what(), "Kestrune offline mode: Download(silero-vad) blocked");
    }
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(ModelHubTest, PinnedRevisionStampsTheFolderAndAChangeWipesItOnce) {
    const std::string commit(40, 'a');
    ModelRegistry::setRevisionOverrides({{repo.remotePath(), commit}});
    for (const auto& [path, bytes] : modelFiles) hub.addFile(repo.remotePath(), path, bytes);
    fs::create_directories(folder);
    std::ofstream(folder / "stale.bin") << "old";
    ModelHub::download(repo, root);
    EXPECT_EQ(platform::readFile(folder / ModelCache::revisionMarker), commit + "\n");
    EXPECT_FALSE(fs::exists(folder / "stale.bin"));
    EXPECT_EQ(requestsFor("/tree/" + commit).size(), requestsFor("/tree/").size());

    std::ofstream(folder / "kept.bin") << "kept";
    ModelHub::download(repo, root);
    EXPECT_TRUE(fs::exists(folder / "kept.bin")) << "same revision: nothing wiped";
}

TEST_F(ModelHubTest, SubFolderDownloadRunsFilesConcurrentlyWithOneRisingBar) {
    DownloadConfig config = DownloadConfig::defaultConfig();
    config.maxConcurrentFiles = 2;
    ModelHub::download(repo, modelName, root, config, progress.handler(),
                       [](const std::string& path) { return path.ends_with("metadata.json"); });
    for (const auto& [path, bytes] : modelFiles) {
        EXPECT_EQ(fs::exists(root / path), !path.ends_with("metadata.json")) << path;
    }
    EXPECT_EQ(progress.reports.front(), (DownloadProgress{0.0, DownloadPhase::listing()}));
    EXPECT_TRUE(progress.neverFalls());
    EXPECT_DOUBLE_EQ(progress.reports.back().fractionCompleted, 1.0);
    EXPECT_TRUE(logged("Downloaded " + modelName + " from silero-vad"));

    EXPECT_THROW(ModelHub::download(repo, "../outside", root), DownloadError);
    HubClient::setOfflineMode(true);
    try {
        ModelHub::download(repo, modelName, root);
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.operation(), "download(silero-vad/" + modelName + ")");
    }
}

TEST_F(ModelHubTest, TokenIsNotForwardedOnARedirectToAnotherHost) {
    test_support::FakeModelHub other;
    other.addFile(repo.remotePath(), "config.json", "{\"v\":1}");
    hub.queueAnswer("/resolve/main/config.json",
                    answer(302, "", {{"Location", other.endpoint() + resolvePath("config.json")}}));
    setenv("HUB_TOKEN", "secret", 1);
    EXPECT_EQ(ModelHub::fetchFile(hub.endpoint() + resolvePath("config.json"), "config", 1, 1.0), "{\"v\":1}");
    EXPECT_EQ(hub.requests().back().header("authorization"), "Bearer secret");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests().front().header("authorization"), std::nullopt);
}

TEST_F(ModelHubTest, FetchWithAuthReturnsErrorStatusesAndClearingIgnoresMissingFolders) {
    const auto response = ModelHub::fetchWithAuth(hub.endpoint() + resolvePath("missing.bin"));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(hub.requests().back().header("authorization"), std::nullopt);
    EXPECT_NO_THROW(ModelHub::clearCache(repo, root));
    HubClient::setOfflineMode(true);
    try {
        ModelHub::fetchWithAuth(hub.endpoint() + "/x");
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_STREQ(error.what(), ("Kestrune offline mode: fetchWithAuth(" + hub.endpoint() + "/x) blocked").c_str());
    }
}

TEST_F(ModelHubTest, SubPathRepositoryStoresFilesWithoutThePrefixAndFindsRootFilesAsFallback) {
    const Repo eou = Repo::parakeetEou160;
    for (const char* model : {"streaming_encoder", "decoder", "joint_decision"}) {
        hub.addFile(eou.remotePath(), std::string("160ms/") + model + ".mlmodelc/coremldata.bin", "c");
    }
    hub.addFile(eou.remotePath(), "160ms/notes.md", "n");
    hub.addFile(eou.remotePath(), "320ms/decoder.mlmodelc/coremldata.bin", "c");
    hub.addFile(eou.remotePath(), "vocab.json", "{}");
    ModelHub::download(eou, root);
    const fs::path local = root / eou.folderName();
    for (const char* name : {"streaming_encoder.mlmodelc/coremldata.bin", "decoder.mlmodelc/coremldata.bin",
                             "joint_decision.mlmodelc/coremldata.bin", "vocab.json"}) {
        EXPECT_TRUE(fs::exists(local / name)) << name;
    }
    EXPECT_FALSE(fs::exists(local / "notes.md"));
    EXPECT_TRUE(requestsFor("320ms").empty());
}

TEST_F(ModelHubTest, ClearAllCachesRemovesBothCacheRootsAndSaysSo) {
    const fs::path home = temp.path() / "home";
    const fs::path data = temp.path() / "data";
    const char* previousHome = std::getenv("HOME");
    const char* previousData = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = previousHome ? previousHome : "";
    const std::string savedData = previousData ? previousData : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    fs::create_directories(home / ".cache" / "kestrune" / "voices");
    fs::create_directories(data / "Kestrune" / "Models" / "silero-vad");
    fs::create_directories(home / "elsewhere");
    ModelHub::clearAllCaches();
    EXPECT_FALSE(fs::exists(home / ".cache" / "kestrune"));
    EXPECT_FALSE(fs::exists(data / "Kestrune" / "Models"));
    EXPECT_TRUE(fs::exists(home / "elsewhere"));
    ModelHub::clearAllCaches();
    EXPECT_EQ(captured.log().messages().back(), "All model caches cleared");
    if (previousHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
    if (previousData) setenv("XDG_DATA_HOME", savedData.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(RepoIncludeRule, FollowsTheRequiredNames) {
    struct Case {
        std::optional<std::string> subPath;
        std::vector<std::string> patterns;
        const char* path;
        bool isDirectory;
        bool included;
    };
    const std::vector<std::string> encoderPattern{"Encoder/model.mil"};
    const std::vector<std::string> decoderPattern{"Decoder.mlmodelc/"};
    for (const Case& c : {Case{"Encoder", encoderPattern, "Encoder/weights", true, true},
                          Case{"Encoder", encoderPattern, "Encoder/weights/weight.bin", false, true},
                          Case{"Encoder", encoderPattern, "Encoder/notes.md", false, false},
                          Case{"Encoder", encoderPattern, "Other/a.json", false, false},
                          Case{std::nullopt, {}, "anything/at/all", false, true},
                          Case{std::nullopt, decoderPattern, "Decoder.mlmodelc", true, true},
                          Case{std::nullopt, decoderPattern, "Decoder.mlmodelc/coremldata.bin", false, true},
                          Case{std::nullopt, decoderPattern, "README.txt", false, true},
                          Case{std::nullopt, decoderPattern, "other.bin", false, false},
                          Case{"Models", {"Models/Decoder.mlmodelc/"}, "Models/Encoder.mlmodelc", true, false}}) {
        EXPECT_EQ(ModelHub::repoIncludeRule(c.subPath, c.patterns)(c.path, c.isDirectory), c.included) << c.path;
    }
}

}  // namespace
}  // namespace kestrune
