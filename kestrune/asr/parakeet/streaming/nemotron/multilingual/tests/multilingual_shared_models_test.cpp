#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class SharedModels : public ::testing::Test {
protected:
    kestrune::testing::CapturedLog log;
    test_support::ml::TempDir folder;
};

TEST_F(SharedModels, AcceptsAFusedModelAlone) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}});
    const auto shared = Manager::preloadShared(folder.path());
    EXPECT_TRUE(shared.decoderJoint);
    EXPECT_TRUE(logged(log, "Lean B1 ship: bare decoder/joint omitted; using fused decode path only."));
    EXPECT_TRUE(logged(log, "Loaded shared decoder_joint.mlmodelc"));
    EXPECT_TRUE(logged(log, "Shared models preload complete \u2014 ready for N consumers"));
    EXPECT_EQ(shared.mlConfiguration.computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);

    test_support::ml::TempDir withJoint;
    testing::band::writeModels(withJoint.path(), {.steps = {Step::fused}, .joint = true});
    kestrune::testing::CapturedLog quiet;
    EXPECT_TRUE(Manager::preloadShared(withJoint.path()).joint);
    EXPECT_FALSE(logged(quiet, "Lean B1 ship: bare decoder/joint omitted; using fused decode path only."));
}

TEST_F(SharedModels, KeepsTheFirstFusedModel) {
    testing::band::writeModels(folder.path(), {.steps = {Step::argmax, Step::fused}});
    const auto shared = Manager::preloadShared(folder.path());
    EXPECT_TRUE(shared.decoderJointArgmax);
    EXPECT_FALSE(shared.decoderJoint);

    test_support::ml::TempDir packaged;
    testing::band::writeModels(packaged.path(), {.steps = {Step::fused}});
    testing::band::writeFusedStep(packaged.path(), Step::noEncProj, {.packages = true});
    const auto compiled = Manager::preloadShared(packaged.path());
    EXPECT_TRUE(compiled.decoderJointNoEncProj);
    EXPECT_FALSE(compiled.decoderJoint);
    EXPECT_TRUE(logged(log, "Compiled + loaded shared decoder_joint_noencproj.mlpackage"));
    EXPECT_FALSE(fs::exists(packaged.path() / "decoder_joint_noencproj.mlmodelc"));
}

struct RefusalCase {
    const char* name;
    Options options;
    std::string message;  // after "ASR processing failed: ", with <path> for the folder
};

class RefusedFolders : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedFolders, NameWhatIsMissing) {
    test_support::ml::TempDir folder;
    testing::band::writeModels(folder.path(), GetParam().options);
    std::string expected = "ASR processing failed: " + GetParam().message;
    if (const auto at = expected.find("<path>"); at != std::string::npos)
        expected.replace(at, 6, folder.path().string());
    EXPECT_EQ(kestrune::testing::errorOf([&] { Manager::preloadShared(folder.path()); }), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedFolders,
    ::testing::Values(
        RefusalCase{"decoderOnly", {.steps = {}, .decoder = true},
                    "No decode path in <path>: provide a fused decoder_joint (B1/B3) or both bare decoder.mlmodelc + "
                    "joint.mlmodelc."},
        RefusalCase{"batchedWithoutBare", {.steps = {Step::fused}, .batchedK = 4},
                    "Smart-spec asset joint_noencproj_batched present but bare decoder/joint missing \u2014 K=4 needs "
                    "both. Either add them or remove the smart-spec asset."},
        RefusalCase{"noMetadata", {.steps = {Step::fused}, .metadata = false}, "metadata.json not found at <path>/metadata.json."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedModels, NeedsAnEncoderAndRefusesADamagedModel) {
    testing::band::writeTokenizer(folder.path());
    testing::band::writeText(folder.path() / "metadata.json", testing::band::metadata().dump());
    EXPECT_EQ(kestrune::testing::errorOf([&] { Manager::preloadShared(folder.path()); }),
              "ASR processing failed: Neither encoder.mlmodelc nor encoder.mlpackage found in " + folder.path().string());

    testing::band::writeModels(folder.path(), {.steps = {Step::bare}, .packages = true});
    fs::remove_all(folder.path() / "decoder_joint.mlpackage");
    // A damaged compiled decoder fails; its package is not tried.
    testing::band::writeDecoder(folder.path(), {});
    testing::band::writeText(folder.path() / "decoder.mlmodelc" / "model.mil", "garbage");
    EXPECT_NE(kestrune::testing::errorOf([&] { Manager::preloadShared(folder.path()); }), "(no error)");
    fs::remove_all(folder.path() / "decoder.mlmodelc");
    const auto shared = Manager::preloadShared(folder.path());
    EXPECT_TRUE(shared.encoder && shared.decoder && shared.joint);
    EXPECT_TRUE(logged(log, "Compiled + loaded shared decoder.mlpackage"));
}

TEST_F(SharedModels, OnlyTheBatchedJointTakesItsComputeUnits) {
    ScopedEnvironment units("KESTRUNE_JOINT_BATCHED_CU", "cpu_only");
    testing::band::writeModels(folder.path(), {.steps = {Step::bare}, .batchedK = 4});
    const auto shared = Manager::preloadShared(folder.path());
    EXPECT_EQ(shared.jointNoEncProjBatched->configuration().computeUnits, platform::ml::ComputeUnits::cpuOnly);
    EXPECT_EQ(shared.decoder->configuration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    ManagerProbe manager;
    manager.loadFromShared(shared);
    EXPECT_EQ(manager.batchedK(), 4);
    EXPECT_TRUE(logged(log, "Nemotron multilingual manager initialized from shared models (1120ms chunks)."));
}

TEST_F(SharedModels, RecognizersShareModelsButNotState) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .statefulEncoder = true});
    const auto shared = Manager::preloadShared(folder.path());
    EXPECT_TRUE(shared.encoderIsStateful);
    ManagerProbe first, second, alone;
    first.loadFromShared(shared);
    second.loadFromShared(shared);
    alone.loadModels(folder.path());
    EXPECT_EQ(first.encoder(), second.encoder());
    EXPECT_TRUE(first.hasEncoderState() && second.hasEncoderState());
    const auto hello = testing::band::speak({{2, 4}, {3, 4}, {std::nullopt, 6}});
    const auto world = testing::band::speak({{4, 4}, {5, 4}, {std::nullopt, 6}});
    first.process(hello);
    second.process(world);
    alone.process(hello);
    EXPECT_EQ(first.finish(), alone.finish());
    EXPECT_EQ(second.finish(), "world.");
    EXPECT_EQ(first.cacheLen()->value(0), 2.0);
}

// MARK: variant download

class VariantDownload : public kestrune::testing::HubFixture {
protected:
    static constexpr const char* repoId = "Ambrevo/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML";
    void publish(const std::string& variant, const fs::path& built) {
        for (const auto& entry : fs::recursive_directory_iterator(built))
            if (entry.is_regular_file())
                hub.addFile(repoId, variant + "/" + fs::relative(entry.path(), built).string(),
                            platform::readFile(entry.path()));
    }
    fs::path base() const { return temp.path(); }
};

TEST(VariantFamilies, FollowTheLanguageCode) {
    for (const char* latin : {"en", "EN", "en-US", "english", "de-AT", "pt_BR", "ES"})
        EXPECT_EQ(Manager::languageDirectory(latin), "latin") << latin;
    for (const char* other : {"ja", "zh", "ru", "nl", ""}) EXPECT_EQ(Manager::languageDirectory(other), "multilingual") << other;
}

TEST_F(VariantDownload, FetchesCompiledModelsAndPreloadsThem) {
    test_support::ml::TempDir built;
    testing::band::writeModels(built.path(), {.steps = {Step::fused}});
    testing::band::writeFusedStep(built.path(), Step::argmax, {.packages = true});
    publish("latin/1120ms", built.path());
    const auto shared = Manager::downloadAndPreloadShared("de", 1120, base());
    const fs::path variant = base() / "nemotron-multilingual" / "latin" / "1120ms";
    EXPECT_TRUE(fs::exists(variant / "encoder.mlmodelc" / "model.mil"));
    EXPECT_FALSE(fs::exists(variant / "decoder_joint_argmax.mlpackage"));
    EXPECT_TRUE(shared.decoderJoint);
    EXPECT_TRUE(logged(captured, "Downloading multilingual variant latin/1120ms (.mlmodelc only)..."));
}

// A repeated band after silence: the stream writes nothing for the second run, the rescue
// recovers it; two recognizers share the downloaded models, the speculative decode on.
TEST_F(VariantDownload, TwoRecognizersRecoverABlankSpanOnDownloadedModels) {
    ScopedEnvironment speculative("KESTRUNE_ENABLE_SMART_SPECULATIVE", std::nullopt);
    test_support::ml::TempDir built;
    testing::band::writeModels(built.path(), {.steps = {Step::argmax}, .decoder = true, .joint = true, .batchedK = 8});
    publish("latin/560ms", built.path());
    const auto shared = Manager::downloadAndPreloadShared("en-US", 560, base());
    ManagerProbe first, second;
    for (auto* manager : {&first, &second}) {
        manager->loadFromShared(shared);
        manager->enableRescue();
    }
    const auto repeated =
        testing::band::speak({{std::nullopt, 2}, {0, 4}, {std::nullopt, 2}, {4, 4}, {std::nullopt, 8}, {4, 4},
                              {std::nullopt, 4}});
    std::vector<std::string> partials;
    first.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
    first.process(repeated);
    second.process(testing::band::speak({{6, 4}, {std::nullopt, 10}}));
    const auto [text, timings] = first.finishWithTokenTimings();
    EXPECT_EQ(text, "world world");
    EXPECT_EQ(first.detectedLanguage(), "en");
    EXPECT_EQ(first.blankRescueCount(), 1);
    EXPECT_GT(first.specWindowsHitNonBlank(), 0);
    ASSERT_EQ(timings.size(), 2u);
    EXPECT_NEAR(timings[1].startTime, 20 * 0.08, 1e-9);
    EXPECT_EQ(partials.back(), "world world");
    EXPECT_EQ(second.finish(), "hallo");
}

TEST_F(VariantDownload, ReusesAVariantWithMetadata) {
    const fs::path variant = base() / "nemotron-multilingual" / "multilingual" / "560ms";
    fs::create_directories(variant);
    testing::band::writeText(variant / "metadata.json", "{}");
    EXPECT_EQ(Manager::downloadVariant("ja", 560, base()), variant);
    EXPECT_TRUE(logged(captured, "Using cached multilingual variant at " + variant.string()));
    EXPECT_TRUE(hub.requests().empty());
}

TEST(CorruptBlankEntry, IsABlankUnderAnotherIntegerId) {
    test_support::ml::TempDir folder;
    const auto metadata = folder.path() / "metadata.json";
    const auto tokenizer = folder.path() / "tokenizer.json";
    testing::band::writeText(metadata, "{}");
    const auto check = [&](const std::string& vocabulary) {
        testing::band::writeText(tokenizer, vocabulary);
        return Manager::tokenizerHasCorruptBlankEntry(tokenizer, metadata);
    };
    EXPECT_FALSE(check(R"({"13087": "<blank>", "5": "a"})"));
    EXPECT_TRUE(check(R"({"13087": "<blank>", "1024": "<blank>"})"));
    EXPECT_FALSE(check(R"({"13087": "<blank>", "x": "<blank>"})"));
    EXPECT_FALSE(check(R"(["<blank>"])"));
    EXPECT_FALSE(check(R"({"1024": 5})"));
    EXPECT_FALSE(Manager::tokenizerHasCorruptBlankEntry(tokenizer, folder.path() / "missing.json"));
}

TEST_F(VariantDownload, RepairsAMisplacedBlank) {
    const fs::path variant = base() / "nemotron-multilingual" / "latin" / "1120ms";
    fs::create_directories(variant);
    testing::band::writeText(variant / "metadata.json", "{}");
    testing::band::writeText(variant / "tokenizer.json", R"({"13087": "<blank>", "1024": "<blank>"})");
    testing::band::writeText(variant / "tokenizer.json.corrupt", "stale");
    hub.addFile(repoId, "latin/1120ms/metadata.json", "{}");
    hub.addFile(repoId, "latin/1120ms/tokenizer.json", R"({"13087": "<blank>"})");
    Manager::downloadVariant("en", 1120, base());
    EXPECT_EQ(platform::readFile(variant / "tokenizer.json"), R"({"13087": "<blank>"})");
    EXPECT_FALSE(fs::exists(variant / "tokenizer.json.corrupt"));
    EXPECT_TRUE(logged(captured, "Repaired tokenizer.json for latin/1120ms"));
}

TEST_F(VariantDownload, KeepsTheOldVocabularyWhenTheHubFails) {
    const fs::path variant = base() / "nemotron-multilingual" / "latin" / "1120ms";
    fs::create_directories(variant);
    testing::band::writeText(variant / "metadata.json", "{}");
    const std::string corrupt = R"({"13087": "<blank>", "1024": "<blank>"})";
    testing::band::writeText(variant / "tokenizer.json", corrupt);
    hub.updateFaults([](auto& faults) { faults.listingStatus = 500; });
    EXPECT_EQ(Manager::downloadVariant("en", 1120, base()), variant);
    EXPECT_EQ(platform::readFile(variant / "tokenizer.json"), corrupt);
    EXPECT_FALSE(fs::exists(variant / "tokenizer.json.corrupt"));
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("Could not re-download tokenizer.json (") && m.ends_with("); keeping the cached copy");
    }));
}

}  // namespace
}  // namespace kestrune::asr
