#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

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

}  // namespace
}  // namespace kestrune::tts
