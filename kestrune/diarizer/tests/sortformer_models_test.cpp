// The geometry read from model metadata, the compute units chosen by memory and precision, and
// the read-out of the main model's outputs.
#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/diarizer/sortformer/sortformer_feature_loader.hpp"
#include "kestrune/diarizer/sortformer/sortformer_models.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

using platform::ml::ComputeUnits;

std::map<std::string, std::string> metadata() {
    return {{"chunk_len", "+12"},  {"chunk_left_context", "-3"}, {"chunk_right_context", "7"},
            {"fifo_len", "40"},    {"spkcache_len", "188"},      {"other", "x"}};
}

TEST(SortformerModelsEmbeddedConfig, ParsesStrictIntegersAndRejectsAnythingElse) {
    EXPECT_EQ(SortformerModels::EmbeddedConfig::fromMetadata(metadata()), (SortformerModels::EmbeddedConfig{12, -3, 7, 40, 188}));
    for (const char* bad : {" 12", "12a", "", "+", "99999999999999999999"}) {
        auto values = metadata();
        values["fifo_len"] = bad;
        EXPECT_EQ(SortformerModels::EmbeddedConfig::fromMetadata(values), std::nullopt) << '"' << bad << '"';
    }
    auto missing = metadata();
    missing.erase("spkcache_len");
    EXPECT_EQ(SortformerModels::EmbeddedConfig::fromMetadata(missing), std::nullopt);
}

TEST(SortformerModelsComputeUnits, OnlyLargeFp16ModelsOnSmallMachinesRunOnTheCpu) {
    const platform::TemporaryFolder folder;
    auto sourcesWith = [&](const std::string& kilobytes) {
        SystemInfoSources sources;
        sources.memInfo = folder.path() / ("meminfo-" + kilobytes);
        std::ofstream(sources.memInfo) << "MemTotal:       " << kilobytes << " kB\nMemFree: 1 kB\n";
        return sources;
    };
    const auto small = sourcesWith("8283750");  // 7.9 GiB
    const auto eight = sourcesWith("8388608");  // 8 GiB
    auto palettized = SortformerConfig::highContextV2();
    palettized.precision = ModelNames::Sortformer::ModelPrecision::palettized;
    SortformerConfig handMade;
    struct Case {
        const char* name;
        SortformerConfig config;
        SystemInfoSources sources;
        ComputeUnits want;
    };
    const Case cases[] = {
        {"fp16 on 8 GiB", SortformerConfig::highContextV2(), eight, ComputeUnits::all},
        {"palettized on 7.9 GiB", palettized, small, ComputeUnits::all},
        {"fast on 7.9 GiB", SortformerConfig::fastV2_1(), small, ComputeUnits::all},
        {"no variant on 7.9 GiB", handMade, small, ComputeUnits::all},
    };
    for (const auto& c : cases) {
        kestrune::testing::CapturedLog captured;
        EXPECT_EQ(SortformerModels::recommendedComputeUnits(c.config, c.sources), c.want) << c.name;
        EXPECT_TRUE(captured.log().messages().empty()) << c.name;
    }
    kestrune::testing::CapturedLog captured;
    EXPECT_EQ(SortformerModels::recommendedComputeUnits(SortformerConfig::highContextV2(), small), ComputeUnits::cpuOnly);
    EXPECT_EQ(captured.log().messages(),
              std::vector<std::string>{
                  "Loading large fp16 highContextV2 head on a 7.9GB device with .cpuOnly to avoid the multi-minute ANE "
                  "compile hang. Use SortformerConfig.precision = .palettized for an ANE-friendly ~330MB build, or "
                  "pass computeUnits explicitly to override."});
}

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

MultiArray array(MultiArrayDataType type, const std::vector<float>& values) {
    MultiArray a({1, static_cast<std::int64_t>(values.size())}, type);
    for (std::size_t i = 0; i < values.size(); ++i) a.setValue(static_cast<std::int64_t>(i), values[i]);
    return a;
}

TEST(SortformerModelsOutput, ReadsEitherNameAndWidensHalfEmbeddings) {
    using T = MultiArrayDataType;
    const platform::ml::DictionaryFeatureProvider withOut{
        {"speaker_preds_out", array(T::Float32, {0.25f, 0.5f})},
        {"chunk_pre_encoder_lengths_out", array(T::Int32, {})},
        {"chunk_pre_encoder_lengths", array(T::Int32, {13})},
        {"chunk_pre_encoder_embs_out", array(T::Float16, {1.5f, -2.0f})}};
    const auto first = SortformerModels::MainModelOutput::read(withOut);
    EXPECT_EQ(first.predictions, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(first.chunkLength, 13);
    EXPECT_EQ(first.chunkEmbeddings, (std::vector<float>{1.5f, -2.0f}));

    const platform::ml::DictionaryFeatureProvider plain{{"speaker_preds", array(T::Float32, {0.75f})},
                                                        {"chunk_pre_encoder_lengths", array(T::Int32, {6})},
                                                        {"chunk_pre_encoder_embs", array(T::Float32, {3.0f})}};
    const auto second = SortformerModels::MainModelOutput::read(plain);
    EXPECT_EQ(second.predictions, std::vector<float>{0.75f});
    EXPECT_EQ(second.chunkLength, 6);
    EXPECT_EQ(second.chunkEmbeddings, std::vector<float>{3.0f});

    struct Case {
        const char* drop;
        const char* message;
    };
    for (const auto c : {Case{"speaker_preds", "Inference failed: Missing speaker_preds or speaker_preds_out"},
                         Case{"chunk_pre_encoder_lengths",
                              "Inference failed: Missing chunk_pre_encoder_lengths or chunk_pre_encoder_lengths_out"},
                         Case{"chunk_pre_encoder_embs", "Inference failed: Missing chunk_pre_encoder_embs_out"}}) {
        auto features = plain.features();
        features.erase(c.drop);
        try {
            SortformerModels::MainModelOutput::read(platform::ml::DictionaryFeatureProvider(features));
            ADD_FAILURE() << c.drop << " was not missed";
        } catch (const SortformerError& error) {
            EXPECT_EQ(error.errorDescription(), c.message);
        }
    }
    // Predictions of another element type are not found.
    auto halfPreds = plain.features();
    halfPreds["speaker_preds"] = platform::ml::FeatureValue(array(T::Float16, {0.5f}));
    EXPECT_THROW(SortformerModels::MainModelOutput::read(platform::ml::DictionaryFeatureProvider(halfPreds)), SortformerError);
}

using diarizer::testing::SortformerVoiceModelOptions;

// A 512-wide embedding row that the voice model reads as voice v (0 to 3) speaking, or as
// silence for v < 0.
std::vector<float> embeddingRows(const std::vector<int>& voices) {
    std::vector<float> rows(voices.size() * 512, 0.0f);
    for (std::size_t r = 0; r < voices.size(); ++r)
        if (voices[r] >= 0) rows[r * 512 + static_cast<std::size_t>(voices[r])] = 20.0f;
    return rows;
}

// The second chunk of mel frames (112, with left context) the whole-recording loader cuts.
std::vector<float> secondChunkOf(const std::vector<float>& audio) {
    SortformerFeatureLoader loader(SortformerConfig::defaultConfig(), audio);
    loader.next();
    return loader.next()->chunkFeatures;
}

using diarizer::testing::speakerIn;

class SortformerModelsRun : public ::testing::Test {
protected:
    SortformerModels load(const SortformerVoiceModelOptions& options = {}) {
        const auto package = diarizer::testing::writeSortformerVoiceModel(scratch.path(), options, true);
        return SortformerModels::load(SortformerConfig::defaultConfig(), package, ComputeUnits::cpuOnly);
    }
    platform::TemporaryFolder scratch;
    kestrune::testing::CapturedLog captured;
};

TEST_F(SortformerModelsRun, CompilesAPackageAndReadsItsGeometry) {
    SortformerVoiceModelOptions options;
    options.metadata = diarizer::testing::sortformerMetadata(SortformerConfig::defaultConfig());
    const auto models = load(options);
    EXPECT_EQ(models.embeddedConfig(), (SortformerModels::EmbeddedConfig{6, 1, 7, 40, 188}));
    EXPECT_EQ(models.mainModel->configuration().computeUnits, ComputeUnits::cpuOnly);
    const auto messages = captured.log().messages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 3),
              (std::vector<std::string>{"Loading Sortformer models from local paths (combined pipeline mode)",
                                        "Compiling main model...", "Loaded main Sortformer model (computeUnits=0)"}));
    EXPECT_TRUE(messages[3].starts_with("Models loaded in ")) << messages[3];
    EXPECT_EQ(load().embeddedConfig(), std::nullopt);
    EXPECT_ANY_THROW(SortformerModels::load(SortformerConfig::defaultConfig(), scratch.path() / "missing.mlpackage"));
}

TEST_F(SortformerModelsRun, PacksCacheFifoAndChunkRowsAndLeavesNothingBehind) {
    const auto audio = diarizer::testing::sortformerVoiceScript(2, {{2, 0, 2}});
    auto chunk = secondChunkOf(audio);
    ASSERT_EQ(chunk.size(), 112u * 128);
    // Past the array's 112 frames: cut.
    chunk.resize(chunk.size() + 40 * 128, 99.0f);
    const auto config = SortformerConfig::defaultConfig();
    struct Case {
        const char* name;
        SortformerVoiceModelOptions options;
    };
    SortformerVoiceModelOptions plainNames, halfEmbeddings;
    plainNames.outputSuffix = "";
    halfEmbeddings.float16Embeddings = true;
    for (const auto& c : {Case{"_out names", {}}, Case{"plain names", plainNames}, Case{"fp16 embeddings", halfEmbeddings}}) {
        auto options = c.options;
        options.name = std::string("Sortformer") + std::to_string(c.name[0]);
        const auto models = load(options);
        const auto output =
            models.runMainModel(chunk, 112, embeddingRows({1, 1}), 2, embeddingRows({3, -1, 0}), 3, config);
        EXPECT_EQ(output.chunkLength, 14) << c.name;
        ASSERT_EQ(output.predictions.size(), (188u + 40 + 14) * 4) << c.name;
        ASSERT_EQ(output.chunkEmbeddings.size(), 14u * 512) << c.name;
        // Two cache rows, three FIFO rows, then the chunk's 14 frames of voice 2.
        const std::vector<int> want{1, 1, 3, -1, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        for (std::size_t row = 0; row < want.size(); ++row) EXPECT_EQ(speakerIn(output.predictions, row), want[row]) << c.name << " row " << row;
        EXPECT_GT(output.chunkEmbeddings[2], 15.0f) << c.name;
        EXPECT_LT(output.chunkEmbeddings[1], 5.0f) << c.name;
        EXPECT_EQ(output.chunkEmbeddings[100], 0.0f) << c.name;

        // A shorter input leaves zeros behind it, not the last call's rows: the second cache row
        // reads as silence, and the chunk's zeroed end (a log-mel of 0 is loud in every band)
        // as all four voices rather than the last call's voice 2.
        const std::vector<float> shortChunk(chunk.begin(), chunk.begin() + 104 * 128);
        const auto next = models.runMainModel(shortChunk, 104, embeddingRows({1}), 2, {}, 0, config);
        EXPECT_EQ(next.chunkLength, 13) << c.name;
        EXPECT_EQ(speakerIn(next.predictions, 0), 1) << c.name;
        EXPECT_EQ(speakerIn(next.predictions, 1), -1) << c.name;
        EXPECT_EQ(speakerIn(next.predictions, 2), 2) << c.name;
        EXPECT_EQ(speakerIn(next.predictions, 2 + 12), 2) << c.name;
        EXPECT_EQ(speakerIn(next.predictions, 2 + 13), -2) << c.name;
    }
}

// The fake hub on 127.0.0.1 serves the default variant's model as the catalog's Sortformer
// repository.
class SortformerModelsFromHub : public testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        const auto built = temp.path() / "built";
        SortformerVoiceModelOptions options;
        options.name = "Sortformer_v2.1";
        diarizer::testing::writeSortformerVoiceModel(built / "v3" / "fp16", options);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(built))
            if (entry.is_regular_file())
                hub.addFile(Repo(Repo::sortformer).remotePath(), std::filesystem::relative(entry.path(), built).string(),
                            platform::readFile(entry.path()));
    }
};

TEST_F(SortformerModelsFromHub, FetchesTheVariantIntoTheCache) {
    const auto models = SortformerModels::loadFromHub(SortformerConfig::defaultConfig(), temp.path() / "Models",
                                                      ComputeUnits::cpuOnly);
    EXPECT_TRUE(models.mainModel->modelDescription().output("speaker_preds_out"));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "Models" / "sortformer" / "v3" / "fp16" / "Sortformer_v2.1.mlmodelc"));
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Downloading Sortformer models from the model hub from bundle: "
                        "v3/fp16/Sortformer_v2.1.mlmodelc..."),
              messages.end());
}

TEST_F(SortformerModelsFromHub, RefusesAConfigurationWithoutAVariantBeforeDownloading) {
    SortformerConfig handMade;
    try {
        SortformerModels::loadFromHub(handMade, temp.path() / "Models");
        ADD_FAILURE() << "loaded without a variant";
    } catch (const SortformerError& error) {
        EXPECT_EQ(error.errorDescription(), "Failed to load Sortformer model: Unsupported Sortformer configuration");
    }
    EXPECT_TRUE(hub.requests().empty());
}

}  // namespace
}  // namespace kestrune
