#include <gtest/gtest.h>

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/lux_tts/tests/lux_tts_test_files.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using namespace testing_files;
using nlohmann::json;
using test_support::ml::TempDir;

using testing_files::luxTtsFailureText;

TEST(LuxTtsG2pLoader, ReadsEveryLineShapeOfTheLexicon) {
    TempDir dir;
    const std::string lexicon =
        "plain\tpˈleɪn\n"
        "notab\n"
        "\n\n"
        "gap\t\tfin\n"
        "many\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n"
        "twice\tfirst\n"
        "twice\tsecond\n"
        " spaced \t ə \n"
        "Caps\tkˈæps\n"
        "caps\tlower\n"
        "last\tlˈæst";
    const LuxTtsG2p g2p = loadG2p(dir.path(), lexicon, emptyAux());

    const auto plain = g2p.lookup("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->mid, "pˈleɪn");
    EXPECT_FALSE(plain->final || plain->unstr || plain->vowel || plain->pause || plain->start || plain->rvar);
    EXPECT_FALSE(g2p.lookup("notab"));

    const auto gap = g2p.lookup("gap");
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->mid, "");
    EXPECT_EQ(gap->final, "fin");

    const auto many = g2p.lookup("many");
    ASSERT_TRUE(many);
    EXPECT_EQ(many->mid, "1");
    EXPECT_EQ(many->rvar, "7");  // the eighth field; the rest are ignored

    EXPECT_EQ(g2p.lookup("twice")->mid, "second");
    EXPECT_EQ(g2p.lookup(" spaced ")->mid, " ə ");
    EXPECT_EQ(g2p.lookup("last")->mid, "lˈæst");
    EXPECT_EQ(g2p.lookup("Caps")->mid, "kˈæps");
    EXPECT_EQ(g2p.lookup("CAPS")->mid, "lower");
    EXPECT_EQ(g2p.entryCount(), 8u);
}

TEST(LuxTtsG2pLoader, LooksUpCanonicalFormsCurlyApostrophesAndLowerCase) {
    TempDir dir;
    const LuxTtsG2p g2p = loadG2p(dir.path(), "caf\u00e9\tkæfˈeɪ\ndon't\tdˈoʊnt\nDON'T\tcaps\n", emptyAux());
    EXPECT_EQ(g2p.lookup("cafe\u0301")->mid, "kæfˈeɪ");
    EXPECT_EQ(g2p.lookup("Don\u2019t")->mid, "dˈoʊnt");
    EXPECT_EQ(g2p.lookup("DON\u2019T")->mid, "caps");
    EXPECT_FALSE(g2p.lookup("don't."));
}

TEST(LuxTtsG2pLoader, BuildsPhrasesFlagSetsAndLetters) {
    TempDir dir;
    json aux = emptyAux();
    aux["phrases"] = {{"a  b", {{"mid", 5}, {"final", "x"}, {"flags", "$atend"}}},
                      {"c d e", {{"start", "s"}, {"r", "rr"}, {"flags", {"$atend", "other"}}}}};
    aux["flag_sets"] = {{"allcaps", {"nasa", "fbi", "nasa"}}, {"abbrev", {"fbi"}}, {"pause", {"and"}}, {"other", {"x"}}};
    aux["letters"] = {{"a", "ˈeɪ"}};
    aux["extra"] = 1;
    const LuxTtsG2p g2p = loadG2p(dir.path(), "w\tw\n", aux);

    EXPECT_EQ(g2p.maxPhraseLength(), 3);
    const auto ab = g2p.phrase("a  b");
    ASSERT_TRUE(ab);
    EXPECT_FALSE(ab->mid);
    EXPECT_EQ(ab->final, "x");
    EXPECT_FALSE(ab->atEndOnly);
    const auto cde = g2p.phrase("c d e");
    ASSERT_TRUE(cde);
    EXPECT_EQ(cde->rvar, "rr");
    EXPECT_TRUE(cde->atEndOnly);
    EXPECT_TRUE(g2p.inAllcapsWords("nasa"));
    EXPECT_FALSE(g2p.inAllcapsWords("fbi"));
    EXPECT_TRUE(g2p.inPauseWords("and"));
    EXPECT_EQ(g2p.letters().at("a"), "ˈeɪ");
}

TEST(LuxTtsG2pLoader, KeepsPhraseLengthOneWithoutPhrases) {
    TempDir dir;
    EXPECT_EQ(loadG2p(dir.path(), "w\tw\n", emptyAux()).maxPhraseLength(), 1);
}

TEST(LuxTtsG2pLoader, ReportsBrokenFilesWithTheirTexts) {
    TempDir dir;
    const auto lexicon = dir.path() / LuxTtsG2p::lexiconFileName;
    const auto auxPath = dir.path() / LuxTtsG2p::auxFileName;
    auto load = [&] { LuxTtsG2p g2p(lexicon, auxPath); };

    writeFile(auxPath, emptyAux().dump());
    writeFile(lexicon, "not deflate at all");
    EXPECT_EQ(luxTtsFailureText(load).rfind("LuxTTS tokenizer failure: cannot decompress lexicon: ", 0), 0u) << luxTtsFailureText(load);
    writeFile(lexicon, raw_deflate::deflate("word\tpron\n").substr(0, 4));
    EXPECT_EQ(luxTtsFailureText(load).rfind("LuxTTS tokenizer failure: cannot decompress lexicon: ", 0), 0u);
    writeFile(lexicon, raw_deflate::deflate("w\t\xff\xfe\n"));
    EXPECT_EQ(luxTtsFailureText(load), "LuxTTS tokenizer failure: lexicon is not UTF-8");

    writeFile(lexicon, raw_deflate::deflate("w\tw\n"));
    const std::string malformed = "LuxTTS tokenizer failure: malformed G2P aux JSON";
    json noLetters = emptyAux();
    noLetters.erase("letters");
    json numberLetter = emptyAux();
    numberLetter["letters"] = {{"a", 1}};
    json phraseNotObject = emptyAux();
    phraseNotObject["phrases"] = {{"a b", "x"}};
    json homographNotStrings = emptyAux();
    homographNotStrings["homographs"] = {{"lead", {{"noun", 1}}}};
    json flagNotStrings = emptyAux();
    flagNotStrings["flag_sets"] = {{"verbf", {"to", 2}}};
    for (const json& aux : {json::array(), noLetters, numberLetter, phraseNotObject, homographNotStrings, flagNotStrings}) {
        writeFile(auxPath, aux.dump());
        EXPECT_EQ(luxTtsFailureText(load), malformed) << aux.dump();
    }
    writeFile(auxPath, "{");
    EXPECT_THROW(load(), json::parse_error);
}

TEST(LuxTtsG2pLoader, ReadsTheLexiconBeforeTheAuxFile) {
    TempDir dir;
    writeFile(dir.path() / "lexicon", "bad");
    EXPECT_EQ(luxTtsFailureText([&] { LuxTtsG2p(dir.path() / "lexicon", dir.path() / "missing.json"); })
                  .rfind("LuxTTS tokenizer failure: cannot decompress lexicon", 0),
              0u);
    EXPECT_THROW(LuxTtsG2p(dir.path() / "missing", dir.path() / "missing.json"), std::filesystem::filesystem_error);
}

TEST(LuxTtsG2pLoader, FindsBothResourcesInTheConfiguredFolder) {
    TempDir dir;
    LuxTtsG2p::setResourceFolder(dir.path());
    EXPECT_EQ(luxTtsFailureText([] { LuxTtsG2p g2p; }), "LuxTTS tokenizer failure: bundled G2P resources missing");
    loadG2p(dir.path(), "hello\thəlˈoʊ\n", emptyAux());
    EXPECT_EQ(LuxTtsG2p().lookup("hello")->mid, "həlˈoʊ");
    std::filesystem::remove(dir.path() / LuxTtsG2p::auxFileName);
    EXPECT_EQ(luxTtsFailureText([] { LuxTtsG2p g2p; }), "LuxTTS tokenizer failure: bundled G2P resources missing");
}

}  // namespace
}  // namespace kestrune::tts
