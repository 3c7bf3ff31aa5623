#include "kestrune/tts/chatterbox/assets/chatterbox_models.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/tests/cached_repository_fixture.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace chatterbox_test;

constexpr const char* repoId = "Ambrevo/chatterbox-multilingual-coreml";
const std::vector<std::string> auxFiles{"tables/tables.safetensors", "tables/voice-default.safetensors",
                                        "tokenizer/grapheme_mtl_merged_expanded_v1.json"};

// One complete repository written once, served by the hub and copied into the cache.
class ChatterboxModelsTest : public CachedRepositoryTest<ChatterboxModelsTest> {
public:
    static constexpr const char* repository = repoId;
    static constexpr const char* cacheFolder = "chatterbox-multilingual";
    static void writeSource(const fs::path& folder) { writeChatterboxRepository(folder, TokenScript{}); }

protected:
    std::vector<std::string> resolved() const {
        std::vector<std::string> paths;
        for (const auto& request : requestsFor("/resolve/")) {
            paths.push_back(request.target.substr(request.target.find("/resolve/main/") + 14));
        }
        return paths;
    }
};

TEST_F(ChatterboxModelsTest, ACompleteCacheLoadsWithoutARequest) {
    copyRepository();
    std::atomic<int> reports{0};
    const auto models = ChatterboxModels::load(std::nullopt, [&](const DownloadProgress&) { ++reports; });
    EXPECT_TRUE(logged("Chatterbox assets found in cache at " + repoDir().string()));
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(reports.load(), 0);
    EXPECT_EQ(models.repoDir, repoDir());
    EXPECT_EQ(models.voice->condEmb.rows, 34);
    EXPECT_EQ(models.voice->promptTokens.size(), 30u);
    EXPECT_EQ(models.tables->speechEmb.rows, 8194);
    EXPECT_EQ(models.prefill->name(), "T3-Prefill-T256-M1024-fp16");
    EXPECT_EQ(models.vocoder->configuration().computeUnits, platform::ml::ComputeUnits::cpuAndGPU);
}

TEST_F(ChatterboxModelsTest, AMissingAuxFileIsFetchedAloneAfterTheModelDownload) {
    copyRepository();
    fs::remove(repoDir() / auxFiles[1]);
    ChatterboxModels::load(temp.path() / "home" / ".cache" / "kestrune" / "Models");
    EXPECT_TRUE(logged("Downloading Chatterbox Multilingual CoreML assets from the model hub\u2026"));
    EXPECT_FALSE(requestsFor("/api/models/").empty());
    EXPECT_EQ(resolved(), std::vector<std::string>{auxFiles[1]});
    EXPECT_TRUE(logged("Fetching chatterbox " + auxFiles[1] + " from " + hub.endpoint() + "/" + repoId +
                       "/resolve/main/" + auxFiles[1]));
}

TEST_F(ChatterboxModelsTest, FailedFetchesAndOfflineModeEndTheLoad) {
    copyRepository();
    fs::remove(repoDir() / auxFiles[0]);
    hub.queueAnswer(auxFiles[0], answer(404, "missing"));
    EXPECT_EQ(errorText([] { ChatterboxModels::load(); }),
              "Unexpected response (status 404) while downloading chatterbox tables/tables.safetensors");
    EXPECT_EQ(resolved(), std::vector<std::string>{auxFiles[0]});  // nothing after it in that call

    HubClient::setOfflineMode(true);
    EXPECT_EQ(errorText([] { ChatterboxModels::load(); }),
              "Kestrune offline mode: Download(chatterbox-multilingual) blocked");
}

TEST_F(ChatterboxModelsTest, ABrokenAuxSetIsFetchedOnceMore) {
    copyRepository();
    platform::writeFileAtomically(repoDir() / auxFiles[0], "\x10\x00\x00", 0644);  // truncated
    const auto models = ChatterboxModels::load();
    EXPECT_EQ(resolved(), auxFiles);
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m ==
                                       "Aux assets failed to load (Chatterbox asset is malformed: "
                                       "tables.safetensors: truncated header); re-fetching";
                            }),
              1);
    EXPECT_EQ(models.tables->textEmb.rows, 2454);
}

TEST_F(ChatterboxModelsTest, ABrokenAuxSetOfflineKeepsTheFilesAndThrowsTheFirstError) {
    copyRepository();
    platform::writeFileAtomically(repoDir() / auxFiles[0], "\x10\x00\x00", 0644);
    HubClient::setOfflineMode(true);
    EXPECT_EQ(errorText([] { ChatterboxModels::load(); }),
              "Chatterbox asset is malformed: tables.safetensors: truncated header");
    EXPECT_TRUE(
        logged("Offline mode: aux assets failed to load and re-fetch blocked. "
               "Chatterbox asset is malformed: tables.safetensors: truncated header"));
    for (const auto& name : auxFiles) EXPECT_TRUE(fs::exists(repoDir() / name)) << name;
    EXPECT_TRUE(hub.requests().empty());
}

}  // namespace
}  // namespace kestrune::tts
