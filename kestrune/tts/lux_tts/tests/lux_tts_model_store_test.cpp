#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/lux_tts/assets/lux_tts_model_store.hpp"
#include "kestrune/tts/lux_tts/assets/lux_tts_resource_downloader.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;

// A model folder that passes its input through, at `repository`/`name`.mlmodelc.
void writeModel(const fs::path& repository, const std::string& name) {
    const fs::path path(name);
    fs::create_directories(repository / path.parent_path());
    test_support::ml::writePassThroughModel(repository / path.parent_path(), path.filename().string());
}

void writeRepository(const fs::path& repository, const std::string& variant) {
    writeModel(repository, variant + "/TextEncoder");
    writeModel(repository, variant + "/FmDecoder");
    writeModel(repository, "vocoder/Vocoder282");
    writeModel(repository, "vocoder/Vocoder555");
    std::ofstream(repository / "tokens.txt") << "_\t0\na\t1\n";
    std::ofstream(repository / "config.json") << "{}";
}

template <class Call>
LuxTtsError::Kind failureKind(Call call, std::string* text = nullptr) {
    try {
        call();
    } catch (const LuxTtsError& error) {
        if (text) *text = error.what();
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return LuxTtsError::Kind::notInitialized;
}

class LuxTtsModelStoreTest : public kestrune::testing::HubFixture {
protected:
    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    fs::path root() const { return temp.path() / "root"; }
};

TEST_F(LuxTtsModelStoreTest, CompleteRepositoryLoadsWithoutARequestAndPerModelComputeUnits) {
    writeRepository(root() / "luxtts", "ane");
    LuxTtsModelStore store(root(), "ane", std::nullopt);
    EXPECT_EQ(failureKind([&] { store.vocoder(282); }), LuxTtsError::Kind::notInitialized);
    EXPECT_EQ(failureKind([&] { store.textEncoder(); }), LuxTtsError::Kind::notInitialized);
    EXPECT_EQ(failureKind([&] { store.tokenizer(); }), LuxTtsError::Kind::notInitialized);

    store.loadIfNeeded();
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_TRUE(logged("LuxTTS assets found in cache at " + (root() / "luxtts").string()));
    EXPECT_TRUE(logged("Loaded ane/TextEncoder.mlmodelc"));
    EXPECT_EQ(store.textEncoder()->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    EXPECT_EQ(store.fmDecoder()->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    EXPECT_EQ(store.tokenizer().padId(), 0);

    // Any bucket but 282 takes the 555-frame vocoder, kept under the value asked for.
    const auto for300 = store.vocoder(300);
    EXPECT_EQ(for300->configuration().computeUnits, ComputeUnits::cpuAndGPU);
    EXPECT_EQ(store.vocoder(300), for300);
    EXPECT_NE(store.vocoder(555), for300);
    EXPECT_TRUE(logged("Loaded vocoder/Vocoder555.mlmodelc"));

    store.unload();
    EXPECT_EQ(failureKind([&] { store.fmDecoder(); }), LuxTtsError::Kind::notInitialized);
    EXPECT_NE(store.vocoder(282), nullptr);  // the folder is remembered
}

TEST_F(LuxTtsModelStoreTest, VariantSpellingAndOverrideDecideComputeUnits) {
    writeRepository(root() / "luxtts", "ANE");
    LuxTtsModelStore upper(root(), "ANE", std::nullopt);
    upper.loadIfNeeded();
    EXPECT_EQ(upper.textEncoder()->configuration().computeUnits, ComputeUnits::cpuAndGPU);

    writeRepository(root() / "luxtts", "gpu");
    LuxTtsModelStore overridden(root(), "gpu", ComputeUnits::cpuOnly);
    overridden.loadIfNeeded();
    EXPECT_EQ(overridden.fmDecoder()->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(overridden.vocoder(282)->configuration().computeUnits, ComputeUnits::cpuOnly);
}

TEST_F(LuxTtsModelStoreTest, AMissingFileFetchesTheRepository) {
    const fs::path served = temp.path() / "served";
    writeRepository(served, "gpu");
    test_support::addFolder(hub, "Ambrevo/luxtts-coreml", served);
    writeRepository(root() / "luxtts", "gpu");
    fs::remove(root() / "luxtts" / "config.json");

    LuxTtsModelStore store(root(), "gpu", std::nullopt);
    store.loadIfNeeded();
    EXPECT_TRUE(logged("Downloading LuxTTS CoreML assets (gpu/) from the model hub\u2026"));
    EXPECT_FALSE(requestsFor("config.json").empty());
    EXPECT_TRUE(fs::exists(root() / "luxtts" / "config.json"));
    EXPECT_NE(store.textEncoder(), nullptr);
}

TEST_F(LuxTtsModelStoreTest, ReportsDownloadMissingAndBrokenModels) {
    hub.updateFaults([](auto& faults) { faults.listingStatus = 500; });
    std::string text;
    EXPECT_EQ(failureKind([&] { LuxTtsResourceDownloader::ensureModels(root(), "gpu"); }, &text),
              LuxTtsError::Kind::downloadFailed);
    EXPECT_TRUE(text.starts_with("LuxTTS model download failed: ")) << text;

    writeRepository(root() / "luxtts", "gpu");
    fs::remove_all(root() / "luxtts" / "vocoder" / "Vocoder282.mlmodelc");
    fs::remove_all(root() / "luxtts" / "gpu" / "FmDecoder.mlmodelc");
    fs::create_directories(root() / "luxtts" / "gpu" / "FmDecoder.mlmodelc");
    std::ofstream(root() / "luxtts" / "vocoder" / "Vocoder282.mlmodelc") << "not a model";
    LuxTtsModelStore store(root(), "gpu", std::nullopt);
    EXPECT_EQ(failureKind([&] { store.loadIfNeeded(); }, &text), LuxTtsError::Kind::corruptedModel);
    EXPECT_TRUE(text.starts_with("LuxTTS model gpu/FmDecoder.mlmodelc failed to load: ")) << text;
    // The encoder loaded first stands for a loaded store; the decoder stays missing.
    store.loadIfNeeded();
    EXPECT_EQ(failureKind([&] { store.fmDecoder(); }), LuxTtsError::Kind::notInitialized);
    EXPECT_EQ(failureKind([&] { store.vocoder(282); }), LuxTtsError::Kind::corruptedModel);
    fs::remove(root() / "luxtts" / "vocoder" / "Vocoder282.mlmodelc");
    EXPECT_EQ(failureKind([&] { store.vocoder(282); }, &text), LuxTtsError::Kind::modelFileNotFound);
    EXPECT_EQ(text, "LuxTTS model file not found: vocoder/Vocoder282.mlmodelc");
}

}  // namespace
}  // namespace kestrune::tts
