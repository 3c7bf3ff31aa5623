#include <gtest/gtest.h>

#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "kestrune/tts/shared/tts_compute_unit_preset.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::ComputeUnits;
using Preset = TtsComputeUnitPreset;

struct CliCase {
    const char* word;
    std::optional<Preset::Value> expected;
};

TEST(TtsComputeUnitPreset, ReadsCommandLineWordsIgnoringCaseOnly) {
    const CliCase cases[] = {
        {"NEURAL-ENGINE", Preset::allAne}, {"ANE", Preset::allAne},        {"all-ane", Preset::allAne},
        {"M5", Preset::aneTailGpu},        {"GPU", Preset::cpuAndGpu},     {"cpuAndGpu", Preset::cpuAndGpu},
        {"cpuOnly", Preset::cpuOnly},      {"CPU", Preset::cpuOnly},       {"aneTailGpu", Preset::aneTailGpu},
        {"default", Preset::defaultPreset}, {"allAne", std::nullopt},      {" gpu", std::nullopt},
        {"gpu ", std::nullopt},            {"", std::nullopt},             {"cpu-and", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto preset = Preset::fromCliValue(c.word);
        ASSERT_EQ(preset.has_value(), c.expected.has_value()) << c.word;
        if (preset) {
            EXPECT_EQ(Preset::Value(*preset), *c.expected) << c.word;
        }
    }
}

TEST(TtsComputeUnitPreset, RawValuesMatchExactly) {
    EXPECT_FALSE(Preset::fromRawValue("all-ane"));
    EXPECT_FALSE(Preset::fromRawValue("ALLANE"));
    for (Preset::Value value : Preset::allCases) {
        const auto back = Preset::fromRawValue(Preset(value).rawValue());
        ASSERT_TRUE(back);
        EXPECT_EQ(Preset::Value(*back), value);
        // Every canonical command-line word reads back as its own preset.
        EXPECT_EQ(Preset::Value(*Preset::fromCliValue(Preset(value).cliValue())), value);
    }
}

TEST(TtsComputeUnitPreset, OnlyUniformPlansHaveOneSetting) {
    EXPECT_EQ(Preset(Preset::defaultPreset).uniformUnits(), std::nullopt);
    EXPECT_EQ(Preset(Preset::aneTailGpu).uniformUnits(), std::nullopt);
    EXPECT_EQ(Preset(Preset::allAne).uniformUnits(), ComputeUnits::cpuAndNeuralEngine);
    EXPECT_EQ(Preset(Preset::cpuAndGpu).uniformUnits(), ComputeUnits::cpuAndGPU);
    EXPECT_EQ(Preset(Preset::cpuOnly).uniformUnits(), ComputeUnits::cpuOnly);
}

TEST(TtsCacheDirectory, CreatesCacheRootUnderHome) {
    platform::TemporaryFolder home;
    tarvenic::hub::testing_support::ScopedEnvironment scoped("HOME", home.path().string());
    const auto root = TtsCacheDirectory::ensure();
    EXPECT_EQ(root, home.path() / ".cache" / "kestrune");
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_EQ(TtsCacheDirectory::ensure(), root);
}

TEST(TtsCacheDirectory, ReportsFolderThatCannotBeMade) {
    platform::TemporaryFolder home;
    std::ofstream(home.path() / ".cache") << "a file, not a folder";
    tarvenic::hub::testing_support::ScopedEnvironment scoped("HOME", home.path().string());
    EXPECT_THROW(TtsCacheDirectory::ensure(), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace kestrune::tts
