#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_hub_fixture.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/system_version.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Placement = PocketTtsModelPlacement;
using Precision = PocketTtsPrecision;
using Kind = PocketTtsLayerKeys::ModelKind;
using tarvenic::hub::testing_support::writeFile;

class PocketTtsModelStoreTest : public testing::PocketTtsHubFixture {
protected:
    PocketTtsModelStore store(PocketTtsLanguage language = PocketTtsLanguage::english, Precision precision = Precision::fp16,
                              Placement placement = Placement::gpu) {
        return PocketTtsModelStore(language, base(), precision, placement, PocketTtsComputeUnits{});
    }
    void serveSharedEncoder() {
        test_support::addFolder(hub, testing::pocketRepo, tiny_pocket_tts::writeMimiEncoder(temp.path() / "encoder"),
                                "mimi_encoderv2.mlmodelc/");
    }
};

TEST_F(PocketTtsModelStoreTest, ReportsEachAbsentItemByName) {
    auto empty = store();
    struct Case {
        std::function<void()> access;
        std::string error;
    };
    const std::vector<Case> cases = {
        {[&] { empty.condStep(); }, "Model PocketTTS cond_step model not loaded not found"},
        {[&] { empty.condPrefill(); }, "Model PocketTTS cond_prefill model not loaded not found"},
        {[&] { empty.flowlmStep(); }, "Model PocketTTS flowlm_step model not loaded not found"},
        {[&] { empty.flowDecoder(); }, "Model PocketTTS flow_decoder model not loaded not found"},
        {[&] { empty.mimiDecoder(); }, "Model PocketTTS mimi_decoder model not loaded not found"},
        {[&] { empty.mimiEncoder(); }, "Model Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first. not found"},
        {[&] { empty.constants(); }, "Model PocketTTS constants not loaded not found"},
        {[&] { empty.repoDir(); }, "Model PocketTTS repository not loaded not found"},
        {[&] { empty.stateModels(); }, "Model PocketTTS state models not loaded not found"},
        {[&] { empty.condStepLayerKeys(); }, "Model PocketTTS cond_step layer keys not discovered not found"},
        {[&] { empty.flowLMStepLayerKeys(); }, "Model PocketTTS flowlm_step layer keys not discovered not found"},
        {[&] { empty.mimiDecoderKeys(); }, "Model PocketTTS mimi_decoder keys not discovered not found"},
        {[&] { empty.voiceData("alba"); }, "Model PocketTTS repository not loaded not found"},
        {[&] { empty.cloneVoice(std::vector<float>(24000)); },
         "Model Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first. not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.access), c.error);
    EXPECT_FALSE(empty.hasCondPrefill());
    EXPECT_FALSE(empty.condPrefillStepLayerKeys());
    EXPECT_FALSE(empty.isMimiEncoderAvailable());
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(PocketTtsModelStoreTest, LoadsTheGpuPackOnceAndCachesVoices) {
    servePack("english");
    auto english = store();
    english.loadIfNeeded();
    for (const char* line : {"Loading PocketTTS CoreML models (language=english, precision=fp16)...",
                             "Loaded cond_prefill.mlmodelc (computeUnits=all)", "Loaded flowlm_step.mlmodelc (computeUnits=all)",
                             "Loaded flow_decoder_fused.mlmodelc (computeUnits=all)",
                             "Loaded mimi_decoder.mlmodelc (computeUnits=cpuOnly)", "PocketTTS constants loaded"}) {
        EXPECT_TRUE(logged(line)) << line;
    }
    EXPECT_EQ(loggedStartingWith("All PocketTTS models loaded in ").size(), 1u);
    EXPECT_EQ(english.condStep(), english.condPrefill());
    EXPECT_TRUE(english.hasCondPrefill());
    EXPECT_EQ(english.condPrefillStepLayerKeys(), english.condStepLayerKeys());
    EXPECT_EQ(english.condStepLayerKeys().cacheKeys.size(), 6u);
    EXPECT_EQ(english.flowLMStepLayerKeys().eosLogit, "eos_logit");
    EXPECT_EQ(english.mimiDecoderKeys().audioOutput, "audio");
    EXPECT_EQ(english.constants()->bosEmbedding.size(), 32u);
    EXPECT_EQ(english.repoDir(), languageRoot("english"));
    EXPECT_EQ(failure([&] { english.stateModels(); }), "Model PocketTTS state models not loaded not found");

    hub.clearRequests();
    const auto lines = captured.log().entries().size();
    english.loadIfNeeded();
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_EQ(captured.log().entries().size(), lines);

    EXPECT_EQ(english.voiceData("alba").cacheSnapshot->cacheSeqLen, 4);
    // A second request never reaches the downloader or the disk.
    fs::remove(languageRoot("english") / "constants_bin" / "alba.safetensors");
    EXPECT_EQ(english.voiceData("alba").cacheSnapshot->cacheSeqLen, 4);
    EXPECT_TRUE(hub.requests().empty());
}

// An update replacing the language folder while it loads, as a download moves one into place:
// another, its models marked, takes its name once the second model's metadata has been read. The
// store holds the models of one folder, or fails naming it.
TEST_F(PocketTtsModelStoreTest, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    servePack("english");
    store().loadIfNeeded();
    const fs::path live = languageRoot("english"), next = temp.path() / "next";
    fs::copy(live, next, fs::copy_options::recursive);
    const char* const bundles[] = {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc",
                                   "mimi_decoder.mlmodelc"};
    for (const char* bundle : bundles) {
        const fs::path metadata = next / bundle / "metadata.json";
        nlohmann::json document = nlohmann::json::parse(platform::readTextFile(metadata));
        (document.is_array() ? document[0] : document)["userDefinedMetadata"]["folder"] = "next";
        platform::writeFileAtomically(metadata, document.dump());
    }
    auto english = store();
    std::string what;
    {
        const test_support::files::OnFirstRead update(live / bundles[1] / "metadata.json",
                                                      [&] { test_support::files::exchangeFolders(next, live); });
        try {
            english.loadIfNeeded();
        } catch (const std::exception& error) {
            what = error.what();
        }
    }
    if (what.empty()) {
        const auto marked = [](const auto& model) { return model->modelDescription().metadata.contains("folder"); };
        const bool first = marked(english.condPrefill());
        EXPECT_EQ(marked(english.flowlmStep()), first) << "read half from each folder";
        EXPECT_EQ(marked(english.flowDecoder()), first) << "read half from each folder";
        EXPECT_EQ(marked(english.mimiDecoder()), first) << "read half from each folder";
    } else if (what.find("weights/weight.bin") == std::string::npos) {
        EXPECT_EQ(what, "Processing failed: " + live.string() + " was replaced while its models loaded");
    }
}

TEST_F(PocketTtsModelStoreTest, PicksTheFilesOfPrecisionAndPlacement) {
    servePack("english", {.flowlmFile = "flowlm_stepv2.mlmodelc"});
    auto int8 = store(PocketTtsLanguage::english, Precision::int8);
    int8.loadIfNeeded();
    EXPECT_TRUE(logged("Loaded flowlm_stepv2.mlmodelc (computeUnits=all)"));

    struct Case {
        PocketTtsLanguage language;
        const char* folder;
        int64_t layers;
    };
    for (auto c : {Case{PocketTtsLanguage::spanish, "spanish", 6}, Case{PocketTtsLanguage::french24L, "french_24l", 24}}) {
        servePack(c.folder, {.layers = c.layers, .neuralEngineFiles = true});
        auto ane = store(c.language, Precision::int8, Placement::ane);
        ane.loadIfNeeded();
        EXPECT_EQ(ane.condStepLayerKeys(), PocketTtsLayerKeys::aneKeys(c.layers, Kind::conditioner)) << c.folder;
        EXPECT_EQ(ane.flowLMStepLayerKeys(), PocketTtsLayerKeys::aneKeys(c.layers, Kind::flowLM)) << c.folder;
        EXPECT_EQ(ane.condPrefillStepLayerKeys(), ane.condStepLayerKeys());
    }
    EXPECT_TRUE(logged("Loaded cond_prefill_ane.mlmodelc (computeUnits=all)"));
    EXPECT_TRUE(logged("Loaded flowlm_step_ane.mlmodelc (computeUnits=cpuAndNeuralEngine)"));
}

TEST_F(PocketTtsModelStoreTest, TheStatePlacementLoadsTheStatefulModelTwice) {
    servePack("english", {.stateModel = tiny_pocket_tts::StateModelOptions{}});
    const int previous = platform::SystemVersion::setMajor(14);
    auto old = store(PocketTtsLanguage::english, Precision::fp16, Placement::aneState);
    EXPECT_EQ(failure([&] { old.loadIfNeeded(); }),
              "Processing failed: PocketTTS `.aneState` placement requires macOS 15+/iOS 18+ (MLState and multifunction "
              "CoreML models).");
    EXPECT_EQ(old.repoDir(), languageRoot("english"));
    platform::SystemVersion::setMajor(previous);

    auto state = store(PocketTtsLanguage::english, Precision::fp16, Placement::aneState);
    state.loadIfNeeded();
    const auto models = state.stateModels();
    EXPECT_EQ(models.prefill->functionName(), "prefill");
    EXPECT_EQ(models.generate->functionName(), "generate");
    EXPECT_TRUE(logged("Loaded pocket_state.mlmodelc (functions: prefill, generate; computeUnits=cpuAndNeuralEngine)"));
    EXPECT_TRUE(logged("Loaded mimi_decoder.mlmodelc (computeUnits=cpuOnly)"));
    EXPECT_EQ(loggedStartingWith("PocketTTS state-pipeline models loaded in ").size(), 1u);
    EXPECT_EQ(failure([&] { state.flowDecoder(); }), "Model PocketTTS flow_decoder model not loaded not found");
    EXPECT_EQ(failure([&] { state.condStep(); }), "Model PocketTTS cond_step model not loaded not found");
    EXPECT_FALSE(state.hasCondPrefill());
    EXPECT_NO_THROW(state.mimiDecoderKeys());
    EXPECT_NO_THROW(state.constants());
}

TEST_F(PocketTtsModelStoreTest, ClonesWithTheSharedEncoderInEnglish) {
    servePack("english");
    serveSharedEncoder();
    auto english = store();
    english.loadIfNeeded();
    EXPECT_FALSE(english.isMimiEncoderAvailable());
    english.loadMimiEncoderIfNeeded();
    EXPECT_TRUE(english.isMimiEncoderAvailable());
    EXPECT_TRUE(logged("Loading Mimi encoder for voice cloning..."));
    const auto voice = english.cloneVoice(std::vector<float>(24000, 0.5f));
    EXPECT_EQ(voice.promptLength, 13);
    EXPECT_EQ(voice.audioPrompt[1000], 0.5f);  // no projection: the encoder's output as it is
    EXPECT_TRUE(loggedStartingWith("PocketTTS live voice cloning").empty());
    EXPECT_TRUE(loggedStartingWith("PocketTTS speaker projection assets missing").empty());
}

TEST_F(PocketTtsModelStoreTest, OtherLanguagesPreferThePackEncoderAndWarnWithoutIt) {
    servePack("german");
    serveSharedEncoder();
    auto german = store(PocketTtsLanguage::german);
    german.loadIfNeeded();
    german.loadMimiEncoderIfNeeded();
    EXPECT_TRUE(logged("Loading Mimi encoder for voice cloning..."));
    EXPECT_EQ(german.cloneVoice(std::vector<float>(24000, 0.5f)).promptLength, 13);
    EXPECT_TRUE(logged("PocketTTS live voice cloning for the german (6-layer) pack requires the pack-local "
                       "mimi_encoderv3.mlmodelc, which is unavailable \u2014 the shared-encoder fallback produces "
                       "garbled/truncated output for this pack. Retry once the encoder can be downloaded, or use the "
                       "24-layer variant (german_24l) (#793)."));

    // With the pack's own encoder no projection file is read.
    fs::rename(tiny_pocket_tts::writeMimiEncoder(languageRoot("german")), languageRoot("german") / "mimi_encoderv3.mlmodelc");
    auto local = store(PocketTtsLanguage::german);
    local.loadIfNeeded();
    local.loadMimiEncoderIfNeeded();
    EXPECT_TRUE(logged("Loading pack-local Mimi encoder (german)..."));
    writeFile(repository() / "encoder_recover_pinv.bin", std::string(10, 'x'));
    EXPECT_EQ(local.cloneVoice(std::vector<float>(24000, 0.5f)).audioPrompt[7], 0.5f);
    EXPECT_TRUE(loggedStartingWith("PocketTTS projection file").empty());
}

TEST_F(PocketTtsModelStoreTest, RefusesProjectionFilesOfTheWrongSize) {
    servePack("german_24l", {.layers = 24});
    serveSharedEncoder();
    writeFile(repository() / "encoder_recover_pinv.bin", std::string(131072, '\0'));
    auto german = store(PocketTtsLanguage::german24L);
    german.loadIfNeeded();
    writeFile(languageRoot("german_24l") / "constants_bin" / "speaker_proj_weight.bin", std::string(131071, '\0'));
    german.loadMimiEncoderIfNeeded();
    EXPECT_EQ(german.cloneVoice(std::vector<float>(24000, 0.5f)).audioPrompt[3], 0.5f);
    EXPECT_TRUE(logged("PocketTTS projection file speaker_proj_weight.bin has 131071 bytes, expected 131072; ignoring."));
    EXPECT_TRUE(logged("PocketTTS speaker projection assets missing for german_24l (need encoder_recover_pinv.bin at repo "
                       "root and speaker_proj_weight.bin in constants_bin). Live voice cloning will not place the voice "
                       "correctly until they are available (#793)."));

    // Both files right: the frames are reprojected (all-zero matrices give zeros).
    writeFile(languageRoot("german_24l") / "constants_bin" / "speaker_proj_weight.bin", std::string(131072, '\0'));
    EXPECT_EQ(german.cloneVoice(std::vector<float>(24000, 0.5f)).audioPrompt[3], 0.f);
}

}  // namespace
}  // namespace kestrune::tts
