#include "kestrune/tts/style_tts2/assets/style_tts2_resource_downloader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_text_cleaner.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "kestrune/tts/tests/tiny_kokoro_models.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using tarvenic::hub::testing_support::ScopedEnvironment;

constexpr const char* styleRepo = "Ambrevo/StyleTTS-2-coreml";
using testing::kokoroRepo;

class StyleTTS2ResourceDownloaderTest : public kestrune::testing::HubFixture {
protected:
    fs::path modelsRoot() const { return temp.path() / ".cache" / "kestrune" / "Models"; }
    static void touchBundle(const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / "model.mil") << "x";
    }
    bool logged(const std::string& message) const {
        const auto messages = const_cast<kestrune::testing::CapturedLog&>(captured).log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    ScopedEnvironment home{"HOME", temp.path().string()};
};

TEST_F(StyleTTS2ResourceDownloaderTest, CompleteFoldersAreUsedWithoutARequest) {
    const fs::path repository = modelsRoot() / "styletts2";
    for (const auto& name : ModelNames::StyleTTS2::requiredModels()) touchBundle(repository / name);
    EXPECT_EQ(StyleTTS2ResourceDownloader::ensureDefaultModels(), repository);
    EXPECT_TRUE(logged("StyleTTS2 default models found in cache at " + repository.string()));
    try {
        StyleTTS2ResourceDownloader::ensureBucket(100, repository);
        FAIL();
    } catch (const StyleTTS2Error& error) {
        EXPECT_EQ(error.kind(), StyleTTS2Error::Kind::noBucketAvailable);
        EXPECT_STREQ(error.what(), "No StyleTTS2 token-axis bucket fits 100 tokens (max bucket = 256).");
    }
    fs::create_directories(modelsRoot() / "kokoro");
    std::ofstream(modelsRoot() / "kokoro" / "us_lexicon_cache.json") << "{}";
    EXPECT_EQ(StyleTTS2ResourceDownloader::ensureLexiconCache(), modelsRoot() / "kokoro");
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(StyleTTS2ResourceDownloaderTest, AMissingBucketBundleIsFetchedWithItsVariant) {
    const fs::path repository = temp.path() / "root" / "styletts2";
    touchBundle(repository / "fused_diffusion_sampler_fp16_t64.mlmodelc");
    hub.addFile(styleRepo, "iteration_3/compiled/bert_fp16_t64.mlmodelc/model.mil", "bert");
    hub.addFile(styleRepo, "iteration_3/compiled/bert_fp16_t128.mlmodelc/model.mil", "other bucket");
    StyleTTS2ResourceDownloader::ensureBucket(64, repository);
    EXPECT_TRUE(logged("Fetching StyleTTS2 bucket T=64 (1 bundles)"));
    EXPECT_EQ(tarvenic::hub::testing_support::readFile(repository / "bert_fp16_t64.mlmodelc" / "model.mil"), "bert");
    EXPECT_FALSE(fs::exists(repository / "bert_fp16_t128.mlmodelc"));

    hub.updateFaults([](auto& faults) { faults.listingStatus = 500; });
    try {
        StyleTTS2ResourceDownloader::ensureBucket(128, repository);
        FAIL();
    } catch (const StyleTTS2Error& error) {
        EXPECT_EQ(error.kind(), StyleTTS2Error::Kind::downloadFailed);
        EXPECT_TRUE(std::string(error.what()).starts_with("StyleTTS2 download failed: bucket T=128 \u2014 ")) << error.what();
    }
}

TEST_F(StyleTTS2ResourceDownloaderTest, AnUnusableRegistryAddressIsADownloadFailure) {
    ScopedEnvironment registry{"REGISTRY_URL", "not a url"};
    try {
        StyleTTS2ResourceDownloader::ensureLexiconCache();
        FAIL();
    } catch (const StyleTTS2Error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("StyleTTS2 download failed: us_lexicon_cache.json: "))
            << error.what();
    }
    EXPECT_TRUE(fs::is_directory(modelsRoot() / "kokoro"));
}

// The generated lexicon and tiny model folders served by the hub, through to phonemes.
TEST_F(StyleTTS2ResourceDownloaderTest, FetchedAssetsMakeTheFrontEndSpeak) {
    test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));
    const fs::path models = temp.path() / "g2p-models";
    testing::writeG2PModels(models, testing::successorTable(8, 2, {}), 8);
    testing::writeG2PVocabulary(models, {{"grapheme_to_id", nlohmann::json::object()},
                                         {"id_to_phoneme", nlohmann::json::object()}});
    test_support::addFolder(hub, kokoroRepo, models);

    EXPECT_EQ(StyleTTS2ResourceDownloader::ensureG2PAssets(), modelsRoot() / "kokoro");
    const fs::path kokoro = StyleTTS2ResourceDownloader::ensureLexiconCache();
    for (const char* name : {"G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc", "g2p_vocab.json", "us_lexicon_cache.json"}) {
        EXPECT_TRUE(fs::exists(kokoro / name)) << name;
    }
    G2PModel g2p;
    g2p.ensureModelsAvailable();

    std::set<std::string, std::less<>> allowed;
    for (const auto& [symbol, id] : StyleTTS2TextCleaner::dictionary()) allowed.insert(symbol);
    LexiconAssetCache cache;
    cache.ensureLoaded(kokoro, allowed);
    auto [word, caseSensitive] = cache.lexicons();
    const StyleTTS2Phonemizer phonemizer(std::move(word), std::move(caseSensitive), g2p);
    EXPECT_EQ(phonemizer.phonemize("Hello, world!"), "həlˈoʊ , wˈɜɹld !");
}

}  // namespace
}  // namespace kestrune::tts
