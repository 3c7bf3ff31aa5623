// Language-specific model sets over a test traits type, through a fake model hub on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/asr/parakeet/parakeet_language_models.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "platform/base/file_io.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;

struct PlainConfig {
    static constexpr std::int64_t blankId = 3;
    static constexpr Repo::Case repo = Repo::parakeetJa;
    static constexpr const char* displayName = "Test Parakeet";
    static constexpr const char* logCategory = "TestParakeet";
    static constexpr const char* preprocessorFile = "Preprocessor.mlmodelc";
    static constexpr const char* encoderFile = "Encoder.mlmodelc";
    static constexpr const char* decoderFile = "Decoderv2.mlmodelc";
    static constexpr const char* vocabularyFile = "vocab.json";
    static inline const std::optional<std::string> jointFile = std::nullopt;
    static constexpr bool hasEncoderVariants = false;
    static inline const std::optional<std::string> fp32EncoderFile = std::nullopt;
};

struct VariantConfig : PlainConfig {
    static inline const std::optional<std::string> jointFile = "Jointerv2.mlmodelc";
    static constexpr bool hasEncoderVariants = true;
    static inline const std::optional<std::string> fp32EncoderFile = "EncoderFp32.mlmodelc";
};

class ParakeetLanguageModelsTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        pageSize(16);
        const auto built = testing::buildTinyModel(temp.path() / "built");
        const auto repoId = Repo(Repo::parakeetJa).remotePath();
        for (const char* name :
             {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "EncoderFp32.mlmodelc", "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"})
            testing::publishModel(hub, repoId, name, built);
        hub.addFile(repoId, "vocab.json", R"({"5": "a", "x": "b", "7": "c"})");
    }
    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    fs::path root = temp.path() / "Models";
    fs::path folder = root / "parakeet-ja";
};

TEST_F(ParakeetLanguageModelsTest, PlainSetLoadsWithoutJoint) {
    const auto models = ParakeetLanguageModels<PlainConfig>::downloadAndLoad(folder, true);
    EXPECT_TRUE(models.preprocessor && models.encoder && models.decoder);
    EXPECT_FALSE(models.joint);
    EXPECT_EQ(models.configuration.computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    EXPECT_TRUE(models.configuration.allowLowPrecisionAccumulationOnGPU);
    EXPECT_EQ(models.vocabulary, (std::map<std::int64_t, std::string>{{5, "a"}, {7, "c"}}));
    EXPECT_EQ(models.blankId, 3);
    EXPECT_TRUE(logged("Loaded preprocessor, encoder (default), decoder"));

    platform::writeFileAtomically(folder / "vocab.json", "5");
    try {
        ParakeetLanguageModels<PlainConfig>::load(folder, true);
        FAIL() << "accepted a number as vocabulary";
    } catch (const AsrModelsError& error) {
        EXPECT_STREQ(error.what(),
                     "Failed to load ASR models: Failed to parse vocab.json - expected array or dictionary format");
    }
}

TEST_F(ParakeetLanguageModelsTest, VariantSetChoosesItsEncoderAndChecksPresence) {
    const auto models = ParakeetLanguageModels<VariantConfig>::downloadAndLoad(folder, false);
    EXPECT_TRUE(models.joint);
    EXPECT_TRUE(logged("Loaded preprocessor, encoder (fp32), decoder, and joint"));
    EXPECT_TRUE(fs::exists(folder / "EncoderFp32.mlmodelc"));

    fs::remove_all(folder / "Encoder.mlmodelc");
    EXPECT_TRUE(ParakeetLanguageModels<VariantConfig>::modelsExist(folder));
    fs::remove(folder / "vocab.json");
    EXPECT_FALSE(ParakeetLanguageModels<VariantConfig>::modelsExist(folder));
}

TEST_F(ParakeetLanguageModelsTest, ForcedDownloadKeepsAForeignFolder) {
    const auto foreign = root / "notes";
    fs::create_directories(foreign);
    platform::writeFileAtomically(foreign / "keep.txt", "mine");
    EXPECT_EQ(ParakeetLanguageModels<PlainConfig>::download(foreign, true, false, true), foreign);
    EXPECT_EQ(platform::readFile(foreign / "keep.txt"), "mine");
    EXPECT_TRUE(ParakeetLanguageModels<PlainConfig>::modelsExist(folder));
    hub.clearRequests();
    ParakeetLanguageModels<PlainConfig>::download(folder, true, false, false);
    EXPECT_TRUE(hub.requests().empty());
}

}  // namespace
}  // namespace kestrune::asr
