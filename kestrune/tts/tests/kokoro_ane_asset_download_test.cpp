#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_resource_downloader.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_model_store.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "kestrune/tts/tests/tiny_kokoro_models.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Downloader = KokoroAneResourceDownloader;
using tarvenic::hub::testing_support::readFile;
using tarvenic::hub::testing_support::writeFile;

using testing::kokoroRepo;
using testing::failure;

class KokoroAneAssetDownloadTest : public kestrune::testing::HubFixture {
protected:
    void TearDown() override {
        Downloader::setJapaneseAssetCheck({});
        HubFixture::TearDown();
    }
    fs::path models() const { return temp.path() / "models"; }
    fs::path zh() const { return models() / "kokoro-82m-coreml" / "ANE-zh"; }
    fs::path ja() const { return models() / "kokoro-82m-coreml" / "ANE-ja"; }
    void serve(const std::string& path, const std::string& content) { hub.addFile(kokoroRepo, path, content); }
    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
};

TEST_F(KokoroAneAssetDownloadTest, FetchesMissingPinyinTablesAndThrowsWhenOneCannotBeHad) {
    serve("ANE-zh/assets/pinyin_phrases.bin", "phrases");
    writeFile(zh() / "g2p" / "pinyin_single.bin", "cached");
    EXPECT_EQ(Downloader::ensureMandarinG2P(zh()), zh() / "g2p");
    EXPECT_EQ(readFile(zh() / "g2p" / "pinyin_phrases.bin"), "phrases");
    EXPECT_EQ(readFile(zh() / "g2p" / "pinyin_single.bin"), "cached");
    EXPECT_EQ(hub.requests().size(), 1u);
    EXPECT_TRUE(logged("Downloading Mandarin G2P asset 'pinyin_phrases.bin' from "
                       "Ambrevo/kokoro-82m-coreml/ANE-zh/assets/..."));

    fs::remove(zh() / "g2p" / "pinyin_single.bin");
    EXPECT_EQ(failure([&] { Downloader::ensureMandarinG2P(zh()); }),
              "Unexpected response (status 404) while downloading Mandarin G2P asset pinyin_single.bin");
}

TEST_F(KokoroAneAssetDownloadTest, AMissingJiebaTableDisablesSegmentationWithoutTryingTheRest) {
    serve("ANE-zh/assets/jieba_hmm_start.bin", "start");
    serve("ANE-zh/assets/jieba_hmm_emit.bin", "emit");
    EXPECT_EQ(Downloader::ensureMandarinJiebaHmm(zh()), std::nullopt);
    EXPECT_TRUE(logged("Jieba HMM asset 'jieba_hmm_trans.bin' unavailable (Unexpected response (status 404) while "
                       "downloading jieba HMM asset jieba_hmm_trans.bin); HMM segmentation disabled."));
    EXPECT_EQ(readFile(zh() / "g2p" / "jieba_hmm_start.bin"), "start");
    EXPECT_TRUE(requestsFor("jieba_hmm_emit.bin").empty());

    serve("ANE-zh/assets/jieba_hmm_trans.bin", "trans");
    EXPECT_EQ(Downloader::ensureMandarinJiebaHmm(zh()), zh() / "g2p");
    EXPECT_EQ(requestsFor("jieba_hmm_start.bin").size(), 1u);
    EXPECT_EQ(readFile(zh() / "g2p" / "jieba_hmm_emit.bin"), "emit");
}

TEST_F(KokoroAneAssetDownloadTest, PolyphoneModelNeedsItsSideFilesAndItsBundle) {
    const fs::path g2pw = zh() / "g2pw";
    serve("ANE-zh/g2pw/vocab.txt", "[PAD]\n");
    EXPECT_EQ(Downloader::ensureMandarinG2pw(zh()), std::nullopt);
    EXPECT_TRUE(logged("g2pW asset 'POLYPHONIC_CHARS.txt' unavailable (Unexpected response (status 404) while "
                       "downloading Mandarin g2pW asset POLYPHONIC_CHARS.txt) \u2014 Mandarin G2P will run dict-only"));

    serve("ANE-zh/g2pw/POLYPHONIC_CHARS.txt", "\u884c\n");
    EXPECT_EQ(Downloader::ensureMandarinG2pw(zh()), std::nullopt);
    EXPECT_TRUE(logged("g2pW CoreML bundle missing at " + (g2pw / "g2pw.mlmodelc").string() +
                       " \u2014 Mandarin G2P will run dict-only"));
    EXPECT_EQ(readFile(g2pw / "POLYPHONIC_CHARS.txt"), "\u884c\n");

    fs::create_directories(g2pw / "g2pw.mlmodelc");
    hub.clearRequests();
    EXPECT_EQ(Downloader::ensureMandarinG2pw(zh()), g2pw);
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(KokoroAneAssetDownloadTest, ACachedJapaneseFileFailingItsCheckIsFetchedAgainAlone) {
    const fs::path g2p = ja() / "g2p";
    for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin", "ja_words.txt"}) {
        writeFile(g2p / name, "cached");
        serve(std::string("ANE-ja/assets/") + name, "fresh");
    }
    writeFile(g2p / "matrix.bin", "bad");
    std::vector<std::string> checked;
    Downloader::setJapaneseAssetCheck([&](const std::string& name, const fs::path& file) {
        checked.push_back(name);
        if (readFile(file) == "bad") throw KokoroAneError::inputProcessingFailed("matrix.bin is truncated");
    });
    EXPECT_EQ(Downloader::ensureJapaneseG2P(ja()), g2p);
    EXPECT_EQ(checked, (std::vector<std::string>{"sys.dic", "unk.dic", "char.bin", "matrix.bin", "ja_words.txt"}));
    EXPECT_TRUE(logged("Cached Japanese G2P asset 'matrix.bin' rejected (KokoroAne input processing failed: "
                       "matrix.bin is truncated); re-downloading"));
    EXPECT_EQ(hub.requests().size(), 1u);
    EXPECT_EQ(readFile(g2p / "matrix.bin"), "fresh");
    EXPECT_EQ(readFile(g2p / "sys.dic"), "cached");

    // The dictionary's own checks: the generated files pass, an empty char.bin does not; a
    // missing file is fetched unchecked.
    Downloader::setJapaneseAssetCheck({});
    for (const char* name : {"sys.dic", "unk.dic", "char.bin", "matrix.bin"})
        fs::copy_file(test_support::besideProgram(KESTRUNE_DATA_DIR) / kokoroRepo / "ANE-ja/assets" / name, g2p / name,
                      fs::copy_options::overwrite_existing);
    writeFile(g2p / "char.bin", "");
    fs::remove(g2p / "ja_words.txt");
    hub.clearRequests();
    Downloader::ensureJapaneseG2P(ja());
    EXPECT_EQ(hub.requests().size(), 2u);
    EXPECT_EQ(readFile(g2p / "char.bin"), "fresh");
    EXPECT_EQ(readFile(g2p / "ja_words.txt"), "fresh");
}

TEST_F(KokoroAneAssetDownloadTest, LexiconFilesComeFromTheRepositoryTop) {
    serve("fr_lexicon_cache.json", R"({"lower": {}})");
    const fs::path kokoro = models() / "kokoro";
    EXPECT_EQ(Downloader::ensureLexiconCache("fr_lexicon_cache.json", models()), kokoro / "fr_lexicon_cache.json");
    EXPECT_EQ(Downloader::ensureLexiconCache("fr_lexicon_cache.json", models()), kokoro / "fr_lexicon_cache.json");
    EXPECT_EQ(hub.requests().size(), 1u);
    EXPECT_EQ(failure([&] { Downloader::ensureLexiconCache("es_lexicon_cache.json", models()); }),
              "Unexpected response (status 404) while downloading es_lexicon_cache.json");

    EXPECT_EQ(Downloader::ensureEnglishLexicon(models()), std::nullopt);
    EXPECT_TRUE(logged("English lexicon cache unavailable (Unexpected response (status 404) while downloading "
                       "us_lexicon_cache.json) \u2014 falling back to BART G2P only"));
    serve("us_lexicon_cache.json", "{}");
    EXPECT_EQ(Downloader::ensureEnglishLexicon(models()), kokoro);
    EXPECT_EQ(readFile(kokoro / "us_lexicon_cache.json"), "{}");
}

TEST_F(KokoroAneAssetDownloadTest, OnlyAnIncompleteMultilingualModelFolderIsFetched) {
    const fs::path served = temp.path() / "served";
    testing::writeMultilingualG2PModels(served, {}, 4);
    test_support::addFolder(hub, kokoroRepo, served);
    const fs::path kokoro = models() / "kokoro";
    testing::writeMultilingualG2PModels(kokoro, {}, 4);
    for (const char* name : {"MultilingualG2PEncoder.mlmodelc", "MultilingualG2PDecoder.mlmodelc"}) {
        writeFile(kokoro / name / "weights" / "weight.bin", "w");
    }
    Downloader::ensureMultilingualG2PAssets(models());
    EXPECT_TRUE(hub.requests().empty());

    fs::remove(kokoro / "MultilingualG2PEncoder.mlmodelc" / "analytics" / "coremldata.bin");
    Downloader::ensureMultilingualG2PAssets(models());
    EXPECT_TRUE(fs::exists(kokoro / "MultilingualG2PEncoder.mlmodelc" / "analytics" / "coremldata.bin"));
    EXPECT_FALSE(requestsFor("MultilingualG2PEncoder.mlmodelc").empty());
    EXPECT_TRUE(requestsFor("MultilingualG2PDecoder.mlmodelc").empty());
    EXPECT_TRUE(logged("Downloading MultilingualG2PEncoder.mlmodelc from the model hub..."));
}

TEST_F(KokoroAneAssetDownloadTest, EnglishGraphemeModelFilesAreFetchedOnlyWhenOneIsMissing) {
    const fs::path served = temp.path() / "served";
    testing::writeG2PModels(served, testing::successorTable(8, 2, {}), 8);
    testing::writeG2PVocabulary(served, {{"grapheme_to_id", nlohmann::json::object()},
                                         {"id_to_phoneme", nlohmann::json::object()}});
    test_support::addFolder(hub, kokoroRepo, served);
    Downloader::ensureG2PAssets(models());
    const fs::path kokoro = models() / "kokoro";
    for (const char* name : {"G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc", "g2p_vocab.json"}) {
        EXPECT_TRUE(fs::exists(kokoro / name)) << name;
    }
    EXPECT_TRUE(logged("Downloading shared kokoro G2P assets from the model hub..."));

    hub.clearRequests();
    Downloader::ensureG2PAssets(models());
    EXPECT_TRUE(hub.requests().empty());
}

// The language front ends a store builds from the generated French lexicon and Japanese
// dictionary, served by the hub.
TEST_F(KokoroAneAssetDownloadTest, FrenchFrontEndComesFromTheSharedLexiconAndIsKept) {
    const tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", temp.path().string()};
    test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));
    KokoroAneModelStore french(models(), KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::french);
    const auto g2p = french.frenchG2PPipeline();
    EXPECT_EQ(french.frenchG2PPipeline(), g2p);
    EXPECT_EQ(hub.requests().size(), 1u);
    // The default location, not the store's own folder.
    EXPECT_TRUE(fs::exists(temp.path() / ".cache/kestrune/Models/kokoro/fr_lexicon_cache.json"));
    EXPECT_TRUE(logged("Loaded French G2P (" + std::to_string(g2p->lexicon().lower.size()) + " lexicon entries)"));
    EXPECT_EQ(g2p->phonemize("bonjour"), "bɔ̃ʒˈuʁ");
    // A word the lexicon lacks goes to the multilingual model, whose files this hub lacks.
    EXPECT_NE(failure([&] { g2p->phonemize("zxqwv"); }), "no error");
    french.cleanup();
    EXPECT_NE(french.frenchG2PPipeline(), g2p);

    hub.clearRequests();
    KokoroAneModelStore english(models(), KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::english);
    EXPECT_EQ(failure([&] { english.frenchG2PPipeline(); }),
              "KokoroAne input processing failed: French G2P requested on a non-french store");
    EXPECT_EQ(failure([&] { english.japaneseG2PPipeline(); }),
              "KokoroAne input processing failed: Japanese G2P requested on a non-japanese store");
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(KokoroAneAssetDownloadTest, JapaneseFrontEndIsBuiltBeforeTheModelsLoad) {
    test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));
    KokoroAneModelStore japanese(models(), KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::japanese);
    const auto g2p = japanese.japaneseG2PPipeline();
    EXPECT_EQ(japanese.japaneseG2PPipeline(), g2p);
    EXPECT_TRUE(logged("Loaded Japanese G2P (MeCab + romanizer)"));
    EXPECT_EQ(g2p->phonemize("学校"), "ɡaʔkoː");
    EXPECT_TRUE(fs::exists(ja() / "g2p" / "sys.dic"));
}

}  // namespace
}  // namespace kestrune::tts
