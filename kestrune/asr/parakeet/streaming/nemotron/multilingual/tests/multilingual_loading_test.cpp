#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include <unistd.h>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/files/without_file_rights.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using namespace testing;

std::int64_t countStartingWith(kestrune::testing::CapturedLog& log, const std::string& prefix) {
    const auto messages = log.log().messages();
    return std::count_if(messages.begin(), messages.end(), [&](const std::string& m) { return m.starts_with(prefix); });
}

// The environment variables these tests set, cleared for every test.
class MultilingualLoading : public ::testing::Test {
protected:
    ScopedEnvironment speculative{"KESTRUNE_ENABLE_SMART_SPECULATIVE", std::nullopt};
    ScopedEnvironment encoderUnits{"KESTRUNE_ENCODER_CU", std::nullopt};
    test_support::ml::TempDir folder;
    kestrune::testing::CapturedLog log;
};

TEST_F(MultilingualLoading, LocatesTheCompiledBundleFirst) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}});
    testing::band::Options packages{.steps = {Step::fused}, .packages = true};
    testing::band::writeEncoder(folder.path(), packages);
    const Manager manager;
    EXPECT_EQ(manager.locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage"),
              folder.path() / "encoder.mlmodelc");
    EXPECT_EQ(countStartingWith(log, "Compiling "), 0);
}

TEST_F(MultilingualLoading, CompilesAPackageOnceAndKeepsItBeside) {
    testing::band::writeEncoder(folder.path(), {.packages = true});
    const Manager manager;
    const fs::path first = manager.locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage");
    EXPECT_EQ(first, folder.path() / "encoder.mlmodelc");
    EXPECT_TRUE(fs::exists(first / "model.mil"));
    EXPECT_TRUE(logged(log, "Compiling encoder.mlpackage to .mlmodelc (first run only)..."));
    EXPECT_EQ(manager.locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage"), first);
    EXPECT_EQ(countStartingWith(log, "Compiling "), 1);
    EXPECT_NO_THROW(platform::ml::Model::load(first));
}

TEST_F(MultilingualLoading, NamesBothFormsWhenNeitherIsThere) {
    const Manager manager;
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage"); }),
              "ASR processing failed: Could not find encoder.mlmodelc or encoder.mlpackage in " + folder.path().string());
}

TEST_F(MultilingualLoading, UsesTheTemporaryBundleWhenTheFolderIsReadOnly) {
    const test_support::WithoutFileRights asUser;
    if (asUser.writesIntoReadOnlyFolders()) GTEST_SKIP() << "this process writes into read-only folders";
    testing::band::writeEncoder(folder.path(), {.packages = true});
    fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
    const Manager manager;
    const fs::path bundle = manager.locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage");
    fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(bundle.parent_path(), folder.path());
    EXPECT_TRUE(fs::exists(bundle / "model.mil"));
    EXPECT_EQ(countStartingWith(log, "Could not cache compiled model next to .mlpackage ("), 1);
    fs::remove_all(bundle.parent_path());
}

struct UnitsCase {
    std::optional<std::string> value;
    std::optional<platform::ml::ComputeUnits> units;  // none: the base comes back
    std::string line;
};

class ComputeUnitOverride : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(ComputeUnitOverride, SelectsOnlyTheNamedUnits) {
    ScopedEnvironment variable("KESTRUNE_ENCODER_CU", GetParam().value);
    kestrune::testing::CapturedLog log;
    platform::ml::ModelConfiguration base;
    base.computeUnits = platform::ml::ComputeUnits::cpuAndGPU;
    base.functionName = "other";
    base.allowLowPrecisionAccumulationOnGPU = true;
    const AppLogger logger("Test");
    const auto result = Manager::computeUnitOverride("KESTRUNE_ENCODER_CU", base, logger);
    if (GetParam().units) {
        EXPECT_EQ(result.computeUnits, *GetParam().units);
        EXPECT_EQ(result.functionName, "");
        EXPECT_FALSE(result.allowLowPrecisionAccumulationOnGPU);
    } else {
        EXPECT_EQ(result.computeUnits, base.computeUnits);
        EXPECT_EQ(result.functionName, "other");
    }
    const auto messages = log.log().messages();
    if (GetParam().line.empty())
        EXPECT_TRUE(messages.empty());
    else
        EXPECT_EQ(messages, std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Values, ComputeUnitOverride,
    ::testing::Values(UnitsCase{std::nullopt, std::nullopt, ""},
                      UnitsCase{"cpu_only", platform::ml::ComputeUnits::cpuOnly,
                                "KESTRUNE_ENCODER_CU=CPU_ONLY \u2192 MLComputeUnits.0"},
                      UnitsCase{"CPU", platform::ml::ComputeUnits::cpuOnly, "KESTRUNE_ENCODER_CU=CPU \u2192 MLComputeUnits.0"},
                      UnitsCase{"cpu_and_ne", platform::ml::ComputeUnits::cpuAndNeuralEngine,
                                "KESTRUNE_ENCODER_CU=CPU_AND_NE \u2192 MLComputeUnits.3"},
                      UnitsCase{"Cpu_And_Gpu", platform::ml::ComputeUnits::cpuAndGPU,
                                "KESTRUNE_ENCODER_CU=CPU_AND_GPU \u2192 MLComputeUnits.1"},
                      UnitsCase{"all", platform::ml::ComputeUnits::all, "KESTRUNE_ENCODER_CU=ALL \u2192 MLComputeUnits.2"},
                      UnitsCase{"NE", std::nullopt, "Unknown value for KESTRUNE_ENCODER_CU: NE; ignoring"},
                      UnitsCase{"gpu", std::nullopt, "Unknown value for KESTRUNE_ENCODER_CU: GPU; ignoring"}));

TEST_F(MultilingualLoading, BacksOnlyFixedOutputsThatAreNotFedBack) {
    testing::band::writeModels(folder.path(), {.steps = {Step::bare}});
    const auto decoder = platform::ml::Model::load(folder.path() / "decoder.mlmodelc");
    const auto options = Manager::makePredictionOptions(decoder);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->outputBackings.size(), 1u);
    EXPECT_EQ(options->outputBackings.at("decoder_out").shape(), (std::vector<std::int64_t>{1, 640, 1}));
    EXPECT_FALSE(Manager::makePredictionOptions(nullptr));

    using namespace test_support::ml;
    ModelBuilder stateOnly("state_only");
    auto& f = stateOnly.function("main");
    f.input("h_in", {"fp32", {1, 4}});
    f.op("mul", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", {1, 4}}, "h_out");
    f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", {1, 4}}, "c_out");
    f.output("h_out").output("c_out");
    EXPECT_FALSE(Manager::makePredictionOptions(platform::ml::Model::load(stateOnly.write(folder.path()))));

    ModelBuilder flexible("flexible");
    auto& g = flexible.function("main");
    g.input("x", {"fp32", {1, -1}}, {{1, 1}, {1, 8}});
    g.op("mul", {{"x", var("x")}, {"y", f32(2.0)}}, {"fp32", {1, -1}}, "y");
    g.output("y");
    // An output declared with a dimension of 0 (flexible) gets no backing.
    auto metadata = flexible.metadata();
    metadata[0]["outputSchema"][0]["shape"] = "[1, 0]";
    flexible.overrideMetadata(metadata);
    EXPECT_FALSE(Manager::makePredictionOptions(platform::ml::Model::load(flexible.write(folder.path()))));
}

TEST_F(MultilingualLoading, KeepsOneFusedStepModelByPrecedence) {
    testing::band::writeModels(folder.path(), {.steps = {Step::argmax, Step::noEncProj, Step::fused, Step::bare},
                                               .batchedK = 4});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    EXPECT_TRUE(manager.encoder() && manager.decoder() && manager.joint() && manager.decoderJointArgmax() &&
                manager.jointNoEncProjBatched());
    EXPECT_FALSE(manager.decoderJointNoEncProj());
    EXPECT_FALSE(manager.decoderJoint());
    EXPECT_TRUE(logged(log, "Loaded decoder_joint_argmax \u2014 using triple-fusion inner-loop path"));
    EXPECT_TRUE(logged(log, "Loaded joint_noencproj_batched \u2014 smart speculative-blank path available"));
    EXPECT_EQ(countStartingWith(log, "Loaded decoder_joint \u2014"), 0);
    EXPECT_EQ(countStartingWith(log, "Loaded decoder_joint_noencproj"), 0);
    EXPECT_EQ(manager.batchedK(), 4);
    EXPECT_TRUE(logged(log, "Smart-spec K = 4 (from joint_noencproj_batched encoder_proj input shape)"));
    EXPECT_TRUE(logged(log, "Smart-spec: enabled (default-on; assets present; K=4)"));
    EXPECT_TRUE(logged(log, "Loading Nemotron multilingual CoreML models from " + folder.path().string() + "..."));
    EXPECT_TRUE(logged(log, "Loaded multilingual config: 1120ms chunks, vocab=16, 128 prompts, default=101"));
    EXPECT_TRUE(logged(log, "Model warm-up complete"));
    EXPECT_TRUE(logged(log, "Nemotron multilingual models loaded successfully (1120ms chunks)."));

    test_support::ml::TempDir second;
    testing::band::writeModels(second.path(), {.steps = {Step::noEncProj, Step::fused}});
    ManagerProbe other;
    other.loadModels(second.path());
    EXPECT_TRUE(other.decoderJointNoEncProj());
    EXPECT_FALSE(other.decoderJoint());
    EXPECT_FALSE(other.decoder());
    EXPECT_EQ(other.batchedK(), 8);
}

TEST_F(MultilingualLoading, ASecondLoadKeepsWhatTheNewFolderLacks) {
    testing::band::writeModels(folder.path(), {.steps = {Step::argmax, Step::bare}});
    test_support::ml::TempDir second;
    testing::band::writeModels(second.path(), {.steps = {Step::fused}});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    const auto argmax = manager.decoderJointArgmax();
    manager.loadModels(second.path());
    // The kept argmax model stops the search for the other fused models.
    EXPECT_EQ(manager.decoderJointArgmax(), argmax);
    EXPECT_FALSE(manager.decoderJoint());
    EXPECT_TRUE(manager.decoder() && manager.joint());
}

struct StatusCase {
    std::optional<std::string> value;
    bool batched;
    std::string line;
    SystemLog::Type type;
};

class SpeculativeStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SpeculativeStatus, LogsExactlyOneLine) {
    ScopedEnvironment variable("KESTRUNE_ENABLE_SMART_SPECULATIVE", GetParam().value);
    test_support::ml::TempDir folder;
    Options options{.steps = {Step::fused}};
    if (GetParam().batched) options.batchedK = 8;
    testing::band::writeModels(folder.path(), options);
    kestrune::testing::CapturedLog log;
    Manager manager;
    manager.loadModels(folder.path());
    std::vector<kestrune::testing::RecordingSystemLog::Entry> lines;
    for (const auto& entry : log.log().entries())
        if (entry.message.starts_with("Smart-spec: ")) lines.push_back(entry);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, GetParam().line);
    EXPECT_EQ(lines[0].type, GetParam().type);
}

const std::string missing =
    "Smart-spec: assets missing (joint_noencproj_batched.mlpackage); falling back to legacy inner loop";

INSTANTIATE_TEST_SUITE_P(
    Variable, SpeculativeStatus,
    ::testing::Values(
        StatusCase{"FALSE", true, "Smart-spec: explicitly disabled via KESTRUNE_ENABLE_SMART_SPECULATIVE=FALSE",
                   SystemLog::Type::info},
        StatusCase{"no", false, "Smart-spec: explicitly disabled via KESTRUNE_ENABLE_SMART_SPECULATIVE=no",
                   SystemLog::Type::info},
        StatusCase{"1", true, "Smart-spec: enabled (default-on; assets present; K=8)", SystemLog::Type::info},
        StatusCase{"yes", true, "Smart-spec: enabled (default-on; assets present; K=8)", SystemLog::Type::info},
        StatusCase{"1", false, missing, SystemLog::Type::error},
        StatusCase{std::nullopt, false, missing, SystemLog::Type::info}));

TEST_F(MultilingualLoading, APackageFolderLoadsTheSameModels) {
    testing::band::writeModels(folder.path(), {.steps = {Step::argmax, Step::bare}, .packages = true});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    EXPECT_TRUE(manager.encoder() && manager.decoder() && manager.joint() && manager.decoderJointArgmax());
    EXPECT_EQ(countStartingWith(log, "Compiling "), 4);
    for (const char* name : {"encoder", "decoder", "joint", "decoder_joint_argmax"})
        EXPECT_TRUE(fs::exists(folder.path() / (std::string(name) + ".mlmodelc"))) << name;
    ManagerProbe again;
    again.loadModels(folder.path());
    EXPECT_EQ(countStartingWith(log, "Compiling "), 4);
}

TEST_F(MultilingualLoading, RequiresMetadataBeforeAnyModel) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .metadata = false});
    ManagerProbe manager;
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.loadModels(folder.path()); }),
              "ASR processing failed: metadata.json not found at " + (folder.path() / "metadata.json").string() +
                  ". The multilingual variant requires it for prompt_dictionary and lang_tag_token_ids.");
    EXPECT_FALSE(manager.encoder());
    EXPECT_FALSE(manager.hasMelExtractors());
}

TEST_F(MultilingualLoading, FailsWithoutAnEncoderAfterReadingTheConfiguration) {
    testing::band::writeTokenizer(folder.path());
    testing::band::writeText(folder.path() / "metadata.json", R"({"chunk_mel_frames": 56})");
    ManagerProbe manager;
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.loadModels(folder.path()); }),
              "ASR processing failed: Could not find encoder.mlmodelc or encoder.mlpackage in " + folder.path().string());
    EXPECT_EQ(manager.config().chunkMs, 560);
    EXPECT_TRUE(manager.hasMelExtractors());
}

TEST_F(MultilingualLoading, RefusesIdsThatDoNotFitTheModelInputs) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .metadataOverrides = {{"blank_idx", 2147483648LL}}});
    ManagerProbe manager;
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.loadModels(folder.path()); }),
              "ASR processing failed: Invalid multilingual metadata.json format");
    EXPECT_EQ(kestrune::testing::errorOf([&] { Manager::preloadShared(folder.path()); }),
              "ASR processing failed: Invalid multilingual metadata.json format");
}

// The band models' vocabulary is 16 tokens, the blank 16 after them.
TEST_F(MultilingualLoading, RefusesABlankOutsideTheVocabulary) {
    const std::string metadata = (folder.path() / "metadata.json").string();
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {{{"blank_idx", 17}}, "\"blank_idx\" 17 is not a token id of the vocabulary (\"vocab_size\" 16: ids 0 to 16 with the blank)"},
        {{{"blank_idx", -1}}, "\"blank_idx\" -1 is not a token id of the vocabulary (\"vocab_size\" 16: ids 0 to 16 with the blank)"},
        {{{"blank_idx", 13087}}, "\"blank_idx\" 13087 is not a token id of the vocabulary (\"vocab_size\" 16: ids 0 to 16 with the blank)"},
        // Without "blank_idx" the blank is "vocab_size": a negative one is no vocabulary.
        {{{"blank_idx", nullptr}, {"vocab_size", -3}}, "\"blank_idx\" -3 is not a token id of the vocabulary (\"vocab_size\" -3: ids 0 to -3 with the blank)"},
    };
    for (const auto& [overrides, what] : cases) {
        testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .metadataOverrides = overrides});
        ManagerProbe manager;
        EXPECT_EQ(kestrune::testing::errorOf([&] { manager.loadModels(folder.path()); }),
                  "ASR processing failed: " + metadata + ": " + what)
            << overrides.dump();
        EXPECT_EQ(kestrune::testing::errorOf([&] { Manager::preloadShared(folder.path()); }),
                  "ASR processing failed: " + metadata + ": " + what)
            << overrides.dump();
    }
    // The ends of the range load.
    for (const std::int64_t blank : {0, 16}) {
        testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .metadataOverrides = {{"blank_idx", blank}}});
        ManagerProbe manager;
        EXPECT_NO_THROW(manager.loadModels(folder.path())) << blank;
    }
}

// The mel front end is made from "mel_features" before the encoder is read: a count past the
// transform's bins is refused naming the file, before a filter bank of that many bands is made.
TEST_F(MultilingualLoading, RefusesMoreMelBandsThanTheFrontEndHasBins) {
    const std::string metadata = (folder.path() / "metadata.json").string();
    for (const std::int64_t bands : {258LL, 1000000000LL}) {
        testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .metadataOverrides = {{"mel_features", bands}}});
        const std::string what = "ASR processing failed: " + metadata + ": \"mel_features\" " + std::to_string(bands) +
                                 " is more bands than the 257 frequency bins of the mel front end";
        ManagerProbe manager;
        EXPECT_EQ(kestrune::testing::errorOf([&] { manager.loadModels(folder.path()); }), what) << bands;
        EXPECT_FALSE(manager.hasMelExtractors()) << bands;
        EXPECT_EQ(kestrune::testing::errorOf([&] { Manager::preloadShared(folder.path()); }), what) << bands;
    }
}

// Sizes in metadata.json that no model of the folder takes would each make arrays of that size
// (caches and states of tens of gigabytes, a chunk no buffer holds) before any model ran.
TEST_F(MultilingualLoading, RefusesSizesTheModelsDoNotTake) {
    const std::string metadata = (folder.path() / "metadata.json").string();
    const std::vector<std::tuple<std::string, nlohmann::json, std::string>> cases = {
        {"cache_channel_shape", {100000, 100000, 100000, 100000},
         "\"cache_channel_shape\" gives [100000, 100000, 100000, 100000], which the encoder's \"cache_channel\" input "
         "does not take"},
        {"cache_time_shape", {1, 2, 4, 2000000000},
         "\"cache_time_shape\" gives [1, 2, 4, 2000000000], which the encoder's \"cache_time\" input does not take"},
        {"decoder_hidden", 10000000000LL,
         "\"decoder_layers\" 2 with \"decoder_hidden\" 10000000000 gives [2, 1, 10000000000], which the "
         "decoder_joint's \"h_in\" input does not take"},
        {"total_mel_frames", 1000000000000LL,
         "\"mel_features\" 16 with \"total_mel_frames\" 1000000000000 gives [1, 16, 1000000000000], which the "
         "encoder's \"mel\" input does not take"},
        // Without "total_mel_frames", the chunk's frames after the cached ones make the encoder's input.
        {"chunk_mel_frames", 50000000000000000LL,
         "\"mel_features\" 16 with \"total_mel_frames\" 50000000000000009 gives [1, 16, 50000000000000009], which the "
         "encoder's \"mel\" input does not take"},
        {"pre_encode_cache", 100,
         "\"chunk_mel_frames\" 112 does not fit in \"total_mel_frames\" 121 after \"pre_encode_cache\" 100"},
    };
    for (const auto& [key, value, what] : cases) {
        testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .metadataOverrides = {{key, value}}});
        ManagerProbe manager;
        EXPECT_EQ(kestrune::testing::errorOf([&] {
                      manager.loadModels(folder.path());
                      manager.process(testing::band::speak({{2, 14}}));
                  }),
                  "ASR processing failed: " + metadata + ": " + what)
            << key;
    }
}

TEST_F(MultilingualLoading, AFolderWithoutStepModelsLoadsButRefusesAudio) {
    testing::band::writeModels(folder.path(), {.steps = {}, .decoder = true, .batchedK = 8});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    EXPECT_TRUE(manager.encoder() && manager.decoder() && manager.jointNoEncProjBatched());
    const std::vector<float> audio(100, 0.0f);
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(audio); }), "AsrManager not initialized. Call initialize() first.");
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.finish(); }), "AsrManager not initialized. Call initialize() first.");
}

TEST_F(MultilingualLoading, PreparesStreamStateOptionsAndStepBuffers) {
    testing::band::writeModels(folder.path(), {.steps = {Step::bare}});
    ManagerProbe manager;
    manager.setPromptId(7);
    manager.loadModels(folder.path());
    EXPECT_EQ(manager.promptId(), 101);
    EXPECT_EQ(manager.lastToken(), testing::band::blank);
    ASSERT_TRUE(manager.cacheLen() && manager.cacheChannel() && manager.hState());
    EXPECT_EQ(manager.cacheLen()->value(0), 1);
    EXPECT_EQ(manager.cacheChannel()->shape(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(manager.hState()->shape(), (std::vector<std::int64_t>{2, 1, 640}));
    // The warm-up ran each model once and kept none of its outputs.
    EXPECT_EQ(manager.encoder()->predictionCount(), 1);
    EXPECT_EQ(manager.decoder()->predictionCount(), 1);
    EXPECT_EQ(manager.joint()->predictionCount(), 1);
    EXPECT_EQ(manager.hState()->value(0), 0.0);
    EXPECT_EQ(manager.cacheChannel()->value(0), 0.0);
    EXPECT_TRUE(manager.decoderOptions());
    EXPECT_TRUE(manager.encoderOptions());
    EXPECT_EQ(manager.encoderStepBuf()->shape(), (std::vector<std::int64_t>{1, 17, 1}));
    EXPECT_EQ(manager.encoderProjStepBuf()->shape(), (std::vector<std::int64_t>{1, 1, 640}));
    EXPECT_EQ(manager.tokenInputBuf()->shape(), (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(manager.tokenLenBuf()->value(0), 1);
    EXPECT_TRUE(manager.hasTokenizer());
}

TEST_F(MultilingualLoading, GivesAStatefulEncoderItsState) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .statefulEncoder = true});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    EXPECT_TRUE(manager.hasEncoderState());
    EXPECT_TRUE(logged(log, "Loaded stateful encoder (MLState cache) \u2014 using ANE-resident cache path"));
}

TEST_F(MultilingualLoading, AStatelessEncoderLoadedLaterDropsTheOldState) {
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .statefulEncoder = true});
    test_support::ml::TempDir stateless;
    testing::band::writeModels(stateless.path(), {.steps = {Step::fused}});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    manager.loadModels(stateless.path());
    EXPECT_FALSE(manager.hasEncoderState());
    manager.process(testing::band::speak({{2, 14}}));
    EXPECT_EQ(manager.finish(), "hel");
    manager.loadFromShared(Manager::preloadShared(folder.path()));
    EXPECT_TRUE(manager.hasEncoderState());
    manager.loadFromShared(Manager::preloadShared(stateless.path()));
    EXPECT_FALSE(manager.hasEncoderState());
}

TEST_F(MultilingualLoading, TheEncoderVariableChangesOnlyTheEncoder) {
    ScopedEnvironment units("KESTRUNE_ENCODER_CU", "cpu_only");
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    EXPECT_EQ(manager.encoder()->configuration().computeUnits, platform::ml::ComputeUnits::cpuOnly);
    EXPECT_EQ(manager.decoderJoint()->configuration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    EXPECT_TRUE(logged(log, "KESTRUNE_ENCODER_CU=CPU_ONLY \u2192 MLComputeUnits.0"));
}

// An update replacing the folder while it loads, as a download moves one into place: another
// folder takes its name once its metadata has been read. Each loader gives the configuration and
// tokenizer of one folder or fails naming it, never the metadata of one with the models and
// tokenizer of the other.
TEST_F(MultilingualLoading, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    struct Loaded {
        std::optional<std::string> piece;  // of token 2
        std::int64_t defaultPrompt = 0;
    };
    struct Case {
        const char* name;
        std::function<Loaded(const fs::path&)> load;
    };
    const Case cases[] = {
        {"one manager's load",
         [](const fs::path& live) {
             ManagerProbe manager;
             manager.loadModels(live);
             return Loaded{ManagerProbe::tokenizerPieceOf(manager, 2), manager.config().defaultPromptId};
         }},
        {"the shared preload",
         [](const fs::path& live) {
             const auto shared = Manager::preloadShared(live);
             return Loaded{shared.tokenizer->rawToken(2), shared.config.defaultPromptId};
         }},
    };
    // Every step model, so that much is still read after the metadata.
    const Options all{.steps = {Step::argmax, Step::noEncProj, Step::fused, Step::bare}, .batchedK = 2};
    Options other = all;
    other.metadataOverrides = {{"default_prompt_id", 1}};
    for (const auto& c : cases) {
        const test_support::ml::TempDir dir;
        const fs::path live = testing::band::writeModels(dir.path() / "live", all);
        const fs::path next = testing::band::writeModels(dir.path() / "next", other);
        nlohmann::json vocab = nlohmann::json::parse(platform::readTextFile(next / "tokenizer.json"));
        vocab["2"] = "\u2581HEL";
        testing::band::writeText(next / "tokenizer.json", vocab.dump());

        std::string what;
        Loaded loaded;
        {
            const test_support::files::OnFirstRead update(live / "metadata.json",
                                                          [&] { test_support::files::exchangeFolders(next, live); });
            try {
                loaded = c.load(live);
            } catch (const std::exception& error) {
                what = error.what();
            }
        }
        if (what.empty()) {
            const bool nextTokenizer = loaded.piece && loaded.piece->find("HEL") != std::string::npos;
            EXPECT_EQ(nextTokenizer, loaded.defaultPrompt == 1) << c.name << ": read half from each folder";
        } else if (what.find("weights/weight.bin") == std::string::npos) {
            // Met while a model loads, the change is that model's error about its files.
            EXPECT_EQ(what, "ASR processing failed: " + live.string() + " was replaced while its models loaded") << c.name;
        }
    }
}

// A load that meets its folder replaced keeps none of the models it assigned, nor the tokenizer
// of an earlier load beside them: the manager refuses audio until a load succeeds.
TEST_F(MultilingualLoading, AFolderReplacedWhileItLoadsLeavesNoModels) {
    const Options all{.steps = {Step::argmax, Step::noEncProj, Step::fused, Step::bare}, .batchedK = 2};
    Options other = all;
    other.metadataOverrides = {{"default_prompt_id", 1}};
    ManagerProbe manager;
    manager.loadModels(testing::band::writeModels(folder.path() / "first", all));
    const std::string replaced = " was replaced while its models loaded";
    std::string what;
    for (int attempt = 0; attempt < 10 && what.find(replaced) == std::string::npos; ++attempt) {
        const fs::path live = testing::band::writeModels(folder.path() / ("live" + std::to_string(attempt)), all);
        const fs::path next = testing::band::writeModels(folder.path() / ("next" + std::to_string(attempt)), other);
        what.clear();
        {
            const test_support::files::OnFirstRead update(live / "metadata.json",
                                                          [&] { test_support::files::exchangeFolders(next, live); });
            try {
                manager.loadModels(live);
            } catch (const std::exception& error) {
                what = error.what();
            }
        }
        if (what.find(replaced) != std::string::npos) {
            EXPECT_EQ(what, "ASR processing failed: " + live.string() + replaced);
        }
    }
    ASSERT_NE(what.find(replaced), std::string::npos) << "the change never landed inside the load: " << what;
    EXPECT_FALSE(manager.encoder());
    EXPECT_FALSE(manager.hasTokenizer());
    EXPECT_EQ(kestrune::testing::errorOf([&] { manager.process(testing::band::speak({{2, 14}})); }),
              "AsrManager not initialized. Call initialize() first.");
}

}  // namespace
}  // namespace kestrune::asr
