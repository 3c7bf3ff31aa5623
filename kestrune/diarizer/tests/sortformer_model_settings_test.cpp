// The geometry read from model metadata, the compute units chosen by memory and precision, and
// the read-out of the main model's outputs.
#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/diarizer/sortformer/sortformer_model_settings.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

using platform::ml::ComputeUnits;

std::map<std::string, std::string> metadata() {
    return {{"chunk_len", "+12"},  {"chunk_left_context", "-3"}, {"chunk_right_context", "7"},
            {"fifo_len", "40"},    {"spkcache_len", "188"},      {"other", "x"}};
}

TEST(SortformerEmbeddedConfig, ParsesStrictIntegersAndRejectsAnythingElse) {
    EXPECT_EQ(SortformerEmbeddedConfig::fromMetadata(metadata()), (SortformerEmbeddedConfig{12, -3, 7, 40, 188}));
    for (const char* bad : {" 12", "12a", "", "+", "99999999999999999999"}) {
        auto values = metadata();
        values["fifo_len"] = bad;
        EXPECT_EQ(SortformerEmbeddedConfig::fromMetadata(values), std::nullopt) << '"' << bad << '"';
    }
    auto missing = metadata();
    missing.erase("spkcache_len");
    EXPECT_EQ(SortformerEmbeddedConfig::fromMetadata(missing), std::nullopt);
}

TEST(SortformerComputeUnits, OnlyLargeFp16ModelsOnSmallMachinesRunOnTheCpu) {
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
        testing::CapturedLog captured;
        EXPECT_EQ(recommendedSortformerComputeUnits(c.config, c.sources), c.want) << c.name;
        EXPECT_TRUE(captured.log().messages().empty()) << c.name;
    }
    testing::CapturedLog captured;
    EXPECT_EQ(recommendedSortformerComputeUnits(SortformerConfig::highContextV2(), small), ComputeUnits::cpuOnly);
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

TEST(SortformerMainModelOutput, ReadsEitherNameAndWidensHalfEmbeddings) {
    using T = MultiArrayDataType;
    const platform::ml::DictionaryFeatureProvider withOut{
        {"speaker_preds_out", array(T::Float32, {0.25f, 0.5f})},
        {"chunk_pre_encoder_lengths_out", array(T::Int32, {})},
        {"chunk_pre_encoder_lengths", array(T::Int32, {13})},
        {"chunk_pre_encoder_embs_out", array(T::Float16, {1.5f, -2.0f})}};
    const auto first = SortformerMainModelOutput::read(withOut);
    EXPECT_EQ(first.predictions, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(first.chunkLength, 13);
    EXPECT_EQ(first.chunkEmbeddings, (std::vector<float>{1.5f, -2.0f}));

    const platform::ml::DictionaryFeatureProvider plain{{"speaker_preds", array(T::Float32, {0.75f})},
                                                        {"chunk_pre_encoder_lengths", array(T::Int32, {6})},
                                                        {"chunk_pre_encoder_embs", array(T::Float32, {3.0f})}};
    const auto second = SortformerMainModelOutput::read(plain);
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
            SortformerMainModelOutput::read(platform::ml::DictionaryFeatureProvider(features));
            ADD_FAILURE() << c.drop << " was not missed";
        } catch (const SortformerError& error) {
            EXPECT_EQ(error.errorDescription(), c.message);
        }
    }
    // Predictions of another element type are not found.
    auto halfPreds = plain.features();
    halfPreds["speaker_preds"] = platform::ml::FeatureValue(array(T::Float16, {0.5f}));
    EXPECT_THROW(SortformerMainModelOutput::read(platform::ml::DictionaryFeatureProvider(halfPreds)), SortformerError);
}

}  // namespace
}  // namespace kestrune
