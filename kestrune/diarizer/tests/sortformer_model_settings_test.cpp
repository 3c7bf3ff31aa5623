// The geometry read from model metadata and the compute units chosen by memory and precision.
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

}  // namespace
}  // namespace kestrune
