// Loading the online diarizer's two models from local folders and from a filled cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "kestrune/diarizer/core/diarizer_models.hpp"
#include "kestrune/diarizer/tests/voice_online_embedding_model.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/retry_policy.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/base/file_io.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::diarizer {
namespace {

using platform::ml::ComputeUnits;

class OnlineDiarizerModels : public ::testing::Test {
protected:
    // The two models under their catalog names in `folder`.
    static void writeModels(const std::filesystem::path& folder) {
        testing::voiceOnlineSegmentationModel(folder, "pyannote_segmentation");
        testing::voiceOnlineEmbeddingModel(folder, "wespeaker_v2");
    }

    kestrune::testing::CapturedLog captured;
    platform::TemporaryFolder scratch;
};

TEST_F(OnlineDiarizerModels, DefaultConfigurationFollowsTheCIVariable) {
    const char* previous = std::getenv("CI");
    const std::string saved = previous ? previous : "";
    setenv("CI", "", 1);
    EXPECT_EQ(DiarizerModels::defaultConfiguration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    unsetenv("CI");
    EXPECT_EQ(DiarizerModels::defaultConfiguration().computeUnits, ComputeUnits::all);
    EXPECT_TRUE(DiarizerModels::defaultConfiguration().allowLowPrecisionAccumulationOnGPU);
    if (previous) setenv("CI", saved.c_str(), 1);
    EXPECT_EQ(DiarizerModels::defaultModelsDirectory().filename(), "speaker-diarization");
}

TEST_F(OnlineDiarizerModels, LoadsLocalFolders) {
    writeModels(scratch.path());
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = ComputeUnits::cpuOnly;
    const auto models = DiarizerModels::load(scratch.path() / "pyannote_segmentation.mlmodelc",
                                             scratch.path() / "wespeaker_v2.mlmodelc", configuration);
    EXPECT_TRUE(models.segmentationModel->modelDescription().output("segments"));
    EXPECT_TRUE(models.embeddingModel->modelDescription().output("embedding"));
    EXPECT_EQ(models.segmentationModel->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_GE(models.compilationDuration, 0.0);
    EXPECT_EQ(captured.log().messages().front(), "Loading predownloaded models");
    EXPECT_ANY_THROW(DiarizerModels::load(scratch.path() / "missing.mlmodelc", scratch.path() / "wespeaker_v2.mlmodelc"));
}

// The fake hub on 127.0.0.1 serves the two models as the catalog's diarizer repository.
class OnlineDiarizerModelsFromHub : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        const std::string repo = Repo(Repo::diarizer).remotePath();
        const auto built = temp.path() / "built";
        testing::voiceOnlineSegmentationModel(built, "pyannote_segmentation");
        testing::voiceOnlineEmbeddingModel(built, "wespeaker_v2");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(built))
            if (entry.is_regular_file())
                hub.addFile(repo, std::filesystem::relative(entry.path(), built).string(),
                            platform::readFile(entry.path()));
    }
    bool logged(const std::string& prefix) {
        const auto all = captured.log().messages();
        return std::any_of(all.begin(), all.end(), [&](const std::string& m) { return m.starts_with(prefix); });
    }
    std::filesystem::path folder = temp.path() / "Models" / "speaker-diarization";
};

TEST_F(OnlineDiarizerModelsFromHub, DownloadsIntoTheRepositoryFolder) {
    EXPECT_EQ(Repo(Repo::diarizer).remotePath(), "Ambrevo/speaker-diarization-coreml");
    const auto models = DiarizerModels::download(folder);
    EXPECT_TRUE(models.segmentationModel->modelDescription().output("segments"));
    EXPECT_TRUE(models.embeddingModel->modelDescription().output("embedding"));
    EXPECT_TRUE(std::filesystem::exists(folder / "pyannote_segmentation.mlmodelc"));
    EXPECT_EQ(captured.log().messages().front(), "Checking for diarizer models...");
}

TEST_F(OnlineDiarizerModelsFromHub, RepairsADamagedCacheOnce) {
    DiarizerModels::download(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "wespeaker_v2.mlmodelc"))
        if (entry.is_regular_file() && entry.path().extension() == ".mil") platform::writeFileAtomically(entry.path(), "damaged");
    const auto models = DiarizerModels::download(folder);
    EXPECT_TRUE(models.embeddingModel->modelDescription().output("embedding"));
    EXPECT_TRUE(logged("First load failed: "));
    EXPECT_TRUE(logged("Deleting cache and re-downloading"));
}

TEST_F(OnlineDiarizerModelsFromHub, CancellationKeepsTheCache) {
    DiarizerModels::download(folder);
    // A file gone from the cache makes the load fetch it again, which the caller has cancelled.
    std::filesystem::remove_all(folder / "wespeaker_v2.mlmodelc");
    std::stop_source stop;
    stop.request_stop();
    try {
        DiarizerModels::download(folder, std::nullopt, {}, stop.get_token());
        ADD_FAILURE() << "a cancelled load succeeded";
    } catch (const std::exception& error) {
        EXPECT_TRUE(RetryPolicy::isCancellation(error)) << error.what();
    }
    EXPECT_TRUE(logged("Load cancelled; preserving model cache. "));
    EXPECT_FALSE(logged("Deleting cache"));
    EXPECT_TRUE(std::filesystem::exists(folder / "pyannote_segmentation.mlmodelc"));
}

}  // namespace
}  // namespace kestrune::diarizer
