#include <gtest/gtest.h>

#include "kestrune/shared/retry_policy.hpp"
#include "kestrune/shared/synthesis_model_names.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_resource_downloader.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_hub_fixture.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Downloader = PocketTtsResourceDownloader;
using Placement = PocketTtsModelPlacement;
using Precision = PocketTtsPrecision;
using tarvenic::hub::testing_support::readFile;
using tarvenic::hub::testing_support::writeFile;

class PocketTtsResourceDownloaderTest : public testing::PocketTtsHubFixture {
protected:
    fs::path ensureEnglish(Precision precision = Precision::fp16, Placement placement = Placement::gpu) {
        return Downloader::ensureModels(PocketTtsLanguage::english, base(), precision, placement);
    }
};

TEST(PocketTtsSkipRule, DecidesByTheFirstRuleThatApplies) {
    const auto required = ModelNames::PocketTTS::requiredModels(PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu);
    struct Case {
        const char* path;
        bool skipped;
    };
    for (auto c : {Case{"v2.1/english/.DS_Store", true}, Case{"v2.1/english/verify.wav", true},
                   Case{"v2.1/english/mimi_decoder.mlpackage", true}, Case{"v2.1/english/x.mlpackage/Data/weights.bin", true},
                   Case{"v2.1/english/flowlm_stepv2.mlmodelc/weights/weight.bin", true},
                   Case{"v2.1/english/mimi_encoderv3.mlmodelc/model.mil", true}, Case{"v2.1/english/constants/a.npy", true},
                   Case{"v2.1/english/mimi_decoder.mlmodelc/constants/x", true},
                   Case{"v2.1/english/flowlm_step.mlmodelc/weights/weight.bin", false},
                   Case{"v2.1/english/flowlm_step.mlmodelc/inner/flowlm_stepv2.mlmodelc/x", false},
                   Case{"v2.1/english/constants_bin/alba.safetensors", false}, Case{"v2.1/english/README.md", false},
                   Case{"v2.1//english/Verify.wav", false}}) {
        EXPECT_EQ(Downloader::shouldSkipAsset(c.path, required), c.skipped) << c.path;
    }
}

TEST_F(PocketTtsResourceDownloaderTest, DownloadsAMissingPackWithoutWhatThePlacementDoesNotUse) {
    servePack("english", {.bosBeforeVoice = false});
    for (const char* extra : {"v2.1/english/verify.wav", "v2.1/english/cond_prefill.mlpackage/x",
                              "v2.1/english/mimi_encoderv3.mlmodelc/model.mil", "v2.1/english/flowlm_stepv2.mlmodelc/model.mil",
                              "v2.1/english/constants/x", "v2.1/english/README.md"}) {
        serve(extra, "extra");
    }
    const fs::path root = ensureEnglish();
    EXPECT_EQ(root, languageRoot("english"));
    EXPECT_TRUE(logged("Downloading PocketTTS english (fp16) language pack from the model hub (v2.1/english)..."));
    for (const char* name : {"cond_prefill.mlmodelc/model.mil", "flowlm_step.mlmodelc/model.mil", "mimi_decoder.mlmodelc",
                             "flow_decoder_fused.mlmodelc", "constants_bin/alba.safetensors", "README.md"}) {
        EXPECT_TRUE(fs::exists(root / name)) << name;
    }
    for (const char* name : {"verify.wav", "cond_prefill.mlpackage/x", "mimi_encoderv3.mlmodelc/model.mil",
                             "flowlm_stepv2.mlmodelc/model.mil", "constants/x"}) {
        EXPECT_FALSE(fs::exists(root / name)) << name;
        EXPECT_TRUE(requestsFor(std::string("/resolve/main/v2.1/english/") + name).empty()) << name;
    }
    EXPECT_FALSE(fs::exists(root / "constants"));
    // The download path runs no bos_before_voice backfill.
    EXPECT_TRUE(requestsFor("bos_before_voice.bin").empty());
}

TEST_F(PocketTtsResourceDownloaderTest, ACachedPackIsTidiedAndBackfilledWithoutListing) {
    tiny_pocket_tts::writePack(languageRoot("english"), {.bosBeforeVoice = false});
    fs::create_directories(languageRoot("english") / "flowlm_stepv2.mlmodelc");
    serve("v2.1/english/constants_bin/bos_before_voice.bin", std::string(4096, 'b'));
    EXPECT_EQ(ensureEnglish(), languageRoot("english"));
    EXPECT_TRUE(logged("PocketTTS english (fp16) models found in cache"));
    EXPECT_TRUE(logged("Removed unused PocketTTS variant on disk: flowlm_stepv2.mlmodelc"));
    EXPECT_FALSE(fs::exists(languageRoot("english") / "flowlm_stepv2.mlmodelc"));
    EXPECT_TRUE(logged("Backfilling bos_before_voice.bin for cached english pack..."));
    EXPECT_TRUE(logged("Wrote bos_before_voice.bin (4096 bytes)"));
    EXPECT_EQ(readFile(languageRoot("english") / "constants_bin" / "bos_before_voice.bin"), std::string(4096, 'b'));
    ASSERT_EQ(hub.requests().size(), 1u);
    EXPECT_TRUE(requestsFor("/api/").empty());

    // Present now: no request. A 6-layer pack gets no projection backfills.
    hub.clearRequests();
    ensureEnglish();
    EXPECT_TRUE(hub.requests().empty());

    // An unreachable file only warns.
    fs::remove(languageRoot("english") / "constants_bin" / "bos_before_voice.bin");
    hub.updateFaults([](auto& f) { f.fileStatus = 500; });
    EXPECT_EQ(ensureEnglish(), languageRoot("english"));
    EXPECT_TRUE(logged("Failed to backfill bos_before_voice.bin for english: Unexpected response (status 500) while "
                       "downloading bos_before_voice.bin (english). Cloned-voice v1 prefill will fail until this file is "
                       "available; shipped snapshot voices are unaffected."));
}

TEST_F(PocketTtsResourceDownloaderTest, A24LayerPackGetsTheProjectionBackfills) {
    tiny_pocket_tts::writePack(languageRoot("german_24l"), {.layers = 24});
    serve("v2.1/german_24l/constants_bin/speaker_proj_weight.bin", std::string(131072, 's'));
    serve("encoder_recover_pinv.bin", std::string(131072, 'e'));
    Downloader::ensureModels(PocketTtsLanguage::german24L, base(), Precision::fp16, Placement::gpu);
    EXPECT_TRUE(logged("Backfilled speaker_proj_weight.bin for german_24l (131072 bytes)"));
    EXPECT_TRUE(logged("Fetching encoder_recover_pinv.bin (voice-clone reprojection)..."));
    EXPECT_TRUE(logged("Wrote encoder_recover_pinv.bin (131072 bytes)"));
    EXPECT_EQ(readFile(repository() / "encoder_recover_pinv.bin"), std::string(131072, 'e'));

    // Missing upstream: a debug line for the weights, a warning for the matrix; still returns.
    fs::remove(languageRoot("german_24l") / "constants_bin" / "speaker_proj_weight.bin");
    fs::remove(repository() / "encoder_recover_pinv.bin");
    hub.updateFaults([](auto& f) { f.fileStatus = 404; });
    Downloader::ensureModels(PocketTtsLanguage::german24L, base(), Precision::fp16, Placement::gpu);
    EXPECT_TRUE(logged("No speaker_proj_weight.bin for german_24l (Unexpected response (status 404) while downloading "
                       "speaker_proj_weight.bin (german_24l)); voice cloning there is unaffected or unsupported."));
    EXPECT_TRUE(logged("Failed to fetch encoder_recover_pinv.bin: Unexpected response (status 404) while downloading "
                       "encoder_recover_pinv.bin. Non-English live voice cloning will not re-project correctly until it "
                       "is available; other paths are unaffected."));
}

TEST_F(PocketTtsResourceDownloaderTest, TheStatePlacementNeedsAModelTheHubDoesNotPublish) {
    servePack("english");
    const std::string error = failure([&] { ensureEnglish(Precision::fp16, Placement::aneState); });
    EXPECT_EQ(error.rfind("Model pocket_state.mlmodelc is required for the `.aneState` placement but is not published "
                          "upstream.",
                          0),
              0u)
        << error;
    EXPECT_NE(error.find((languageRoot("english") / "pocket_state.mlmodelc").string() + ". not found"), std::string::npos);
    // What the download fetched stays; the gpu models were filtered out.
    EXPECT_TRUE(fs::exists(languageRoot("english") / "mimi_decoder.mlmodelc"));
    EXPECT_FALSE(fs::exists(languageRoot("english") / "cond_prefill.mlmodelc"));
}

TEST_F(PocketTtsResourceDownloaderTest, FetchesBuiltInVoicesByTheirFilteredName) {
    tiny_pocket_tts::writePack(languageRoot("english"));
    const fs::path root = languageRoot("english");
    EXPECT_TRUE(Downloader::ensureVoice("alba", PocketTtsLanguage::english, root).cacheSnapshot);
    EXPECT_TRUE(hub.requests().empty());

    EXPECT_EQ(failure([&] { Downloader::ensureVoice("my voice-2!", PocketTtsLanguage::english, root); }),
              "Unexpected response (status 404) while downloading myvoice2 voice prompt (english)");
    EXPECT_FALSE(fs::exists(root / "constants_bin" / "myvoice2.safetensors"));
    EXPECT_EQ(failure([&] { Downloader::ensureVoice("../", PocketTtsLanguage::english, root); }),
              "Processing failed: Invalid voice name: ../");
    EXPECT_EQ(requestsFor("/resolve/").size(), 1u);

    serve("v2.1/english/constants_bin/myvoice2.safetensors", tiny_pocket_tts::voiceSafetensors(6, 2));
    const auto voice = Downloader::ensureVoice("my voice-2!", PocketTtsLanguage::english, root);
    EXPECT_EQ(voice.cacheSnapshot->cacheSeqLen, 2);
    EXPECT_TRUE(fs::exists(root / "constants_bin" / "myvoice2.safetensors"));
    EXPECT_TRUE(logged("Downloading voice 'myvoice2' for english from the model hub (myvoice2.safetensors)..."));
    EXPECT_TRUE(logged("Downloaded voice 'myvoice2' (" + std::to_string(fs::file_size(root / "constants_bin" / "myvoice2.safetensors") / 1024) + " KB)"));
}

TEST_F(PocketTtsResourceDownloaderTest, PerLanguageEncoderFallsBackOnAnythingButCancellation) {
    hub.updateFaults([](auto& f) { f.listingStatus = 500; });
    EXPECT_EQ(Downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, base()), std::nullopt);
    const auto warnings = loggedStartingWith("Failed to fetch per-language Mimi encoder for german: ");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].ends_with(". Falling back to the shared encoder + reprojection (#793).")) << warnings[0];

    std::stop_source cancelled;
    cancelled.request_stop();
    try {
        Downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, base(), cancelled.get_token());
        ADD_FAILURE() << "no cancellation";
    } catch (...) {
        EXPECT_TRUE(RetryPolicy::isCancellation(std::current_exception()));
    }
    EXPECT_EQ(loggedStartingWith("Failed to fetch per-language Mimi encoder for german: ").size(), 1u);
}

TEST_F(PocketTtsResourceDownloaderTest, AnIncompletePerLanguageEncoderIsFetchedOnceMoreThenLeft) {
    hub.updateFaults([](auto&) {});
    serve("v2.1/german/mimi_encoderv3.mlmodelc/readme.txt", "not a model");
    EXPECT_EQ(Downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, base()), std::nullopt);
    EXPECT_TRUE(logged("Per-language Mimi encoder bundle for german is corrupt after resume; clearing and re-downloading "
                       "once..."));
    EXPECT_TRUE(logged("Per-language Mimi encoder unavailable or incomplete for german; falling back to the shared "
                       "encoder + reprojection."));
    EXPECT_EQ(requestsFor("readme.txt").size(), 2u);
    EXPECT_TRUE(fs::exists(languageRoot("german") / "mimi_encoderv3.mlmodelc" / "readme.txt"));

    // A complete bundle is returned without the network.
    fs::remove_all(languageRoot("german") / "mimi_encoderv3.mlmodelc");
    fs::rename(tiny_pocket_tts::writeMimiEncoder(languageRoot("german")), languageRoot("german") / "mimi_encoderv3.mlmodelc");
    hub.clearRequests();
    EXPECT_EQ(Downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, base()),
              languageRoot("german") / "mimi_encoderv3.mlmodelc");
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(PocketTtsResourceDownloaderTest, SharedEncoderComesFromTheTopOfTheRepository) {
    const auto served = temp.path() / "encoder";
    test_support::addFolder(hub, testing::pocketRepo, tiny_pocket_tts::writeMimiEncoder(served), "mimi_encoderv2.mlmodelc/");
    const fs::path bundle = Downloader::ensureMimiEncoder(base());
    EXPECT_EQ(bundle, repository() / "mimi_encoderv2.mlmodelc");
    EXPECT_TRUE(fs::exists(bundle / "model.mil"));
    EXPECT_TRUE(logged("Downloading Mimi encoder for voice cloning..."));
    hub.clearRequests();
    EXPECT_EQ(Downloader::ensureMimiEncoder(base()), bundle);
    EXPECT_TRUE(logged("Mimi encoder found in cache"));
    EXPECT_TRUE(hub.requests().empty());
}

}  // namespace
}  // namespace kestrune::tts
