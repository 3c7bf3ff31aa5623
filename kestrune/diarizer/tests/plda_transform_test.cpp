// The PLDA transform on a real compiled model: a fixed linear map from 256 to 128 values.
#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

#include "kestrune/diarizer/offline/extraction/plda_transform.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::diarizer {
namespace {

using namespace test_support::ml;

constexpr int inputs = 256;
constexpr int outputs = 128;

double weight(int row, int column) { return std::sin(0.37 * row + 0.011 * column * column) / 16; }

std::vector<float> embedding(int index) {
    std::vector<float> values(inputs);
    for (int i = 0; i < inputs; ++i) values[i] = static_cast<float>(std::cos(0.5 * index + 0.03 * i) + 0.01 * index);
    return values;
}

// What the model should answer, computed in double and rounded to float like the model's output.
std::vector<double> expectedRho(const std::vector<float>& x) {
    std::vector<double> rho(outputs);
    for (int r = 0; r < outputs; ++r) {
        double sum = 0;
        for (int c = 0; c < inputs; ++c) sum += static_cast<double>(static_cast<float>(weight(r, c))) * x[c];
        rho[r] = sum;
    }
    return rho;
}

class PLDATransformTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::ml::Model> linearModel(const std::string& outputName) {
        ModelBuilder builder("PldaRho" + outputName);
        auto& main = builder.function("main");
        main.input("embeddings", {"fp32", {-1, inputs}}, {{1, 32}, {inputs, inputs}});
        std::vector<double> w;
        for (int r = 0; r < outputs; ++r) {
            for (int c = 0; c < inputs; ++c) w.push_back(weight(r, c));
        }
        main.weight("w", {"fp32", {outputs, inputs}}, w);
        main.op("linear", {{"x", var("embeddings")}, {"weight", var("w")}}, {"fp32", {-1, outputs}}, outputName);
        main.output(outputName);
        return platform::ml::Model::load(builder.write(scratch.path()));
    }

    platform::TemporaryFolder scratch{"kestrune-plda-"};
};

TEST_F(PLDATransformTest, ThirtyThreeEmbeddingsTakeAWarmUpAndTwoBatches) {
    const auto model = linearModel("rho");
    const PLDATransform plda(model, {1.0, 2.0});
    std::vector<std::vector<float>> embeddings;
    for (int i = 0; i < 33; ++i) embeddings.push_back(embedding(i));

    const auto rows = plda.transform(embeddings);
    EXPECT_EQ(model->predictionCount(), 3);
    ASSERT_EQ(rows.size(), 33u);
    for (int i = 0; i < 33; ++i) {
        const auto expected = expectedRho(embeddings[i]);
        ASSERT_EQ(rows[i].size(), static_cast<std::size_t>(outputs));
        for (int r = 0; r < outputs; ++r) ASSERT_NEAR(rows[i][r], expected[r], 1e-4) << "row " << i << " value " << r;
    }
    EXPECT_EQ(plda.psi(), (std::vector<double>{1.0, 2.0}));

    const auto single = plda.transform(embeddings[32]);
    EXPECT_EQ(single, rows[32]);
    EXPECT_EQ(model->predictionCount(), 5) << "a single embedding is one warm-up and one batch";
}

TEST_F(PLDATransformTest, NothingToDoAndWrongLengthsRunNoPrediction) {
    const auto model = linearModel("rho");
    const PLDATransform plda(model, {});
    EXPECT_TRUE(plda.transform(std::vector<std::vector<float>>{}).empty());

    auto shortOne = embedding(2);
    shortOne.pop_back();
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { plda.transform({embedding(0), embedding(1), shortOne}); },
         "Invalid configuration: Expected 256-dim embeddings, got 255"},
        {[&] { plda.transform(shortOne); }, "Invalid configuration: Expected 256-dim embedding, got 255"},
    };
    for (const auto& [run, message] : cases) {
        try {
            run();
            ADD_FAILURE() << message;
        } catch (const OfflineDiarizationError& error) {
            EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::invalidConfiguration);
            EXPECT_STREQ(error.what(), message);
        }
    }
    EXPECT_EQ(model->predictionCount(), 0);
}

TEST_F(PLDATransformTest, AModelWithoutRhoFailsTheBatch) {
    const PLDATransform plda(linearModel("features"), {});
    try {
        plda.transform(embedding(0));
        FAIL();
    } catch (const OfflineDiarizationError& error) {
        EXPECT_STREQ(error.what(), "Processing failed: PldaRho model did not produce rho output");
    }
}

TEST_F(PLDATransformTest, AStopRequestEndsBeforeTheNextBatch) {
    const auto model = linearModel("rho");
    const PLDATransform plda(model, {});
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(plda.transform({embedding(0)}, source.get_token()), CancellationError);
    EXPECT_EQ(model->predictionCount(), 1) << "only the warm-up ran";
}

TEST(PLDATransformScore, CosineOfFullLengthVectorsOnly) {
    const PLDATransform plda(nullptr, {});
    std::vector<double> a(128), negated(128), zeros(128);
    for (int i = 0; i < 128; ++i) {
        a[i] = std::sin(i + 1.0);
        negated[i] = -a[i];
    }
    EXPECT_NEAR(plda.score(a, a), 1, 1e-12);
    EXPECT_NEAR(plda.score(a, negated), -1, 1e-12);
    EXPECT_EQ(plda.score(a, zeros), 0);
    const std::vector<double> short1(a.begin(), a.end() - 1);
    EXPECT_EQ(plda.score(short1, short1), 0);
    EXPECT_EQ(plda.score(a, short1), 0);
}

}  // namespace
}  // namespace kestrune::diarizer
