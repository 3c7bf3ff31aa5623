#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/tts/shared/english_compound_reading.hpp"

namespace kestrune::tts {
namespace {

// A few lexicon rows in the Kokoro lexicon's phonemes; the endings here are rows of their own, as
// names and rare words make them in a real lexicon.
std::optional<std::string> fromLexicon(std::string_view part, bool) {
    static const std::map<std::string, std::string, std::less<>> rows = {
        {"format", "fˈɔɹmæt"}, {"output", "ˈWtpˌʊt"}, {"skim", "skˈɪm"}, {"strum", "stɹˈʌm"}, {"drop", "dɹˈɑp"},
        {"jam", "ʤˈæm"},       {"plot", "plˈɑt"},     {"random", "ɹˈændəm"}, {"rando", "ɹˈændO"},
        {"ting", "tˈɪŋ"},      {"ted", "tˈɛd"},       {"mer", "mˈɜɹ"},   {"ming", "mˈɪŋ"}, {"per", "pˈɜɹ"},
        {"ter", "tˈɜɹ"},       {"mize", "mˈIz"},      {"font", "fˈɑnt"}, {"size", "sˈIz"}, {"staff", "stˈæf"},
        {"res", "ɹˈɛz"},       {"key", "kˈi"},        {"word", "wˈɜɹd"}, {"downs", "dˈWnz"}, {"box", "bˈɑks"}, {"staffs", "stˈæfs"}, {"mers", "mˈɜɹz"},
    };
    if (const auto row = rows.find(part); row != rows.end()) return row->second;
    return std::nullopt;
}

// A word made of a known word and an ending is no compound, though the ending with the consonant
// doubled before it, or a letter of the stem, makes a lexicon row; the word size still ends compounds.
TEST(EnglishCompoundReading, TakesNoEndingForTheSecondWord) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"formatting", std::nullopt},  // not format ting
        {"formatted", std::nullopt},
        {"outputting", std::nullopt},
        {"outputter", std::nullopt},
        {"skimmer", std::nullopt},
        {"skimmers", std::nullopt},
        {"strumming", std::nullopt},
        {"dropper", std::nullopt},
        {"jammers", std::nullopt},
        {"plotting", std::nullopt},
        {"Randomize", std::nullopt},  // not rando mize
        {"randomized", std::nullopt},
        {"fontsize", "fˈɑntsˌIz"},
        {"staffsize", "stˈæfsˌIz"},
        {"resize", "ɹˌisˈIz"},  // re- and size, not res with -ize
        {"keyword", "kˈiwˌɜɹd"},
        {"dropdowns", "dɹˈɑpdˌWnz"},
        {"dropbox", "dɹˈɑpbˌɑks"},
    };
    for (const auto& [word, reading] : cases) EXPECT_EQ(EnglishCompoundReading::readWord(word, fromLexicon), reading) << word;
}

// Rows a lexicon of names and loans holds beside its English words.
std::optional<std::string> fromLexiconWithLoans(std::string_view part, bool second) {
    static const std::map<std::string, std::string, std::less<>> rows = {
        {"cro", "kɹˈO"},      {"che", "ʧˈA"},        {"val", "vˈæl"},       {"neu", "nˈY"},         {"me", "mˈi"},
        {"read", "ɹˈid"},     {"change", "ʧˈAnʤ"},   {"sym", "sˈɪm"},       {"metric", "mˈɛtɹɪk"},  {"metrically", "mˈɛtɹɪkəli"},
        {"sum", "sˈʌm"},      {"mable", "mˈAbəl"},   {"com", "kˈɑm"},       {"met", "mˈɛt"},        {"get", "ɡˈɛt"},
        {"text", "tˈɛkst"},   {"non", "nˈɑn"},       {"null", "nˈʌl"},      {"dest", "dˈɛst"},      {"ripe", "ɹˈIp"},
        {"stripe", "stɹˈIp"}, {"des", "dˈɛ"},        {"kew", "kjˈu"},       {"skew", "skjˈu"},      {"dec", "dˈɛk"},
        {"ref", "ɹˈɛf"},      {"cref", "kɹˈɛf"},     {"lorie", "lˈɔɹi"},    {"noise", "nˈYz"},      {"con", "kˈɑn"},
        {"joint", "ʤˈYnt"},   {"trib", "tɹˈɪb"},     {"compress", "kˈɑmpɹɛs"}, {"compress|v", "kəmpɹˈɛs"}, {"land", "lˈænd"},
        {"wind", "wˈɪnd"},    {"wind|v", "wˈInd"},   {"insert", "ˈɪnsəɹt"}, {"insert|v", "ɪnsˈɜɹt"},
    };
    (void)second;
    if (const auto row = rows.find(part); row != rows.end()) return row->second;
    return std::nullopt;
}

// A loan's fragment, a silent e's ending and a Latin prefix that doubled the consonant after it
// make no compound; de- and con- are prefixes, not words, before a word of five letters (and de-
// before one of four when no split is found), and make a verb where the rest is one, as re-
// (again) does.
TEST(EnglishCompoundReading, TellsPrefixesAndLoansFromWords) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"croche", std::nullopt},     // no cro che: a final e after a consonant is silent
        {"cheval", std::nullopt},
        {"neume", std::nullopt},      // no neu me ...
        {"readme", "ɹˈidmˌi"},        // ... but read me, change me
        {"changeme", "ʧˈAnʤmˌi"},
        {"neuland", "nˈYlˌænd"},      // a German compound of German words stays one
        {"symmetric", std::nullopt},  // no sym metric
        {"symmetrically", std::nullopt},
        {"summable", std::nullopt},
        {"commet", std::nullopt},
        {"gettext", "ɡˈɛttˌɛkst"},    // a doubled letter between two words
        {"nonnull", "nˈɑnnˌʌl"},
        {"destripe", "dˌistɹˈIp"},    // not dest ripe
        {"Destripe", "dˌistɹˈIp"},
        {"deskew", "dˌiskjˈu"},       // des kew: a split only under a rest of five letters
        {"denoise", "dˌinˈYz"},
        {"decref", "dˈɛkɹˌɛf"},       // dec ref, not de and a rest of four
        {"Delorie", std::nullopt},    // a name takes de- only over a split
        {"conjoint", "kənʤˈYnt"},
        {"contrib", "kˈɑntɹˌɪb"},
        {"decompress", "dˌikəmpɹˈɛs"},
        {"rewind", "ɹˌiwˈInd"},       // not the wind that blows
        {"rewinds", "ɹˌiwˈIndz"},
        {"Reinsert", "ɹˌiɪnsˈɜɹt"},
    };
    for (const auto& [word, reading] : cases)
        EXPECT_EQ(EnglishCompoundReading::readWord(word, fromLexiconWithLoans), reading) << word;
}

// A label's first word is capitalised, which asks for longer parts, but a compound of a word and
// the particle that ends it is still one (Plugin, Signup, Builtins); a name keeps its me and on
// after a longer first part. Before up or on, a first part of three letters makes one too (Popup,
// Addon, once left unsaid).
TEST(EnglishCompoundReading, CapitalisedCompoundsEndInTheirParticles) {
    const auto say = [](std::string_view part, bool) -> std::optional<std::string> {
        static const std::map<std::string, std::string, std::less<>> rows = {
            {"plug", "plˈʌɡ"}, {"built", "bˈɪlt"}, {"sign", "sˈIn"}, {"check", "ʧˈɛk"}, {"read", "ɹˈid"},
            {"pop", "pˈɑp"},   {"in", "ɪn"},       {"ins", "ˈɪnz"},  {"up", "ˈʌp"},     {"ups", "ˈʌps"},
            {"on", "ˈɑn"},     {"me", "mˈi"},      {"add", "ˈæd"},    {"wallo", "wˈɑlO"},
            {"ons", "ˈɑnz"},   {"mix", "mˈɪks"},   {"log", "lˈɔɡ"},   {"fix", "fˈɪks"},  {"tom", "tˈɑm"},
            {"tool", "tˈul"},  {"bar", "bˈɑɹ"},    {"box", "bˈɑks"},  {"side", "sˈId"},  {"bin", "bˈɪn"},
        };
        if (const auto row = rows.find(part); row != rows.end()) return row->second;
        return std::nullopt;
    };
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Plugin", "plˈʌɡɪn"},     {"Builtins", "bˈɪltˌɪnz"}, {"Signup", "sˈInˌʌp"}, {"Checkups", "ʧˈɛkˌʌps"},
        {"plugin", "plˈʌɡɪn"},     {"Readme", std::nullopt},  {"Walloon", std::nullopt},
        {"Popup", "pˈɑpˌʌp"},      {"Popups", "pˈɑpˌʌps"},    {"Addon", "ˈædˌɑn"},    {"Addons", "ˈædˌɑnz"},
        {"Mixup", "mˈɪksˌʌp"},     {"Logon", "lˈɔɡˌɑn"},      {"Fixups", "fˈɪksˌʌps"},
        // A window's bar or box after a longer word (Toolbar), not after three letters nor
        // another short word (Popbar, Toolbin).
        {"Toolbar", "tˈulbˌɑɹ"},   {"Checkbox", "ʧˈɛkbˌɑks"}, {"Sidebar", "sˈIdbˌɑɹ"},
        {"Popbar", std::nullopt},  {"Toolbin", std::nullopt},
        // Three letters are still too short before any other word or particle.
        {"Popme", std::nullopt},   {"Tomin", std::nullopt},   {"Fixins", std::nullopt},
    };
    for (const auto& [word, reading] : cases) EXPECT_EQ(EnglishCompoundReading::readWord(word, say), reading) << word;
}

// A mixed-case word word by word: capitals spelled, a single letter by its name, the plural of
// capitals with its s; a word the lexicon lacks, or holds as an abbreviation, from the model.
TEST(EnglishCompoundReading, ReadsMixedCaseWordsWordByWord) {
    const auto say = [](std::string_view part, bool) -> std::optional<std::string> {
        static const std::map<std::string, std::string, std::less<>> rows = {
            {"Null", "nˈʌl"},   {"Importer", "ɪmpˈɔɹtəɹ"}, {"SSL", "ˈɛs ˈɛs ˈɛl"}, {"Context", "kˈɑntɛkst"},
            {"K", "kˈA"},       {"Mail", "mˈAl"},          {"dep", "dɪpˈɑɹtmənt"},  {"Type", "tˈIp"},
            {"CD", "sˈi dˈi"},  {"PDF", "pˈi dˈi ˈɛf"},    {"IP", "ˈI pˈi"},        {"V", "vˈi"},
        };
        if (const auto row = rows.find(part); row != rows.end()) return row->second;
        return std::nullopt;
    };
    std::vector<std::string> guessed;
    const auto guess = [&](std::string_view part, bool) -> std::optional<std::string> {
        guessed.emplace_back(part);
        if (part == "dep") return "dˈɛp";
        return std::nullopt;
    };
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"NullImporter", "nˈʌl ɪmpˈɔɹtəɹ"}, {"SSLContext", "ˈɛs ˈɛs ˈɛl kˈɑntɛkst"}, {"KMail", "kˈA mˈAl"},
        {"depType", "dˈɛp tˈIp"},             {"CDs", "sˈi dˈiz"},                      {"PDFs", "pˈi dˈi ˈɛfs"},
        {"IPv", "ˈI pˈi vˈi"},                {"NullWriter", std::nullopt},             {"Null", std::nullopt},
        {"NULL", std::nullopt},
    };
    for (const auto& [word, reading] : cases) EXPECT_EQ(EnglishCompoundReading::readMixedCase(word, say, guess), reading) << word;
    EXPECT_EQ(guessed, (std::vector<std::string>{"dep", "Writer"}));
}

}  // namespace
}  // namespace kestrune::tts
