#include <gtest/gtest.h>

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_text_classes.hpp"
#include "kestrune/tts/lux_tts/tests/lux_tts_test_files.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using Token = LuxTtsG2p::RawToken;
using Parts = std::vector<std::string>;

TEST(LuxTtsWordRules, CutsTextIntoWordsNumbersAndSingleSymbols) {
    EXPECT_EQ(LuxTtsG2p::rawTokens("don't stop"), (std::vector<Token>{{"don't", 0, 5}, {"stop", 6, 10}}));
    EXPECT_EQ(LuxTtsG2p::rawTokens("'tis dogs'"), (std::vector<Token>{{"'", 0, 1}, {"tis", 1, 4}, {"dogs'", 5, 10}}));
    EXPECT_EQ(LuxTtsG2p::rawTokens("R2D2"), (std::vector<Token>{{"R", 0, 1}, {"2", 1, 2}, {"D", 2, 3}, {"2", 3, 4}}));
    EXPECT_EQ(LuxTtsG2p::rawTokens("caf\u00e9"), (std::vector<Token>{{"caf", 0, 3}, {"\u00e9", 3, 4}}));
    EXPECT_EQ(LuxTtsG2p::rawTokens("cafe\u0301"), (std::vector<Token>{{"cafe", 0, 4}, {"\u0301", 4, 5}}));
    EXPECT_EQ(LuxTtsG2p::rawTokens("\u0661\u0662-,"), (std::vector<Token>{{"\u0661\u0662", 0, 2}, {"-", 2, 3}, {",", 3, 4}}));
    EXPECT_TRUE(LuxTtsG2p::rawTokens(" \t\n").empty());
}

struct CamelCase {
    const char* word;
    Parts parts;
};

TEST(LuxTtsWordRules, SplitsMixedCaseWordsIntoParts) {
    const CamelCase cases[] = {
        {"iPhone", {"i", "Phone"}},    {"HTMLParser", {"HTML", "Parser"}}, {"McDonald's", {"Mc", "Donald's"}},
        {"USA", {"USA"}},              {"abc123", {"abc", "1", "2", "3"}}, {"XMLReader2", {"XML", "Reader", "2"}},
        {"", {}},                      {"hello", {"hello"}},               {"Hello", {"Hello"}},
        {"IPv6", {"IP", "v", "6"}},    {"SQLite", {"SQ", "Lite"}},         {"OAuth", {"O", "Auth"}},
    };
    for (const auto& [word, parts] : cases) EXPECT_EQ(LuxTtsG2p::camelParts(word), parts) << word;
}

// A word in capitals: ASCII by its letters, other scripts by their case (no case at all counts).
TEST(LuxTtsWordRules, TellsWordsInCapitals) {
    for (const char* word : {"README", "R2D2", "GNU/LINUX", "ÉCOLE", "ΣΟΦΙΑ", "東京", "42"})
        EXPECT_TRUE(lux_tts_text::isAllUppercase(word)) << word;
    for (const char* word : {"ReadMe", "readme", "iPhone", "École", "ÉCOLe", "Σοφια", "straße"})
        EXPECT_FALSE(lux_tts_text::isAllUppercase(word)) << word;
}

TEST(LuxTtsWordRules, RestressesLetterNames) {
    EXPECT_EQ(LuxTtsG2p::letterNameWithStress("ˈbiː", "ˌ"), "bˌiː");
    EXPECT_EQ(LuxTtsG2p::letterNameWithStress("ˈɛf", "ˈ"), "ˈɛf");
    EXPECT_EQ(LuxTtsG2p::letterNameWithStress("hm", "ˈ"), "ˈhm");
    EXPECT_EQ(LuxTtsG2p::letterNameWithStress("", "ˌ"), "ˌ");
}

TEST(LuxTtsWordRules, AddsTheSEndingAfterTheLastSound) {
    const std::pair<const char*, const char*> cases[] = {
        {"bˈʌs", "bˈʌsɪz"}, {"ɹˈʌʒ", "ɹˈʌʒɪz"}, {"kˈæt", "kˈæts"}, {"ɡˈoʊ", "ɡˈoʊz"}, {"dˈɔɡ", "dˈɔɡz"},
        {"bˈiː", "bˈiːz"}, {"ʧˈɜːɹʧ", "ʧˈɜːɹʧɪz"}, {"ʤˈʌʤ", "ʤˈʌʤɪz"}, {"", ""}};
    for (const auto& [pron, expected] : cases) EXPECT_EQ(LuxTtsG2p::suffixS(pron), expected) << pron;
    EXPECT_EQ(LuxTtsG2p::firstPhone("ˈˌæt"), U'æ');
    EXPECT_FALSE(LuxTtsG2p::firstPhone("ˈ"));
}

class LuxTtsOov : public testing::Test {
protected:
    test_support::ml::TempDir dir;
    LuxTtsG2p g2p = testing_files::loadG2p(dir.path(),
        "phone\tfˈoʊn\nbus\tbˈʌs\ndog\tdˈɔɡ\ncat\tkˈæt\nstop\tstˈɑːp\nmake\tmˈeɪk\nhappy\thˈæpiː\n"
        "wait\twˈeɪt\nchurch\tʧˈɜːɹʧ\nshake\tʃˈeɪk\nflow\tflˈoʊ\nchart\tʧˈɑːɹt\n"
        "bar\tbˈɑːɹ\nbars\tbˈɑːɹz\nstool\tstˈuːl\ntool\ttˈuːl\nlog\tlˈɔːɡ\nin\tɪn\nkind\tkˈaɪnd\n"
        "crypto\tkɹˈɪptoʊ\ngraphic\tɡɹˈæfɪk\nfacto\tfˈæktoʊ\nrial\tɹˈaɪəl\nvalida\tvˈælɪdə\ntor\ttˈɔːɹ\n"
        "dynamic\tdaɪnˈæmɪk\nally\tˈælaɪ\nget\tɡˈɛt\ncrypt\tkɹˈɪpt\nlimit\tlˈɪmət\nqueue\tkjˈuː\n"
        "compress\tkˈɑːmpɹɛs\nread\tɹˈiːd\nme\tmˈiː\ndep\tdɪpˈɑːɹtmənt\ntype\ttˈaɪp\npost\tpˈoʊst\ntrans\ttɹˈænz\nposition\tpəzˈɪʃən\n"
        "con\tkˈɑːn\njoint\tʤˈɔɪnt\ntrib\ttɹˈɪb\ncro\tkɹˈoʊ\nche\tʧˈeɪ\nneu\tnˈɔɪ\n"
        "resist\tɹɪzˈɪst\nselect\tsəlˈɛkt\nrotate\tɹˈoʊtˌeɪt\nextract\tˈɛkstɹækt\nout\tˈaʊt\nbox\tbˈɑːks\nwind\twˈɪnd\n",
        [] {
            auto aux = testing_files::emptyAux();
            aux["letters"] = {{"a", "ˈeɪ"}, {"b", "bˈiː"}, {"c", "sˈiː"}, {"i", "ˈaɪ"}, {"s", "ˈɛs"}, {"u", "jˈuː"},
                              {"w", "dˈʌbəljuː"}};
            aux["homographs"] = {{"compress", {{"noun", "kˈɑːmpɹɛs"}, {"verb", "kəmpɹˈɛs"}}},
                                 {"extract", {{"noun", "ˈɛkstɹækt"}, {"verb", "ɪkstɹˈækt"}}},
                                 {"wind", {{"noun", "wˈɪnd"}, {"verb", "wˈaɪnd"}}}};
            return aux;
        }());
};

TEST_F(LuxTtsOov, PronouncesPossessivesAndPluralsOfKnownWords) {
    EXPECT_EQ(g2p.oovPron("bus's"), "bˈʌsɪz");
    EXPECT_EQ(g2p.oovPron("Bus\u2019s"), "bˈʌsɪz");
    EXPECT_EQ(g2p.oovPron("dogs'"), "dˈɔɡz");
    EXPECT_EQ(g2p.oovPron("cats"), "kˈæts");
}

TEST_F(LuxTtsOov, SaysWordsTheLexiconLacksFromTheWordsItHolds) {
    const std::pair<const char*, const char*> cases[] = {
        {"stopped", "stˈɑːpt"},         // a doubled consonant
        {"making", "mˈeɪkɪŋ"},          // a silent e
        {"waited", "wˈeɪtəd"},
        {"happier", "hˈæpiːəɹ"},        // y turned into i
        {"churches", "ʧˈɜːɹʧɪz"},
        {"kindness", "kˈaɪndnəs"},
        {"reshake", "ɹiːʃˈeɪk"},        // a prefix
        {"encrypt", "ɛnkɹˈɪpt"},        // not sounded out with the stress on en-
        {"decrypted", "dɪkɹˈɪptəd"},
        {"delimiters", "dɪlˈɪmətəɹz"},
        {"dequeue", "dɪkjˈuː"},
        {"decompress", "dɪkəmpɹˈɛs"},  // the verb of a word read either way
        {"rewind", "ɹiːwˈaɪnd"},       // re- (again) makes a verb too, not the wind that blows
        {"rewinds", "ɹiːwˈaɪndz"},     // and its -s form
        {"recompress", "ɹiːkəmpɹˈɛs"},
        {"conjoint", "kənʤˈɔɪnt"},     // con- is no word before one ...
        {"contrib", "kˈɑːntɹˌɪb"},     // ... of five letters or more
        {"neume", "nˈjuːm"},           // no neu me
        {"croche", "kɹˈoʊʧ"},          // no cro che: its e is silent
        {"flowcharts", "flˈoʊʧˌɑːɹts"},  // two words, the second with its ending
        {"barstool", "bˈɑːɹstˌuːl"},    // not the plural bars and tool
        {"login", "lˈɔːɡɪn"},
        {"README", "ɹˈiːdmˌiː"},          // capitals are no name; me ends compounds too
        {"Outbox", "ˈaʊtbˌɑːks"},         // nor is a capitalised word that opens with out
        {"outbox", "ˈaʊtbˌɑːks"},
        {"readme", "ɹˈiːdmˌiː"},
        {"depType", "dˈɛp tˈaɪp"},        // dep here is no abbreviation of department
        {"postgres", "pˈoʊstɡɹˌɛz"},      // post- keeps its long o
        {"phone'", "fˈoʊn"},              // a closing quote against the word
        {"dog's'", "dˈɔɡz"},
        // An ending that draws the stress: the second word said loudest, and only a second word
        // that holds the ending and a stem (not facto rial, valida tor, dynamic ally).
        {"cryptographic", "kɹˌɪptoʊɡɹˈæfɪk"},
        {"factorial", "fəktˈoʊɹɪəl"},
        {"transposition", "tɹˌænzpəzˈɪʃən"},
        {"validator", "vˈælɪdˌeɪtəɹ"},
        {"dynamically", "daɪnˈæmɪkəliː"},
        // The one who does what a verb in -t says, stressed as the verb is, whose reading it takes.
        {"resistor", "ɹɪzˈɪstəɹ"},
        {"selectors", "səlˈɛktəɹz"},
        {"rotator", "ɹˈoʊtˌeɪtəɹ"},
        {"extractor", "ɪkstɹˈæktəɹ"},
        // A capitalised word opening with consonants no English word does, before a known word.
        {"Wget", "dˈʌbəljuː ɡˈɛt"},
        {"Wget's", "dˈʌbəljuː ɡˈɛts"},
        {"Nguyen", "ŋˈuːjən"},  // a name whose rest is no word is sounded out
    };
    for (const auto& [word, pronunciation] : cases) EXPECT_EQ(g2p.oovPron(word), pronunciation) << word;
}

TEST(LuxTtsWordRules, SoundsOutWordsByTheirLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"torvalds", "tˈɔːɹvəldz"},   {"tolkien", "tˈɑːlkiːn"},      {"pratchett", "pɹˈæʧət"},
        {"herodotus", "həɹˈoʊdətəz"},  // a classical ending: the stress by the syllables' weight
        {"ottava", "ətˈɑːvə"},        {"cassava", "kəsˈɑːvə"},       {"attica", "ˈætɪkə"},  // a doubled consonant's a
        {"heisenberg", "hˈaɪzənbəɹɡ"}, {"yoda", "jˈoʊdə"},           {"blake", "blˈeɪk"},  // a silent e
        {"handey", "hˈændiː"},        {"quorvane", "kwˈɔːɹveɪn"},    {"blorptastic", "bləɹptˈæstɪk"},
        {"knight", "nˈaɪt"},          {"rincewind", "ɹˈɪnsəwɪnd"},   {"scintilla", "sɪntˈɪlə"},
        {"excellon", "ˈɛksələn"},      {"excipient", "ˈɛksɪpiːnt"},  // xc before e or i is one ks
        // A first a or e that two syllables follow is short (not the ei of ˈeɪzɪməθ), but before
        // an e, which may be silent (makedev), or as an i or an o (iterable, homedir).
        {"azimuth", "ˈæzɪməθ"},        {"galahad", "ɡˈæləhəd"},       {"melanin", "mˈɛlənɪn"},
        {"makedev", "mˈeɪkədəv"},      {"iterable", "ˈaɪtəɹəbəl"},    {"homedir", "hˈoʊmədəɹ"},
        {"moxa", "mˈɑːksə"},  // and a vowel before x, which is ks
        {"chroma", "kɹˈoʊmə"},        {"chrome", "kɹˈoʊm"},  // ch before r is k
        // The vowel before -tion and -sion: long but i.
        {"loacation", "loʊkˈeɪʃən"},  {"plenation", "plənˈeɪʃən"},   {"mertotion", "məɹtˈoʊʃən"},
        {"pemition", "pəmˈɪʃən"},     {"glovasion", "ɡləvˈeɪʒən"},
    };
    for (const auto& [word, pronunciation] : cases) EXPECT_EQ(LuxTtsG2p::letterToSound(word), pronunciation) << word;
    for (const char* unsayable : {"dpkg", "ab", "na\u00efve", "Torvalds"})
        EXPECT_FALSE(LuxTtsG2p::letterToSound(unsayable)) << unsayable;
}

TEST(LuxTtsWordRules, StressesTheSyllableAnEndingDrawsItTo) {
    const std::pair<const char*, const char*> cases[] = {
        // Before -ic and -ical, its vowel short: not nəmˈiːɹɪk, nor stressed on the -ic- of -ical.
        {"numeric", "nəmˈɛɹɪk"},       {"variadic", "vəɹɪˈædɪk"},     {"canonical", "kənˈɑːnɪkəl"},
        {"symbolical", "sɪmbˈɑːlɪkəl"}, {"snabrogical", "snəbɹˈɑːʤɪkəl"},
        // -ity, -ology, -ial and -ian one syllable further back.
        {"granularity", "ɡɹənəlˈæɹɪtiː"}, {"topology", "təpˈɑːləʤiː"}, {"tutorial", "tətˈoʊɹɪəl"},
        {"zarnician", "zəɹnˈɪsɪən"},
        // -ometry and -ometer there too, on a short o.
        {"astrometry", "əstɹˈɑːmətɹiː"}, {"photometry", "fətˈɑːmətɹiː"}, {"odometer", "ədˈɑːmətəɹ"},
        // -ive on a heavy syllable before it, its i short; -ator where its verb has it.
        {"recursive", "ɹəkˈɜːɹsɪv"},    {"recursively", "ɹəkˈɜːɹsɪvliː"},
        {"separator", "sˈɛpəɹˌeɪtəɹ"}, {"iterator", "ˈɪtəɹˌeɪtəɹ"},  {"quorvator", "kwəɹvˈeɪtəɹ"},
        // An opening in- before a vowel, unstressed (not the ai of ˈaɪnɪt).
        {"init", "ɪnˈɪt"},              {"initrd", "ɪnˈɪtɹd"},
    };
    for (const auto& [word, pronunciation] : cases) EXPECT_EQ(LuxTtsG2p::letterToSound(word), pronunciation) << word;
}

TEST_F(LuxTtsOov, SpellsWordsItCannotBuild) {
    EXPECT_EQ(g2p.spellLetters("abc"), "ˌeɪbˌiːsˈiː");
    EXPECT_EQ(g2p.spellLetters("a-z"), "ˌeɪˈ");  // z has no name: its mark alone
    EXPECT_EQ(g2p.oovPron("AB"), "ˌeɪbˈiː");
    EXPECT_EQ(g2p.oovPron("C"), "sˈiː");
    // Without a stem it knows: sounded out, or spelled when it has no vowel.
    EXPECT_EQ(g2p.oovPron("cab"), "kˈæb");
    EXPECT_EQ(g2p.oovPron("Cabs"), "kˈæbz");
    EXPECT_EQ(g2p.oovPron("bcs"), "bˌiːsˌiːˈɛs");
    EXPECT_EQ(g2p.oovPron("Cab's"), "kˈæbz");  // the possessive of a word sounded out
    EXPECT_EQ(g2p.oovPron("ABC's"), "ˌeɪbˌiːsˈiːz");
    EXPECT_EQ(g2p.oovPron("iPhone"), "ˈaɪ fˈoʊn");
    // The plural of capitals: all of them spelled, then the s.
    const std::pair<const char*, const char*> plurals[] = {
        {"ABs", "ˌeɪbˈiːz"}, {"CUs", "sˌiːjˈuːz"}, {"ABCs", "ˌeɪbˌiːsˈiːz"}, {"SCSIs", "ˌɛssˌiːˌɛsˈaɪz"}};
    for (const auto& [word, pronunciation] : plurals) EXPECT_EQ(g2p.oovPron(word), pronunciation) << word;
}

}  // namespace
}  // namespace kestrune::tts
