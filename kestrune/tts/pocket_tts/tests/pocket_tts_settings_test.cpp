#include <gtest/gtest.h>

#include <unordered_set>

#include "kestrune/tts/pocket_tts/pocket_tts_compute_units.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_language.hpp"

namespace kestrune::tts {
namespace {

using Units = platform::ml::ComputeUnits;

TEST(PocketTtsLanguage, RawValuesFoldersAndDepth) {
    EXPECT_EQ(pocketTtsLanguage("french"), std::nullopt);
    EXPECT_EQ(pocketTtsLanguage("English"), std::nullopt);
    EXPECT_EQ(pocketTtsLanguage("french_24l"), PocketTtsLanguage::french24L);
    EXPECT_EQ(transformerLayers(PocketTtsLanguage::spanish24L), 24);
    EXPECT_EQ(repoSubdirectory(PocketTtsLanguage::spanish24L), "v2.1/spanish_24l");
    EXPECT_EQ(transformerLayers(PocketTtsLanguage::english), 6);
    EXPECT_EQ(repoSubdirectory(PocketTtsLanguage::english), "v2.1/english");
    for (auto language : allPocketTtsLanguages) EXPECT_EQ(pocketTtsLanguage(rawValue(language)), language);
}

TEST(PocketTtsModelPlacement, ExactRawValues) {
    EXPECT_EQ(pocketTtsModelPlacement("ane_state"), std::nullopt);
    EXPECT_EQ(pocketTtsModelPlacement("ane-state"), PocketTtsModelPlacement::aneState);
    EXPECT_EQ(pocketTtsModelPlacement("GPU"), std::nullopt);
    EXPECT_EQ(caseName(PocketTtsPrecision::int8), "int8");
}

TEST(PocketTtsComputeUnits, ResolvedPerPlacement) {
    using R = PocketTtsComputeUnits::Resolved;
    auto defaults = PocketTtsComputeUnits::defaults();
    EXPECT_EQ(defaults.resolved(PocketTtsModelPlacement::ane), (R{Units::all, Units::cpuAndNeuralEngine, Units::all, Units::cpuOnly}));
    EXPECT_EQ(defaults.resolved(PocketTtsModelPlacement::gpu), (R{Units::all, Units::all, Units::all, Units::cpuOnly}));
    EXPECT_EQ(defaults.resolved(PocketTtsModelPlacement::aneState).flowLM, Units::all);
    EXPECT_EQ(PocketTtsComputeUnits::avoidNeuralEngine().resolved(PocketTtsModelPlacement::ane),
              (R{Units::cpuAndGPU, Units::cpuAndGPU, Units::cpuAndGPU, Units::cpuOnly}));
    EXPECT_EQ(defaults.mimiEncoderUnits(), Units::cpuAndGPU);
}

TEST(PocketTtsComputeUnits, EqualityHashingAndLabels) {
    auto cpu = PocketTtsComputeUnits::uniform(Units::cpuOnly);
    PocketTtsComputeUnits built{Units::cpuOnly, Units::cpuOnly, Units::cpuOnly, Units::cpuOnly, Units::cpuOnly};
    PocketTtsComputeUnits noEncoder{Units::cpuOnly, Units::cpuOnly, Units::cpuOnly, Units::cpuOnly, std::nullopt};
    EXPECT_EQ(cpu, built);
    EXPECT_NE(cpu, noEncoder);
    std::unordered_set<PocketTtsComputeUnits> set = {cpu, built, noEncoder, PocketTtsComputeUnits::defaults()};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(pocketTtsLabel(Units::cpuAndNeuralEngine), "cpuAndNeuralEngine");
    EXPECT_EQ(pocketTtsLabel(static_cast<Units>(7)), "unknown(7)");
}

}  // namespace
}  // namespace kestrune::tts
