#include "kestrune/speaker/camp_plus_embedder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;

// Preprocessor: features = waveform / 32768. Embedding: mean(features) x (1, 2, ..., 192), so
// silence embeds as zeros and any other signal along one fixed direction.
void writeCampPlusModels(const fs::path& folder, bool embeddingAsPackage = false) {
    ModelBuilder preprocessor("CamPlusPreprocessor");
    auto& p = preprocessor.function("main");
    p.input("waveform", {"fp32", {1, -1}}, {{1, 1}, {1, -1}});
    p.op("mul", {{"x", var("waveform")}, {"y", f32(1.0 / 32768.0)}}, {"fp32", {1, -1}}, "features");
    p.output("features");
    preprocessor.write(folder);

    ModelBuilder embedding("CamPlusPlus");
    auto& e = embedding.function("main");
    e.input("feats", {"fp32", {1, -1}}, {{1, 1}, {1, -1}});
    e.op("reduce_mean", {{"x", var("feats")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1}},
         "level");
    std::vector<double> direction(192);
    std::iota(direction.begin(), direction.end(), 1.0);
    e.weight("direction", {"fp32", {1, 192}}, direction);
    e.op("mul", {{"x", var("level")}, {"y", var("direction")}}, {"fp32", {1, 192}}, "embedding");
    e.output("embedding");
    if (embeddingAsPackage)
        embedding.writePackage(folder);
    else
        embedding.write(folder);
}

class CampPlusEmbedderTest : public testing::HubFixture {
protected:
    tarvenic::hub::testing_support::ScopedEnvironment dataHome{"XDG_DATA_HOME", (temp.path() / "data").string()};
};

TEST_F(CampPlusEmbedderTest, EmbeddingsHaveUnitLengthAndSilenceStaysZero) {
    writeCampPlusModels(temp.path() / "models", true);
    CampPlusEmbedder embedder(CampPlusModels::load(temp.path() / "models"));
    const std::vector<float> voiced = embedder.embed(std::vector<float>(1600, 0.25f));
    ASSERT_EQ(voiced.size(), CampPlusEmbedder::embeddingDim);
    double length = 0;
    for (float v : voiced) length += double(v) * v;
    EXPECT_NEAR(std::sqrt(length), 1.0, 1e-6);
    EXPECT_NEAR(CampPlusEmbedder::cosine(voiced, voiced), 1.0f, 1e-6);
    EXPECT_EQ(embedder.embed(std::vector<float>(1600, 0.0f)), std::vector<float>(192, 0.0f));
}

TEST(CampPlusEmbedder, CosineSumsOverTheSharedPositions) {
    const std::vector<float> a(192, 0.5f), b(100, 2.0f);
    EXPECT_FLOAT_EQ(CampPlusEmbedder::cosine(a, b), 100.0f);
    EXPECT_FLOAT_EQ(CampPlusEmbedder::cosine(b, a), 100.0f);
    EXPECT_EQ(CampPlusEmbedder::cosine({}, a), 0.0f);
}

TEST_F(CampPlusEmbedderTest, AMissingModelIsNamed) {
    fs::create_directories(temp.path() / "empty");
    try {
        CampPlusModels::load(temp.path() / "empty");
        FAIL();
    } catch (const ASRError& error) {
        EXPECT_STREQ(error.what(), "ASR processing failed: CAM++ model not found: CamPlusPreprocessor");
    }
}

TEST_F(CampPlusEmbedderTest, LoadDownloadsThePairOnce) {
    const fs::path built = temp.path() / "built";
    writeCampPlusModels(built);
    for (const auto& entry : fs::recursive_directory_iterator(built)) {
        if (entry.is_regular_file())
            hub.addFile("Ambrevo/campplus-coreml", fs::relative(entry.path(), built).string(),
                        platform::readFile(entry.path()));
    }
    const auto embedder = CampPlusEmbedder::load();
    const fs::path folder = temp.path() / "data" / "Kestrune" / "Models" / "campplus";
    EXPECT_TRUE(CampPlusModels::modelsExist(folder));
    EXPECT_EQ(embedder->embed(std::vector<float>(800, -0.5f)).size(), 192u);
    auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Downloading CAM++ models from the model hub..."),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Loaded CAM++ speaker-embedding models"), messages.end());

    hub.clearRequests();
    CampPlusEmbedder::load();
    EXPECT_TRUE(requestsFor("/resolve/").empty());
    messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "CAM++ models already present at: " + folder.string()),
              messages.end());
}

}  // namespace
}  // namespace kestrune
