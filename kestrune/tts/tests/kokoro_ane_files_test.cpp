#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_vocab.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using Ids = std::vector<std::int32_t>;
using testing::failure;

class KokoroAneFilesTest : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& content) {
        std::ofstream(temp.path() / name, std::ios::binary) << content;
        return temp.path() / name;
    }

    platform::TemporaryFolder temp{"kestrune-kokoro-files-"};
};

TEST_F(KokoroAneFilesTest, VocabularyKeepsSingleCharactersWithIntegerIds) {
    const auto file = write("vocab.json", R"({"a": 4, "c": 6, "ab": 9, "": 1, "d": "7", "e": 2.5, "f": 3.0,
        "g": 4294967296, "\u0303": 11, "ç": 12, "$": 0})");
    const KokoroAneVocab vocab = KokoroAneVocab::load(file);
    const std::pair<const char*, Ids> cases[] = {
        {"abc", {0, 4, 6, 0}},       // b has no id
        {"", {0, 0}},
        {"dfg", {0, 0}},             // a string, a float written 3.0 and a 33-bit number are no ids
        {"a\u0303", {0, 4, 11, 0}},  // base and mark each need their own entry
        {"c\u0327", {0, 6, 0}},      // scalar by scalar: the decomposed ç is c plus an unknown mark
    };
    for (const auto& [text, ids] : cases) EXPECT_EQ(vocab.encode(text), ids) << text;
    EXPECT_EQ(vocab.encode(std::string(510, 'a')).size(), 512u);
    EXPECT_EQ(failure<KokoroAneError>([&] { vocab.encode(std::string(511, 'a')); }),
              "KokoroAne phoneme sequence has 511 characters (max 510).");
    EXPECT_EQ(KokoroAneVocab::phonemeLength("h\u0259\u02c8"), 3u);

    EXPECT_EQ(KokoroAneVocab::load(write("empty.json", "{}")).encode("abc"), (Ids{0, 0}));
    const auto array = write("array.json", "[1]");
    EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneVocab::load(array); }),
              "KokoroAne vocab.json at " + array.string() + " is malformed: expected top-level JSON object");
    EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneVocab::load(temp.path() / "none.json"); }),
              "KokoroAne vocab.json not found at " + (temp.path() / "none.json").string() + ".");
    EXPECT_THROW(KokoroAneVocab::load(write("broken.json", "{")), nlohmann::json::parse_error);
}

TEST_F(KokoroAneFilesTest, LexiconJoinsTokensAndNamesTheFileItCannotRead) {
    const auto full = KokoroAneLexicon::load(write("fr_lexicon_cache.json", R"({"lower": {"haut": ["o"], "été": ["e", "t", "e"], "x": []},
        "caseSensitive": {"Paris": ["p", "a", "ʁ", "i"]}, "hAspire": ["haut", "héros"], "other": 1})"));
    EXPECT_EQ(full.lower.at("été"), "ete");
    EXPECT_EQ(full.lower.at("x"), "");
    EXPECT_EQ(full.caseSensitive.at("Paris"), "paʁi");
    EXPECT_EQ(full.hAspireWords, (std::set<std::string, std::less<>>{"haut", "héros"}));

    const auto lowerOnly = KokoroAneLexicon::load(write("es_lexicon_cache.json", R"({"lower": {"y": ["i"]}})"));
    EXPECT_TRUE(lowerOnly.caseSensitive.empty());
    EXPECT_TRUE(lowerOnly.hAspireWords.empty());

    const struct {
        const char* content;
        const char* error;
    } cases[] = {
        {R"({"caseSensitive": {}})", "No value associated with key \"lower\""},
        {R"({"lower": {}, "hAspire": "haut"})", "Expected an array of strings at \"hAspire\""},
        {R"({"lower": {"a": [1]}})", "Expected a string in \"lower\".\"a\""},
    };
    for (const auto& c : cases) {
        const auto file = write("es_lexicon_cache.json", c.content);
        EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneLexicon::load(file); }),
                  std::string("KokoroAne input processing failed: Failed to load lexicon cache es_lexicon_cache.json: ") +
                      c.error);
    }
    EXPECT_TRUE(failure<KokoroAneError>([&] { KokoroAneLexicon::load(temp.path() / "fr_missing.json"); })
                    .starts_with("KokoroAne input processing failed: Failed to load lexicon cache fr_missing.json: "));
    EXPECT_TRUE(KokoroAneLexicon::empty().lower.empty());
}

std::string binaryPack(std::size_t values) {
    std::vector<float> storage(values);
    for (std::size_t i = 0; i < values; ++i) storage[i] = float(i % 1000) / 1000.0f;
    std::string bytes(values * 4, '\0');
    std::memcpy(bytes.data(), storage.data(), bytes.size());
    return bytes;
}

nlohmann::json jsonPack() {
    nlohmann::json pack = nlohmann::json::object();
    for (int row = 1; row <= 510; ++row) {
        std::vector<double> values(256);
        for (int c = 0; c < 256; ++c) values[std::size_t(c)] = row + c / 1000.0;
        pack[std::to_string(row)] = values;
    }
    return pack;
}

TEST_F(KokoroAneFilesTest, VoicePacksLoadFromBothFormsAndSliceByPhonemeCount) {
    const KokoroAneVoicePack binary = KokoroAneVoicePack::load(write("af.bin", binaryPack(130560)));
    EXPECT_EQ(binary.binaryData(), binaryPack(130560));
    const struct {
        std::size_t bytes;
        const char* error;
    } sizes[] = {
        {522241, "KokoroAne voice pack is invalid: file size 522241 is not a multiple of sizeof(Float)=4"},
        {4, "KokoroAne voice pack is invalid: expected 130560 fp32 elements, got 1"},
        {0, "KokoroAne voice pack is invalid: expected 130560 fp32 elements, got 0"},
    };
    for (const auto& s : sizes) {
        const auto file = write("bad.bin", std::string(s.bytes, '\0'));
        EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneVoicePack::load(file); }), s.error);
    }
    EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneVoicePack::load(temp.path() / "none.bin"); }),
              "KokoroAne voice pack not found at " + (temp.path() / "none.bin").string() + ".");
    // A vast sparse file in a pack's place is refused before it is read into memory.
    const auto vast = write("vast.bin", "");
    std::filesystem::resize_file(vast, platform::wholeFileLimit + 4);
    EXPECT_EQ(failure<platform::FileError>([&] { KokoroAneVoicePack::load(vast); }),
              "couldn't read " + vast.string() + ": it holds 2147483652 bytes, more than the 2147483648 it may");

    nlohmann::json document = jsonPack();
    document["0"] = 1;
    document["511"] = "x";
    const KokoroAneVoicePack fromJson = KokoroAneVoicePack::loadFromJSON(document.dump());
    EXPECT_EQ(KokoroAneVoicePack::load(write("converted.bin", fromJson.binaryData())).storage(), fromJson.storage());
    const std::pair<long long, float> rows[] = {{0, 1}, {1, 1}, {-5, 1}, {2, 2}, {510, 510}, {511, 510}, {100000, 510}};
    for (const auto& [count, row] : rows) {
        const auto [styleS, styleTimbre] = fromJson.slice(count);
        ASSERT_EQ(styleS.size(), 128u);
        ASSERT_EQ(styleTimbre.size(), 128u);
        EXPECT_FLOAT_EQ(styleTimbre.front(), row) << count;
        EXPECT_FLOAT_EQ(styleS.front(), row + 0.128f) << count;
        EXPECT_FLOAT_EQ(styleS.back(), row + 0.255f) << count;
    }

    nlohmann::json wrongRows = jsonPack();
    wrongRows["37"].erase(0);
    wrongRows["38"] = "x";
    EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneVoicePack::loadFromJSON(wrongRows.dump()); }),
              "KokoroAne voice pack is invalid: JSON voice pack row 37 missing or not 256 numbers");
    nlohmann::json padded = jsonPack();
    padded["037"] = padded["37"];
    padded.erase("37");
    EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneVoicePack::loadFromJSON(padded.dump()); }),
              "KokoroAne voice pack is invalid: JSON voice pack row 37 missing or not 256 numbers");
    EXPECT_EQ(failure<KokoroAneError>([&] { KokoroAneVoicePack::loadFromJSON("[]"); }),
              "KokoroAne voice pack is invalid: JSON voice pack is not an object");
}

}  // namespace
}  // namespace kestrune::tts
