#include <gtest/gtest.h>

#include "kestrune/tts/kokoro_ane/g2p/french/french_phonology.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"

namespace kestrune::tts {
namespace {

struct RuleCase {
    const char* phonemes;
    const char* word;
    const char* expected;
};

TEST(FrenchPhonologyTest, AdjustsRawPronunciationsByTheWrittenWord) {
    const RuleCase cases[] = {
        {"pɥisk", "", "pyisk"},           // an elided prefix: symbols only
        {"lɔʁsk", "", "lɔʁsk"},           // its ɔ is the last vowel
        {"ʼaʃ", "hache", "aʃ"},
        {"ɔpteniʁ", "obtenir", "ɔbteniʁ"},
        {"ɔpteniʁ", "opter", "ɔpteniʁ"},
        {"pti", "petit", "pəti"},
        {"sɛt", "cette", "sɛt"},
        {"pʁəmje", "premier", "pʁəmje"},
        {"blɔt", "belote", "blɔt"},
        {"bel", "belle", "bɛl"},
        {"teʁ", "terre", "tɛʁ"},
        {"pɔlitik", "politique", "politik"},
        {"kɔmyn", "commune", "kɔmyn"},
        {"pɔʁtaj", "portail", "pɔʁtaj"},
        {"œʁø", "heureux", "øʁø"},
        {"nœtʁ", "neutre", "nøtʁ"},
        {"œvʁ", "œuvre", "œvʁ"},
        {"samədi", "samedi", "samdi"},
        {"kəd", "", "kəd"},
        {"aɲo", "", "anjo"},
        {"aɲ", "", "anj"},
        {"iɲ", "", "iɲ"},
        {"kʁije", "", "kʁie"},
        {"kot", "côte", "koːt"},
        {"flyt", "flûte", "flyːt"},
        {"otɛl", "hôtel", "otɛl"},
        {"gaʁ", "gare", "ɡaʁ"},
        {"", "", ""},
    };
    for (const auto& [phonemes, word, expected] : cases)
        EXPECT_EQ(FrenchPhonology::mapToEspeak(phonemes, word), expected) << phonemes << " / " << word;
}

TEST(FrenchPhonologyTest, LiaisonConsonantFollowsTheWrittenEnding) {
    const RuleCase cases[] = {
        {"le", "les", "lez"},          {"lˈe", "les", "lˈez"},     {"pʁi", "pris", "pʁi"},
        {"ply", "plus", "plyz"},       {"sis", "six", "siz"},      {"dis", "dix", "diz"},
        {"ɡʁɑ̃", "grand", "ɡʁɑ̃t"},     {"kɑ̃", "quand", "kɑ̃t"},    {"sɛt", "sept", "sɛt"},
        {"pʁɛn", "prennent", "pʁɛnt"}, {"suvɑ̃", "souvent", "suvɑ̃"}, {"avɛ", "avaient", "avɛt"},
        {"bɔ̃", "bon", "bɔ̃n"},         {"œ̃", "un", "œ̃n"},          {"lœ̃", "l'un", "lœ̃n"},
        {"bɔn", "bonne", "bɔn"},       {"nœf", "neuf", "nœv"},     {"tʁo", "trop", "tʁop"},
        {"boku", "beaucoup", "bokup"}, {"ʃa", "chat", "ʃa"},       {"a", "", "a"},
        {"vɛ̃tsis", "vingt-six", "vɛ̃tsiz"}, {"diswasɑ̃tdis", "soixante-dix", "diswasɑ̃tdiz"},
        {"", "les", ""},               {"pʁe", "prés", "pʁe"},     {"fɔʁs", "forces", "fɔʁsz"},
    };
    for (const auto& [phonemes, word, expected] : cases)
        EXPECT_EQ(FrenchPhonology::applyLiaison(word, phonemes), expected) << word;
}

TEST(FrenchPhonologyTest, NumeralsLoseTheirFinalConsonantBeforeAConsonant) {
    const RuleCase cases[] = {
        {"sˈis", "six", "sˈi"},           {"dˈis", "dix", "dˈi"},         {"ɥˈit", "huit", "ɥˈi"},
        {"dizɥˈit", "dix-huit", "dizɥˈi"}, {"vɛ̃tsˈis", "vingt-six", "vɛ̃tsˈi"},
        {"sˈɛt", "sept", "sˈɛt"},         {"sˈɛ̃k", "cinq", "sˈɛ̃k"},        {"nˈœf", "neuf", "nˈœf"},
        {"fˈis", "fils", "fˈis"},         {"dˈi", "dix", "dˈi"},          {"", "six", ""},
    };
    for (const auto& [phonemes, word, expected] : cases)
        EXPECT_EQ(FrenchPhonology::numeralBeforeConsonant(word, phonemes), expected) << word;
}

TEST(FrenchPhonologyTest, StressPlacement) {
    using phoneme_text::scalars;
    EXPECT_EQ(FrenchPhonology::lastVowelIndex(scalars("kɔtə")), 1);
    EXPECT_EQ(FrenchPhonology::lastVowelIndex(scalars("ə")), 0);
    EXPECT_EQ(FrenchPhonology::lastVowelIndex(scalars("pst")), -1);
    EXPECT_EQ(FrenchPhonology::addStress("mɔ̃d", FrenchPhonology::Stress::primary), "mˈɔ̃d");
    EXPECT_EQ(FrenchPhonology::addStress("ʁətu", FrenchPhonology::Stress::secondary), "ʁətˌu");
    EXPECT_EQ(FrenchPhonology::addStress("pst", FrenchPhonology::Stress::primary), "pst");
    EXPECT_EQ(FrenchPhonology::stripStress("ˌaˈb"), "ab");
    EXPECT_TRUE(FrenchPhonology::startsWithVowel("ˈami"));
    EXPECT_TRUE(FrenchPhonology::startsWithVowel("wazo"));
    EXPECT_FALSE(FrenchPhonology::startsWithVowel("ˈ"));
}

TEST(FrenchPhonologyTest, AcronymsAreSpelledOnlyWithoutVowels) {
    const std::pair<const char*, bool> cases[] = {
        {"SNCF", true}, {"B", true}, {"A", false}, {"Y", false}, {"USA", false},
        {"BCDFGH", false}, {"Sncf", false}, {"É", false}, {"1", false},
    };
    for (const auto& [text, spelled] : cases) EXPECT_EQ(FrenchPhonology::isSpelledAcronym(text), spelled) << text;
    EXPECT_EQ(FrenchPhonology::spell("sncf"), "ˌɛsˌɛnsˌeˈɛf");
    EXPECT_EQ(FrenchPhonology::spell("ç"), "");
}

TEST(FrenchPhonologyTest, TokensKeepElisionAndCompoundsInsideWords) {
    using Token = FrenchPhonology::Token;
    EXPECT_EQ(FrenchPhonology::tokenize(" peut-être jusqu' l'ami mot- 3_x!"),
              (std::vector<Token>{{"peut-être", true, true},
                                  {"jusqu'", true, true},
                                  {"l'ami", true, true},
                                  {"mot", true, true},
                                  {"-", false, false},
                                  {"x", true, true},
                                  {"!", false, false}}));
}

TEST(FrenchPhonologyTest, JoinSeparatesWordsAndKeepsPunctuationSpacing) {
    EXPECT_EQ(FrenchPhonology::join({{true, "a", false}, {true, "b", false}, {false, ",", false}, {true, "", true},
                                     {false, "!", false}, {true, "c", false}}),
              "a b, !c");
}

}  // namespace
}  // namespace kestrune::tts
