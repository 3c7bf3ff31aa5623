#include "kestrune/tts/supertonic3/assets/supertonic3_resource_downloader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;

class Supertonic3ResourceDownloaderTest : public testing::HubFixture {
protected:
    const std::string repoId = Repo(Repo::supertonic3).remotePath();
    fs::path root() const { return temp.path() / "cache"; }
    fs::path repository() const { return root() / "supertonic-3"; }

    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // A model name becomes a folder holding one file, a side file a file.
    static void lay(const fs::path& folder, const std::string& name) {
        if (name.ends_with(".mlmodelc")) {
            write(folder / name / "model.mil", "program");
        } else {
            write(folder / name, "{}");
        }
    }
    void serve(const std::string& name) {
        if (name.ends_with(".mlmodelc")) {
            hub.addFile(repoId, name + "/model.mil", "program");
        } else {
            hub.addFile(repoId, name, "{}");
        }
    }
    std::string failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const Supertonic3Error& error) {
            EXPECT_EQ(error.kind(), Supertonic3Error::Kind::downloadFailed);
            return error.errorDescription();
        }
        return "no error";
    }
    bool requested(const std::string& part) const { return !requestsFor(part).empty(); }

    static std::string style() {
        const auto rows = [](int tokens, int dim, float value) {
            return std::vector<std::vector<std::vector<float>>>{
                std::vector<std::vector<float>>(size_t(tokens), std::vector<float>(size_t(dim), value))};
        };
        Supertonic3VoiceStyleData data;
        data.styleTtl = {rows(50, 256, 0.5f), {1, 50, 256}, "float32"};
        data.styleDp = {rows(8, 16, -0.25f), {1, 8, 16}, "float32"};
        return data.encode();
    }
};

TEST_F(Supertonic3ResourceDownloaderTest, CompleteRepositoryIsUsedWithoutTheNetwork) {
    for (const auto& name : ModelNames::Supertonic3::requiredFiles(std::string("ane-int4"))) lay(repository(), name);
    ASSERT_TRUE(fs::exists(repository() / "VectorEstimatorVariants/VectorEstimator_L512_int4.mlmodelc"));
    EXPECT_EQ(Supertonic3ResourceDownloader::ensureModels(root(), "ane-int4"), repository());
    EXPECT_TRUE(hub.requests().empty());
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Supertonic-3 assets found in cache at " + repository().string()),
              messages.end());
}

// Everything but the base vector estimator is on disk: only the variants that need it download.
TEST_F(Supertonic3ResourceDownloaderTest, DownloadsOnlyWhenTheVariantNeedsAMissingFile) {
    const struct {
        std::optional<std::string> variant;
        bool downloads;
    } cases[] = {{"dyn-int8", false}, {std::nullopt, true}, {"gpu-int8", true}};
    for (const auto& name : ModelNames::Supertonic3::requiredFiles(std::nullopt)) serve(name);
    for (const auto& c : cases) {
        fs::remove_all(root());
        hub.clearRequests();
        for (const auto& name : ModelNames::Supertonic3::requiredFiles(std::string("dyn-int8"))) lay(repository(), name);
        EXPECT_EQ(Supertonic3ResourceDownloader::ensureModels(root(), c.variant), repository());
        EXPECT_EQ(!hub.requests().empty(), c.downloads) << c.variant.value_or("none");
        EXPECT_EQ(fs::exists(repository() / "VectorEstimator.mlmodelc/model.mil"), c.downloads)
            << c.variant.value_or("none");
    }
}

TEST_F(Supertonic3ResourceDownloaderTest, HubFailureBecomesDownloadFailed) {
    hub.updateFaults([](auto& faults) { faults.listingStatus = 404; });
    const std::string description = failure([&] { Supertonic3ResourceDownloader::ensureModels(root(), "dyn-int4"); });
    EXPECT_TRUE(description.starts_with("Supertonic3 download failed: ")) << description;
    EXPECT_GT(description.size(), std::string("Supertonic3 download failed: ").size());
}

TEST_F(Supertonic3ResourceDownloaderTest, FetchesTheRequestedVoiceAlone) {
    hub.addFile(repoId, "voice_styles/F3.json", style());
    hub.addFile(repoId, "voice_styles/M1.json", style());
    const fs::path file = Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::f3, root());
    EXPECT_EQ(file, repository() / "voice_styles" / "F3.json");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(repository() / "voice_styles" / "M1.json"));
    EXPECT_TRUE(requested("F3.json"));
    EXPECT_FALSE(requested("M1.json"));

    hub.clearRequests();
    const auto loaded = Supertonic3ResourceDownloader::loadVoiceStyle(Supertonic3Voice::f3, root());
    EXPECT_EQ(loaded.ttlValues.size(), 50u * 256u);
    EXPECT_EQ(loaded.dpValues.front(), -0.25f);
    EXPECT_TRUE(hub.requests().empty()) << "a cached voice is read without the network";
}

TEST_F(Supertonic3ResourceDownloaderTest, VoiceFailuresNameTheVoice) {
    hub.addFile(repoId, "voice_styles/M1.json", style());
    EXPECT_EQ(failure([&] { Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::f3, root()); }),
              "Supertonic3 download failed: voice F3 missing after download");

    hub.addFile(repoId, "voice_styles/F3.json", style());
    hub.updateFaults([](auto& faults) { faults.fileStatus = 404; });
    const std::string description =
        failure([&] { Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::f3, root()); });
    EXPECT_TRUE(description.starts_with("Supertonic3 download failed: voice F3: ")) << description;
}

TEST_F(Supertonic3ResourceDownloaderTest, TruncatedCachedVoiceFailsToLoadWithoutADownload) {
    write(repository() / "voice_styles" / "M2.json", style().substr(0, 40));
    try {
        Supertonic3ResourceDownloader::loadVoiceStyle(Supertonic3Voice::m2, root());
        ADD_FAILURE() << "a truncated voice loaded";
    } catch (const Supertonic3Error& error) {
        EXPECT_EQ(error.kind(), Supertonic3Error::Kind::voiceStyleLoadFailed);
    }
    EXPECT_TRUE(hub.requests().empty());
}

}  // namespace
}  // namespace kestrune::tts
