#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_model_cache_migration.hpp"
#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_resource_downloader.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"
#include "kestrune/tts/tests/tiny_kokoro_models.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;
using tarvenic::hub::testing_support::readFile;
using Downloader = KokoroAneResourceDownloader;

using testing::kokoroRepo;

// A tiny stage bundle; a flexible input makes the compiler's flexible-shape attribute appear.
void writeBundle(const fs::path& folder, const std::string& bundle, bool flexible) {
    ModelBuilder builder(bundle.substr(0, bundle.size() - std::string(".mlmodelc").size()));
    auto& f = builder.function("main");
    if (flexible) {
        f.input("x", {"fp32", {1, -1}}, {{1, 1}, {1, -1}});
        f.op("mul", {{"x", var("x")}, {"y", f32(2)}}, {"fp32", {1, -1}}, "y");
    } else {
        f.input("x", {"fp32", {1, 4}});
        f.op("mul", {{"x", var("x")}, {"y", f32(2)}}, {"fp32", {1, 4}}, "y");
    }
    f.output("y");
    builder.write(folder);
}

std::string packBytes(std::size_t bytes) { return std::string(bytes, '\x01'); }

class KokoroAneDownloadTest : public kestrune::testing::HubFixture {
protected:
    fs::path models() const { return temp.path() / "models"; }
    fs::path ane() const { return models() / "kokoro-82m-coreml" / "ANE"; }
    // A complete current model set for the "ANE" folder.
    void writeModelSet(const fs::path& folder, bool flexible = true) {
        for (const auto& name : ModelNames::KokoroAne::requiredCoreMLModels()) writeBundle(folder, name, flexible);
        tarvenic::hub::testing_support::writeFile(folder / "vocab.json", R"({"a": 1})");
        tarvenic::hub::testing_support::writeFile(folder / "af_heart.bin", packBytes(KokoroAneVoicePack::binarySize));
    }
    void serveModelSet(bool flexible = true) {
        writeModelSet(temp.path() / "served", flexible);
        test_support::addFolder(hub, kokoroRepo, temp.path() / "served", "ANE/");
    }
    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::string migrationFailure() {
        try {
            Downloader::ensureModels(KokoroAneVariant::english, models());
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
    static bool current(const fs::path& bundle) { return KokoroAneModelCompatibility::hasFlexibleShapeInformation(bundle); }
};

TEST_F(KokoroAneDownloadTest, ACompleteModelSetIsUsedAsItIs) {
    writeModelSet(ane());
    for (auto variant : {KokoroAneVariant::english, KokoroAneVariant::spanish, KokoroAneVariant::french}) {
        EXPECT_EQ(Downloader::ensureModels(variant, models()), ane());
    }
    EXPECT_TRUE(logged("Kokoro models (french) found in cache at " + ane().string()));
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(KokoroAneDownloadTest, AMissingFileBringsTheModelSet) {
    serveModelSet();
    writeModelSet(ane());
    fs::remove(ane() / "vocab.json");
    EXPECT_EQ(Downloader::ensureModels(KokoroAneVariant::spanish, models()), ane());
    EXPECT_EQ(readFile(ane() / "vocab.json"), R"({"a": 1})");
    EXPECT_TRUE(logged("Downloading Kokoro models (spanish) from the model hub..."));
}

TEST_F(KokoroAneDownloadTest, LegacyBundlesAreReplacedInNameOrder) {
    serveModelSet();
    writeModelSet(ane());
    writeBundle(ane(), "KokoroVocoder.mlmodelc", false);
    fs::remove_all(ane() / "KokoroAlbert.mlmodelc");
    writeBundle(ane(), "KokoroAlbert.mlmodelc", false);
    fs::remove(ane() / "KokoroTail_v2.mlmodelc" / "model.mil");  // unreadable counts as legacy
    Downloader::ensureModels(KokoroAneVariant::english, models());
    EXPECT_TRUE(logged("Replacing legacy Kokoro ANE bundles without OS 27 flexible-shape metadata: "
                       "KokoroAlbert.mlmodelc, KokoroTail_v2.mlmodelc, KokoroVocoder.mlmodelc"));
    EXPECT_TRUE(logged("Kokoro ANE flexible-shape cache migration completed"));
    for (const auto& name : ModelNames::KokoroAne::requiredCoreMLModels()) {
        EXPECT_TRUE(current(ane() / name)) << name;
        EXPECT_FALSE(fs::exists(ane() / (name + ".pre-flexible-shape-migration"))) << name;
    }
}

TEST_F(KokoroAneDownloadTest, AFailedReplacementPutsTheOldBundlesBack) {
    writeModelSet(ane());
    writeBundle(ane(), "KokoroVocoder.mlmodelc", false);
    const std::string oldVocoder = readFile(ane() / "KokoroVocoder.mlmodelc" / "model.mil");

    hub.updateFaults([](auto& faults) { faults.listingStatus = 500; });
    EXPECT_NE(migrationFailure(), "no error");
    EXPECT_EQ(readFile(ane() / "KokoroVocoder.mlmodelc" / "model.mil"), oldVocoder);
    EXPECT_FALSE(fs::exists(ane() / "KokoroVocoder.mlmodelc.pre-flexible-shape-migration"));

    hub.updateFaults([](auto& faults) { faults.listingStatus.reset(); });
    serveModelSet(false);  // the hub still offers the old release
    EXPECT_EQ(migrationFailure(), "KokoroAne download failed: Replacement bundles still lack FlexibleShapeInformation: "
                                  "KokoroVocoder.mlmodelc");
    EXPECT_EQ(readFile(ane() / "KokoroVocoder.mlmodelc" / "model.mil"), oldVocoder);
}

TEST_F(KokoroAneDownloadTest, AnInterruptedMigrationIsFinishedOrUndone) {
    serveModelSet();
    writeModelSet(ane());
    // A good replacement whose backup was left behind: the backup goes, nothing is fetched.
    writeBundle(ane() / "KokoroNoise_v2.mlmodelc.pre-flexible-shape-migration.tmp", "KokoroNoise_v2.mlmodelc", false);
    fs::rename(ane() / "KokoroNoise_v2.mlmodelc.pre-flexible-shape-migration.tmp" / "KokoroNoise_v2.mlmodelc",
               ane() / "KokoroNoise_v2.mlmodelc.pre-flexible-shape-migration");
    Downloader::ensureModels(KokoroAneVariant::english, models());
    EXPECT_FALSE(fs::exists(ane() / "KokoroNoise_v2.mlmodelc.pre-flexible-shape-migration"));
    EXPECT_TRUE(hub.requests().empty());

    // A backup without its bundle: put back, found legacy, replaced in the same call.
    fs::rename(ane() / "KokoroAlbert.mlmodelc", ane() / "KokoroAlbert.mlmodelc.pre-flexible-shape-migration");
    writeBundle(temp.path() / "legacy", "KokoroAlbert.mlmodelc", false);
    fs::remove_all(ane() / "KokoroAlbert.mlmodelc.pre-flexible-shape-migration");
    fs::rename(temp.path() / "legacy" / "KokoroAlbert.mlmodelc", ane() / "KokoroAlbert.mlmodelc.pre-flexible-shape-migration");
    Downloader::ensureModels(KokoroAneVariant::english, models());
    EXPECT_TRUE(logged("Recovered interrupted Kokoro ANE cache migration for KokoroAlbert.mlmodelc"));
    EXPECT_TRUE(current(ane() / "KokoroAlbert.mlmodelc"));
    EXPECT_FALSE(fs::exists(ane() / "KokoroAlbert.mlmodelc.pre-flexible-shape-migration"));
}

TEST_F(KokoroAneDownloadTest, VoicePacksComeInBinaryOrJSONForm) {
    const fs::path zh = models() / "kokoro-82m-coreml" / "ANE-zh";
    hub.addFile(kokoroRepo, "ANE/af_heart.bin", packBytes(KokoroAneVoicePack::binarySize));
    hub.addFile(kokoroRepo, "ANE-zh/voices/zf_001.bin", packBytes(KokoroAneVoicePack::binarySize));
    hub.addFile(kokoroRepo, "ANE/afbella.bin", packBytes(KokoroAneVoicePack::binarySize - 1));
    hub.addFile(kokoroRepo, "ANE-zh/voices/zf_002.bin", packBytes(KokoroAneVoicePack::binarySize + 1));
    nlohmann::json pack = nlohmann::json::object();
    for (int row = 1; row <= 510; ++row) pack[std::to_string(row)] = std::vector<double>(256, row / 512.0);
    hub.addFile(kokoroRepo, "voices/afbella.json", pack.dump());
    pack["510"].erase(0);
    hub.addFile(kokoroRepo, "voices/af_sky.json", pack.dump());

    EXPECT_EQ(Downloader::ensureVoicePack("af_heart", ane(), KokoroAneVariant::english), ane() / "af_heart.bin");
    EXPECT_EQ(fs::file_size(ane() / "af_heart.bin"), KokoroAneVoicePack::binarySize);
    EXPECT_EQ(Downloader::ensureVoicePack("zf_001", zh, KokoroAneVariant::mandarin), zh / "voices" / "zf_001.bin");

    // A binary answer of the wrong length: the JSON form for English, nothing for Mandarin.
    const fs::path bella = Downloader::ensureVoicePack("af bella!", ane(), KokoroAneVariant::english);
    EXPECT_EQ(bella, ane() / "afbella.bin");
    const auto messages = captured.log().messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.starts_with("Converted voice pack 'afbella' from voices/afbella.json (") &&
               message.ends_with(" KB \u2192 510 KB)");
    }));
    EXPECT_FLOAT_EQ(KokoroAneVoicePack::load(bella).slice(2).first.front(), 2 / 512.0f);

    const auto voiceError = [](auto call) -> std::string {
        try {
            call();
        } catch (const KokoroAneError& error) {
            return error.what();
        }
        return "no error";
    };
    const std::string mandarin = voiceError([&] { Downloader::ensureVoicePack("zf_002", zh, KokoroAneVariant::mandarin); });
    EXPECT_TRUE(mandarin.starts_with("KokoroAne voice 'zf_002' is not available for the mandarin variant. Available: af_maple, "));
    EXPECT_FALSE(fs::exists(zh / "voices" / "zf_002.bin"));
    EXPECT_EQ(voiceError([&] { Downloader::ensureVoicePack("af_sky", ane(), KokoroAneVariant::english); }),
              KokoroAneError::voiceNotFound("af_sky", KokoroAneVariant::english, KokoroAneConstants::englishVoices()).what());
    EXPECT_FALSE(fs::exists(ane() / "af_sky.bin"));
    EXPECT_EQ(voiceError([&] { Downloader::ensureVoicePack("!!!", ane(), KokoroAneVariant::english); }),
              "KokoroAne download failed: Invalid voice name: !!!");

    // A name cannot climb out of the folder, and a present file is trusted whatever its size.
    tarvenic::hub::testing_support::writeFile(ane() / "x.bin", "short");
    hub.clearRequests();
    EXPECT_EQ(Downloader::ensureVoicePack("../x", ane(), KokoroAneVariant::english), ane() / "x.bin");
    EXPECT_TRUE(hub.requests().empty());
}

}  // namespace
}  // namespace kestrune::tts
