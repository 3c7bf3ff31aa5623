// A manager that fetches its own models from the model hub (a fake hub on 127.0.0.1 serving the
// voice test models): load, install, warm-up, the fallback download, and what is never purged.
#include <gtest/gtest.h>

#include <regex>

#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/base/base64.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::diarizer {
namespace {

namespace fs = std::filesystem;

std::string onesPsiDocument() {
    const std::vector<float> psi(128, 1.0f);
    return R"({"tensors": {"psi": {"shape": [128], "data_base64": ")" +
           platform::base64Encode(std::string(reinterpret_cast<const char*>(psi.data()), psi.size() * sizeof(float))) +
           R"("}}})";
}

class OfflineDiarizerModelPreparationTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        const std::string repo = Repo(Repo::diarizer).remotePath();
        const fs::path built = temp.path() / "built";
        testing::voiceDiarizerModels(built);
        for (const auto& entry : fs::recursive_directory_iterator(built)) {
            if (entry.is_regular_file()) hub.addFile(repo, fs::relative(entry.path(), built).string(), platform::readFile(entry.path()));
        }
        hub.addFile(repo, "plda-parameters.json", onesPsiDocument());
    }

    std::vector<std::string> messages() { return captured.log().messages(); }
    bool logged(const std::string& prefix) {
        const auto all = messages();
        return std::any_of(all.begin(), all.end(), [&](const std::string& m) { return m.starts_with(prefix); });
    }

    fs::path root = temp.path() / "Models";
    fs::path folder = root / "speaker-diarization";
};

TEST_F(OfflineDiarizerModelPreparationTest, DownloadsInstallsAndWarmsUpOnce) {
    OfflineDiarizerManager diarizer;
    diarizer.prepareModels(temp.path() / "Models" / "." / "x" / "..");
    ASSERT_TRUE(diarizer.models());
    EXPECT_EQ(diarizer.models()->pldaPsi, std::vector<double>(128, 1.0));
    EXPECT_TRUE(fs::exists(folder / "plda-parameters.json"));
    EXPECT_TRUE(logged("Offline diarizer models initialized"));
    EXPECT_TRUE(logged("Segmentation model prewarmed in "));
    EXPECT_TRUE(logged("Embedding stack prewarmed in "));
    EXPECT_EQ(messages().back(), "Offline diarizer models loaded from " + (root / "").string());

    hub.clearRequests();
    const auto before = fs::last_write_time(folder / "plda-parameters.json");
    diarizer.prepareModels(root);
    EXPECT_EQ(messages().back(), "Offline diarizer models already prepared; skipping load");
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(fs::last_write_time(folder / "plda-parameters.json"), before);
}

TEST_F(OfflineDiarizerModelPreparationTest, AManagerWithoutModelsPreparesThemOnItsFirstRun) {
    // The default models root lies below the data folder.
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
    struct Restore {
        const char* previous;
        std::string saved;
        ~Restore() { previous ? setenv("XDG_DATA_HOME", saved.c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
    } restore{previous, saved};
    OfflineDiarizerManager diarizer;
    const std::vector<testing::VoiceTurn> turns{{0, 0, 10}, {1, 10, 20}};
    const auto first = diarizer.process(testing::voiceScript(20, turns));
    EXPECT_FALSE(first.segments.empty());
    const auto models = diarizer.models();
    ASSERT_TRUE(models);
    hub.clearRequests();
    diarizer.process(testing::voiceScript(20, turns));
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(diarizer.models()->segmentationModel, models->segmentationModel) << "the same models serve the next run";
}

TEST_F(OfflineDiarizerModelPreparationTest, ACacheTheHubCannotRepairIsDownloadedAgain) {
    OfflineDiarizerManager diarizer;
    diarizer.prepareModels(root);
    // Same length, so the cache looks complete, but psi no longer decodes.
    const auto psi = folder / "plda-parameters.json";
    platform::writeFileAtomically(psi, std::string(platform::readFile(psi).size(), '#'));

    OfflineDiarizerManager fresh;
    fresh.prepareModels(root);
    ASSERT_TRUE(fresh.models());
    EXPECT_TRUE(logged("Initial offline diarizer model load failed: "));
    EXPECT_TRUE(logged("Attempting fallback download and compilation"));
    EXPECT_TRUE(std::regex_match(messages().back(), std::regex(R"(Fallback download \+ compile completed in \d+\.\d\ds at .*)")))
        << messages().back();
    EXPECT_EQ(platform::readFile(psi), onesPsiDocument());
}

TEST_F(OfflineDiarizerModelPreparationTest, BothAttemptsFailingLeaveNoModels) {
    const std::string repo = Repo(Repo::diarizer).remotePath();
    hub.addFile(repo, "PldaRho.mlmodelc/model.mil", "not a program");
    OfflineDiarizerManager diarizer;
    EXPECT_ANY_THROW(diarizer.prepareModels(root));
    EXPECT_FALSE(diarizer.models());
    EXPECT_TRUE(logged("Initial offline diarizer model load failed: "));
    EXPECT_TRUE(logged("Fallback offline diarizer model load failed: "));
}

TEST_F(OfflineDiarizerModelPreparationTest, OfflineTheOnlyLocalCopyIsKept) {
    OfflineDiarizerManager diarizer;
    diarizer.prepareModels(root);
    fs::remove_all(folder / "FBank.mlmodelc");
    HubClient::setOfflineMode(true);
    OfflineDiarizerManager offline;
    EXPECT_ANY_THROW(offline.prepareModels(root));
    EXPECT_TRUE(logged("Initial offline diarizer model load failed: "));
    EXPECT_FALSE(logged("Attempting fallback download and compilation"));
    EXPECT_TRUE(fs::exists(folder / "Segmentation.mlmodelc" / "model.mil")) << "nothing was purged";
    EXPECT_TRUE(fs::exists(folder / "plda-parameters.json"));
}

TEST_F(OfflineDiarizerModelPreparationTest, ForcedReloadsAndWarmUpFailures) {
    OfflineDiarizerConfig shortWindows;
    shortWindows.segmentation.windowDurationSeconds = 5.0;  // the segmentation model takes 10 s only
    OfflineDiarizerManager diarizer(shortWindows);
    diarizer.prepareModels(root, std::nullopt, true);
    EXPECT_FALSE(logged("Failed to purge diarizer cache during forced reload: "));
    ASSERT_TRUE(diarizer.models());
    EXPECT_TRUE(logged("Segmentation prewarm skipped: "));
    EXPECT_TRUE(logged("Embedding stack prewarmed in "));

    const auto old = diarizer.models()->segmentationModel;
    diarizer.prepareModels(root, std::nullopt, true);
    EXPECT_NE(diarizer.models()->segmentationModel, old) << "forced: downloaded and loaded again";

    OfflineDiarizerConfig broken;
    broken.segmentation.windowDurationSeconds = 1e300;
    OfflineDiarizerManager unbounded(broken);
    unbounded.prepareModels(root);
    EXPECT_TRUE(unbounded.models()) << "an impossible window only fails the warm-ups";
    EXPECT_TRUE(logged("Embedding prewarm skipped: "));
}

}  // namespace
}  // namespace kestrune::diarizer
