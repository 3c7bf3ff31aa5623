// The model downloader against the fake hub, and the model manager's state machine
// with a loader written for the test.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "tarvenic/core/concurrency_utilities.hpp"
#include "tarvenic/hub/model_manager.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/hub/log_lines.hpp"

namespace tarvenic::hub {
namespace {

using namespace testing_support;
using test_support::FakeModelHub;
namespace fs = std::filesystem;

struct InfoCase {
    ModelInfo info;
    const char* pattern;
    const char* description;
    const char* url;
};
class ModelInfoTable : public testing::TestWithParam<InfoCase> {};
TEST_P(ModelInfoTable, PatternDescriptionAndFolder) {
    const InfoCase c = GetParam();
    EXPECT_EQ(c.info.downloadPattern(), c.pattern);
    EXPECT_EQ(c.info.description(), c.description);
    EXPECT_EQ(c.info.modelURL("/base"), fs::path(c.url));
}
INSTANTIATE_TEST_SUITE_P(Table, ModelInfoTable, testing::Values(
    InfoCase{{std::nullopt, std::nullopt, "whisper", platform::ml::ComputeUnits::all}, "whisper/*/*/*", "whisper", "/base/whisper"},
    InfoCase{{"v1", "base", "whisper", platform::ml::ComputeUnits::all}, "whisper/v1/base/*", "whisper/v1/base", "/base/whisper/v1/base"},
    InfoCase{{std::nullopt, "base", "whisper", platform::ml::ComputeUnits::all}, "whisper/*/base/*", "whisper/base", "/base/whisper/base"}));

TEST(ModelInfo, DebugDescriptionAndBaseFolder) {
    const ModelInfo info{std::nullopt, "tiny", "b", platform::ml::ComputeUnits::cpuAndGPU};
    EXPECT_EQ(info.debugDescription(), "ModelInfo(name: b, version: nil, variant: tiny, computeUnit: cpuAndGPU)");
    EXPECT_EQ(info.findBaseFolder("/a/b/c/d"), fs::path("/a"));
    EXPECT_EQ(info.findBaseFolder("/x/y"), std::nullopt);
}

class ModelDownloaderTest : public testing::Test {
protected:
    NetworkMonitorOff monitorOff;
    FakeModelHub server;
    TemporaryFolder folder;
    ModelDownloader downloader{ModelDownloadConfig{(folder.path() / "cache").string(), "owner/models", "", std::nullopt,
                                                   false, server.endpoint(), "main"}};
    const ModelInfo info{"v1", "base", "whisper", platform::ml::ComputeUnits::all};

    void publishModel() {
        server.addFile("owner/models", "whisper/v1/base/Encoder.mlmodelc/model.mil", "program");
        server.addFile("owner/models", "whisper/v1/base/Encoder.mlmodelc/weights/weight.bin", "weights");
        server.addFile("owner/models", "whisper/v2/base/Encoder.mlmodelc/model.mil", "other version");
    }
};

TEST_F(ModelDownloaderTest, ModelFolderHitNeedsNoHubAndNoState) {
    fs::create_directories(folder.path() / "local/whisper/v1/base/Encoder.mlmodelc");
    int reports = 0;
    const fs::path url = downloader.resolveModel("Encoder", info, folder.path() / "local", std::nullopt, false,
                                                 [&](ModelState) { ++reports; });
    EXPECT_EQ(url, folder.path() / "local/whisper/v1/base/Encoder.mlmodelc");
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ModelDownloaderTest, DownloadDisabledFailsEvenWithTheHubReachable) {
    publishModel();
    try {
        downloader.resolveModel("Encoder", info, std::nullopt, std::nullopt, false);
        FAIL();
    } catch (const ModelDownloaderError& error) {
        EXPECT_STREQ(error.what(), "No model found for Encoder (download disabled)");
    }
}

TEST_F(ModelDownloaderTest, DownloadsOnceThenServesTheCache) {
    publishModel();
    std::vector<ModelState> states;
    const auto record = [&](ModelState s) { states.push_back(s); };
    const std::string path = downloader.resolveModelPath("Encoder", info, std::nullopt, std::nullopt, true, record);
    EXPECT_EQ(path, (folder.path() / "cache/models/owner/models/whisper/v1/base/Encoder.mlmodelc").string());
    EXPECT_EQ(states, (std::vector<ModelState>{ModelState::downloading, ModelState::downloaded}));
    EXPECT_FALSE(fs::exists(folder.path() / "cache/models/owner/models/whisper/v2"));

    states.clear();
    downloader.resolveModel("Encoder", info, std::nullopt, std::nullopt, false, record);
    EXPECT_EQ(states, std::vector<ModelState>{ModelState::downloaded}) << "a cache hit";
}

TEST_F(ModelDownloaderTest, ModelMissingAfterDownload) {
    server.addFile("owner/models", "whisper/v1/base/Decoder.mlmodelc/model.mil", "program");
    std::vector<ModelState> states;
    try {
        downloader.resolveModel("Encoder", info, std::nullopt, std::nullopt, true, [&](ModelState s) { states.push_back(s); });
        FAIL();
    } catch (const ModelDownloaderError& error) {
        EXPECT_STREQ(error.what(), "No model found for Encoder");
    }
    EXPECT_EQ(states, std::vector<ModelState>{ModelState::downloading});
}

TEST_F(ModelDownloaderTest, RepoWithAWildcardFirstNeverTrustsTheCache) {
    try {
        downloader.resolveRepo({"*/config.json"}, std::nullopt, false);
        FAIL();
    } catch (const ModelDownloaderError& error) {
        EXPECT_STREQ(error.what(), "No valid local models found for repo 'owner/models' and download is disabled.");
    }
}

TEST_F(ModelDownloaderTest, InvalidLocalCacheIsReResolvedByDownloading) {
    publishModel();
    LogLines log;
    writeFile(downloader.localRepoLocation(std::nullopt) / "whisper/stray.bin", "no metadata");
    const fs::path repo = downloader.resolveRepo({"whisper/*"}, std::nullopt, true);
    EXPECT_TRUE(log.contains("[ModelDownloader] Local cache for 'owner/models' didn't validate (Offline mode error: "
                             "Metadata not available for stray.bin); re-resolving."));
    EXPECT_TRUE(fs::exists(repo / "whisper/v2/base/Encoder.mlmodelc/model.mil"));
    fs::remove(repo / "whisper/stray.bin");
    EXPECT_EQ(downloader.resolveRepo({"whisper/*"}, std::nullopt, false), repo) << "now the cache validates";
}

// A loader that counts its calls and can be told to fail or to wait.
class ScriptedLoader : public ModelLoader {
public:
    std::optional<std::string> folder;
    std::string resolvedPath = "/models/resolved";
    std::atomic<int> resolveCalls{0};
    std::vector<std::pair<std::string, bool>> loads;
    bool failLoad = false;
    bool failResolve = false;
    std::function<void()> duringResolve;

    std::optional<std::string> modelFolder() const override { return folder; }
    std::string resolveModels(const ModelDownloader&, const ModelDownloader::ProgressCallback&) override {
        ++resolveCalls;
        if (duringResolve) duringResolve();
        if (failResolve) throw std::runtime_error("hub down");
        return resolvedPath;
    }
    void load(const std::string& path, bool prewarm) override {
        loads.emplace_back(path, prewarm);
        if (failLoad) throw std::runtime_error("bad weights");
    }
    void unload() override {}
};

class ModelManagerTest : public testing::Test {
protected:
    std::shared_ptr<ScriptedLoader> loader = std::make_shared<ScriptedLoader>();
    ModelManager manager{loader, std::make_shared<ModelDownloader>("http://127.0.0.1:1", "o/n", std::nullopt, "main", false)};
    std::vector<std::pair<ModelState, ModelState>> changes;
    void SetUp() override {
        manager.setModelStateCallback([this](ModelState a, ModelState b) { changes.emplace_back(a, b); });
    }
    template <typename Call>
    std::string errorOf(Call call) {
        try {
            call();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(ModelManagerTest, StartsUnloaded) {
    EXPECT_EQ(manager.modelState(), ModelState::unloaded);
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_FALSE(manager.isLoaded());
    EXPECT_EQ(manager.modelPath(), std::nullopt);
    EXPECT_EQ(manager.modelFolder(), std::nullopt);
}

TEST_F(ModelManagerTest, LoaderFolderSkipsTheDownload) {
    loader->folder = "/models/local";
    manager.downloadModels();
    EXPECT_EQ(loader->resolveCalls, 0);
    EXPECT_EQ(changes, (std::vector<std::pair<ModelState, ModelState>>{{ModelState::unloaded, ModelState::downloaded}}));
    EXPECT_EQ(manager.modelPath(), fs::path("/models/local"));
}

TEST_F(ModelManagerTest, LoadFromUnloadedPassesEveryState) {
    LogLines log;
    manager.loadModels();
    using S = ModelState;
    EXPECT_EQ(changes, (std::vector<std::pair<S, S>>{
                           {S::unloaded, S::downloading}, {S::downloading, S::downloaded}, {S::downloaded, S::loading}, {S::loading, S::loaded}}));
    EXPECT_TRUE(log.contains("[ModelManager] Models downloaded to /models/resolved"));
    changes.clear();
    manager.loadModels();
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(log.contains("[ModelManager] Models already loaded, skipping"));
    EXPECT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(errorOf([&] { manager.prewarmModels(); }), "Cannot prewarm in state: Loaded");
}

TEST_F(ModelManagerTest, PrewarmThenLoad) {
    manager.prewarmModels();
    EXPECT_FALSE(manager.isAvailable()) << "prewarmed is not available";
    changes.clear();
    manager.loadModels();
    using S = ModelState;
    EXPECT_EQ(changes, (std::vector<std::pair<S, S>>{{S::prewarmed, S::loading}, {S::loading, S::loaded}}));
    EXPECT_EQ(loader->loads, (std::vector<std::pair<std::string, bool>>{{"/models/resolved", true}, {"/models/resolved", false}}));
    manager.unloadModels();
    EXPECT_EQ(manager.modelState(), S::unloaded);
}

TEST_F(ModelManagerTest, PathIsChosenBeforeTheStateIsTested) {
    std::string inner;
    loader->duringResolve = [&] { inner = errorOf([&] { manager.loadModels(); }); };
    manager.downloadModels();
    EXPECT_EQ(inner, "No model path available. Call downloadModels() first, or provide modelFolder.");
}

TEST_F(ModelManagerTest, FailedLoadLeavesUnloadedWithThePathKept) {
    LogLines log;
    loader->failLoad = true;
    EXPECT_EQ(errorOf([&] { manager.loadModels(); }), "bad weights");
    EXPECT_EQ(manager.modelState(), ModelState::unloaded);
    EXPECT_EQ(manager.modelPath(), fs::path("/models/resolved"));
    EXPECT_TRUE(log.contains("[ModelManager] Failed to load models: bad weights"));
    changes.clear();
    manager.unloadModels();
    EXPECT_TRUE(changes.empty());
}

TEST_F(ModelManagerTest, DownloadedStateSkipsAnotherDownload) {
    LogLines log;
    manager.downloadModels();
    manager.downloadModels();
    EXPECT_TRUE(log.contains("[ModelManager] Models already downloaded (state: Downloaded), skipping download"));
    EXPECT_EQ(loader->resolveCalls, 1);
}

TEST_F(ModelManagerTest, ConcurrentEnsureCallsShareOneJob) {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    loader->duringResolve = [&] {
        std::unique_lock guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
    };
    std::exception_ptr firstError;
    std::exception_ptr secondError;
    // A call on a thread of its own, its error kept.
    const auto ensureOnAThread = [&](std::exception_ptr& error) {
        return std::thread([this, kept = &error] {
            try {
                manager.ensureModelsLoaded();
            } catch (...) {
                *kept = std::current_exception();
            }
        });
    };
    std::thread first = ensureOnAThread(firstError);
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return entered; });
    }
    std::thread second = ensureOnAThread(secondError);
    {
        std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    first.join();
    second.join();
    EXPECT_FALSE(firstError);
    EXPECT_FALSE(secondError);
    EXPECT_EQ(loader->resolveCalls, 1);
    EXPECT_EQ(loader->loads.size(), 1u);
    EXPECT_TRUE(manager.isLoaded());
}

TEST_F(ModelManagerTest, AfterAFailedJobTheNextCallStartsAfresh) {
    loader->failResolve = true;
    EXPECT_EQ(errorOf([&] { manager.ensureModelsLoaded(); }), "hub down");
    loader->failResolve = false;
    manager.ensureModelsLoaded();
    EXPECT_EQ(loader->resolveCalls, 2);
    EXPECT_TRUE(manager.isLoaded());
}

}  // namespace
}  // namespace tarvenic::hub
