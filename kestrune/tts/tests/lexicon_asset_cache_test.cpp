#include "kestrune/tts/shared/lexicon_asset_cache.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/tts/tts_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

using Tokens = std::vector<std::string>;
using Allowed = std::set<std::string, std::less<>>;

class LexiconAssetCacheTest : public ::testing::Test {
protected:
    void writeLexicon(const std::string& text) { std::ofstream(temp.path() / "us_lexicon_cache.json") << text; }
    std::string loadError(const Allowed& allowed) {
        try {
            cache.ensureLoaded(temp.path(), allowed);
        } catch (const TTSError& error) {
            EXPECT_EQ(error.kind(), TTSError::Kind::processingFailed);
            return error.what();
        }
        return "no error";
    }

    platform::TemporaryFolder temp{"kestrune-lexicon-"};
    LexiconAssetCache cache;
};

TEST_F(LexiconAssetCacheTest, FiltersTokensButKeepsEveryWord) {
    EXPECT_TRUE(cache.lexicons().word.empty());
    EXPECT_EQ(loadError({"h"}), "Processing failed: Missing lexicon cache (expected us_lexicon_cache.json)");
    writeLexicon(R"({"lower": {"hello": ["h", "ə", "l", "ˈ", "O"], "oh": ["ˈ", "O"]},
                     "caseSensitive": {"A": ["ˈ", "A"]}, "extra": 1})");
    cache.ensureLoaded(temp.path(), {"h", "ə", "l"});
    const auto lexicons = cache.lexicons();
    EXPECT_EQ(lexicons.word.at("hello"), (Tokens{"h", "ə", "l"}));
    EXPECT_EQ(lexicons.word.at("oh"), Tokens{});
    EXPECT_EQ(lexicons.caseSensitive.at("A"), Tokens{});

    // Final once case-sensitive entries were found: another set or a vanished file changes nothing.
    std::filesystem::remove(temp.path() / "us_lexicon_cache.json");
    cache.ensureLoaded(temp.path(), {"O"});
    EXPECT_EQ(cache.lexicons().word.at("hello"), (Tokens{"h", "ə", "l"}));
}

TEST_F(LexiconAssetCacheTest, WithoutCaseSensitiveEntriesEveryCallReadsAgain) {
    writeLexicon(R"({"lower": {"oh": ["ˈ", "O"]}, "caseSensitive": {}})");
    cache.ensureLoaded(temp.path(), {"O"});
    EXPECT_EQ(cache.lexicons().word.at("oh"), Tokens{"O"});
    cache.ensureLoaded(temp.path(), {"ˈ", "O"});
    EXPECT_EQ(cache.lexicons().word.at("oh"), (Tokens{"ˈ", "O"}));
}

TEST_F(LexiconAssetCacheTest, EmptyLowerMapFailsAndKeepsTheState) {
    writeLexicon(R"({"lower": {"oh": ["O"]}, "caseSensitive": {}})");
    cache.ensureLoaded(temp.path(), {"O"});
    writeLexicon(R"({"lower": {}, "caseSensitive": {"A": ["A"]}})");
    EXPECT_EQ(loadError({"O"}), "Processing failed: us_lexicon_cache.json had no entries within the allowed token set");
    EXPECT_EQ(cache.lexicons().word.at("oh"), Tokens{"O"});
}

TEST_F(LexiconAssetCacheTest, UndecodableFilesEmptyTheCache) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {R"({"lower": {"oh": ["O"]}})", "Processing failed: Failed to load lexicon cache: No value associated with key \"caseSensitive\""},
        {R"({"lower": {"oh": "O"}, "caseSensitive": {}})",
         "Processing failed: Failed to load lexicon cache: Expected an array of strings at \"lower\".\"oh\""},
        {R"({"lower": {"oh": [1]}, "caseSensitive": {}})",
         "Processing failed: Failed to load lexicon cache: Expected a string in \"lower\".\"oh\""},
        {R"({"lower": [], "caseSensitive": {}})",
         "Processing failed: Failed to load lexicon cache: Expected an object of word entries at \"lower\""},
    };
    for (const auto& c : cases) {
        writeLexicon(R"({"lower": {"oh": ["O"]}, "caseSensitive": {}})");
        cache.ensureLoaded(temp.path(), {"O"});
        writeLexicon(c.file);
        EXPECT_EQ(loadError({"O"}), c.error);
        EXPECT_TRUE(cache.lexicons().word.empty()) << c.file;
    }
    writeLexicon("{\"lower\": ");
    EXPECT_TRUE(loadError({"O"}).starts_with("Processing failed: Failed to load lexicon cache: parse error"));
}

// The lexicon the build generates from the CMU dictionary, fetched from a hub that serves the
// generated data folder.
TEST_F(LexiconAssetCacheTest, LoadsTheGeneratedLexiconFromTheHub) {
    test_support::FakeModelHub hub;
    test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));
    const AppLogger logger("LexiconAssetCacheTest");
    AssetDownloader::ensure({"us_lexicon_cache.json",
                             hub.endpoint() + "/Ambrevo/kokoro-82m-coreml/resolve/main/us_lexicon_cache.json",
                             temp.path() / "kokoro" / "us_lexicon_cache.json", true,
                             AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter)},
                            HubClient::session(), logger);
    Allowed everything;
    for (const char* symbol : {"h", "ə", "l", "ˈ", "O", "w", "ɜ", "ɹ", "d", "ʌ", "s", "ɛ", "i", "A", "b", "j", "u",
                               "ð", "ɑ", "ʊ", "I", "æ", "n", "k", "ɪ", "t", "z", "ɡ", "ʃ", "ʧ"}) {
        everything.insert(symbol);
    }
    cache.ensureLoaded(temp.path() / "kokoro", everything);
    const auto lexicons = cache.lexicons();
    EXPECT_GT(lexicons.word.size(), 100000u);
    const std::pair<const char*, Tokens> lower[] = {
        {"hello", {"h", "ə", "l", "ˈ", "O"}},
        {"world", {"w", "ˈ", "ɜ", "ɹ", "l", "d"}},
        {"us", {"ˈ", "ʌ", "s"}},
        {"the", {"ð", "ə"}},
    };
    for (const auto& [word, tokens] : lower) EXPECT_EQ(lexicons.word.at(word), tokens) << word;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        EXPECT_TRUE(lexicons.caseSensitive.contains(std::string(1, letter))) << letter;
    }
    EXPECT_EQ(lexicons.caseSensitive.at("U"), (Tokens{"j", "ˈ", "u"}));
    EXPECT_TRUE(lexicons.caseSensitive.contains("HIV"));
    EXPECT_FALSE(lexicons.word.contains("HIV"));
}

}  // namespace
}  // namespace kestrune::tts
