#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "kestrune/tts/data/british_spelling_forms.hpp"
#include "kestrune/tts/data/cmu_lexicon_converter.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

using Tokens = std::vector<std::string>;

// Lines as festlex-cmu writes them, without a single apostrophe.
const char* const dictionary = R"(MNCL
("dont" v (((d ow n t) 1)))
("we" nil (((w iy) 1)))
("well" nil (((w eh l) 1)))
("it" nil (((ih t) 1)))
("its" nil (((ih t s) 1)))
("does" n (((d ow z) 1)))
("does" v (((d ah z) 1)))
("what" nil (((w ah t) 1)))
("whats" nil (((w ax t s) 0)))
("must" nil (((m ah s t) 1)))
("are" v (((aa r) 1)))
("i" nil (((ay) 1)))
("im" nil (((ih m) 1)))
("obrien" nil (((ow) 0) ((b r ay) 1) ((ax n) 0)))
("oclock" n (((ax) 0) ((k l aa k) 1)))
("misses" nil (((m ih) 1) ((s ax z) 0)))
)";

TEST(CmuLexiconConverter, AddsTheFormsTheDictionarySpellsWithoutAnApostrophe) {
    std::istringstream in(dictionary);
    const nlohmann::json lower = CmuLexiconConverter::lexiconDocument(in)["lower"];
    const std::pair<const char*, Tokens> cases[] = {
        {"don't", {"d", "ˈ", "O", "n", "t"}},             // the dictionary's own "dont"
        {"it's", {"ˈ", "ɪ", "t", "s"}},                   // its
        {"we'll", {"w", "ˈ", "i", "l"}},                  // not "well": we with l
        {"i'm", {"ˈ", "I", "m"}},                         // not "im"
        {"what's", {"w", "ˈ", "ʌ", "t", "s"}},            // "whats" is the unstressed form
        {"doesn't", {"d", "ˈ", "ʌ", "z", "ə", "n", "t"}},  // the verb, not the plural of doe
        {"mustn't", {"m", "ˈ", "ʌ", "s", "ə", "n", "t"}},
        {"what'll", {"w", "ˈ", "ʌ", "t", "ə", "l"}},
        {"it'd", {"ˈ", "ɪ", "t", "ə", "d"}},
        {"aren't", {"ˈ", "ɑ", "ɹ", "n", "t"}},             // a final r runs into the clitic
        {"can't", {"k", "ˈ", "æ", "n", "t"}},             // irregular, known without the dictionary
        {"o'brien", {"O", "b", "ɹ", "ˈ", "I", "ə", "n"}},
        {"o'clock", {"ə", "k", "l", "ˈ", "ɑ", "k"}},
        {"well", {"w", "ˈ", "ɛ", "l"}},
        {"missus", {"m", "ˈ", "ɪ", "s", "ə", "z"}},      // as the dictionary says "misses"
    };
    for (const auto& [word, tokens] : cases) {
        ASSERT_TRUE(lower.contains(word)) << word;
        EXPECT_EQ(lower[word].get<Tokens>(), tokens) << word;
    }
    // No form without its parts: the dictionary has no "they" and no "oconnor".
    for (const char* word : {"they're", "o'connor", "shouldn't"}) EXPECT_FALSE(lower.contains(word)) << word;
}

TEST(CmuLexiconConverter, KeepsEachPartOfSpeechOfAWordSaidDifferently) {
    std::istringstream in(R"(("object" n (((aa b) 1) ((jh eh k t) 0)))
("object" v (((ax b) 0) ((jh eh k t) 1)))
("does" n (((d ow z) 1)))
("does" v (((d ah z) 1)))
("sound" n (((s aw n d) 1)))
("sound" v (((s aw n d) 1)))
("read" nil (((r eh d) 1)))
("reading" n (((r eh) 1) ((d ih ng) 0)))
("reading" v (((r iy) 1) ((d ih ng) 0)))
("a" dt (((ax) 0)))
("a" n (((ey) 1)))
("minute" j (((m ih) 1) ((n uw t) 0)))
("minute" n (((m ih) 1) ((n ax t) 0)))
("wound" nil (((w aw n d) 1)))
)");
    const nlohmann::json lower = CmuLexiconConverter::lexiconDocument(in)["lower"];
    EXPECT_EQ(lower["object"].get<Tokens>(), (Tokens{"ˈ", "ɑ", "b", "ʤ", "ɛ", "k", "t"}));  // the first stays
    EXPECT_EQ(lower["object|n"].get<Tokens>(), (Tokens{"ˈ", "ɑ", "b", "ʤ", "ɛ", "k", "t"}));
    EXPECT_EQ(lower["object|v"].get<Tokens>(), (Tokens{"ə", "b", "ʤ", "ˈ", "ɛ", "k", "t"}));
    EXPECT_EQ(lower["does|v"].get<Tokens>(), (Tokens{"d", "ˈ", "ʌ", "z"}));
    // The dictionary has only the past of read; the present is added.
    EXPECT_EQ(lower["read|v"].get<Tokens>(), (Tokens{"ɹ", "ˈ", "i", "d"}));
    EXPECT_EQ(lower["read|v_p"].get<Tokens>(), (Tokens{"ɹ", "ˈ", "ɛ", "d"}));
    // The dictionary's noun reading is the town's: reading is said as its verb, the noun too.
    EXPECT_EQ(lower["reading"].get<Tokens>(), (Tokens{"ɹ", "ˈ", "i", "d", "ɪ", "ŋ"}));
    EXPECT_FALSE(lower.contains("reading|n"));
    // The letter is no reading of the article; minute the adjective stresses its end; wound,
    // which the dictionary gives only as the past of wind, is the injury as a noun.
    EXPECT_FALSE(lower.contains("a|n"));
    EXPECT_EQ(lower["minute|j"].get<Tokens>(), (Tokens{"m", "I", "n", "ˈ", "u", "t"}));
    EXPECT_EQ(lower["minute|n"].get<Tokens>(), (Tokens{"m", "ˈ", "ɪ", "n", "ə", "t"}));
    EXPECT_EQ(lower["wound|n"].get<Tokens>(), (Tokens{"w", "ˈ", "u", "n", "d"}));
    EXPECT_EQ(lower["wound|v_p"].get<Tokens>(), (Tokens{"w", "ˈ", "W", "n", "d"}));
    // Parts said alike need no choice.
    EXPECT_FALSE(lower.contains("sound|n"));
    EXPECT_FALSE(lower.contains("sound|v"));
}

TEST(BritishSpellingForms, SpellsTheAmericanWordsTheBritishWay) {
    const std::map<std::string, Tokens, std::less<>> words = {
        {"organizing", {"ˈ", "ɔ", "ɹ", "ɡ", "ə", "n", "ˈ", "I", "z", "ɪ", "ŋ"}},
        {"analyzed", {"ˈ", "æ", "n", "ə", "l", "ˈ", "I", "z", "d"}},
        {"size", {"s", "ˈ", "I", "z"}},
        {"prize", {"p", "ɹ", "ˈ", "I", "z"}},
        {"neighbors", {"n", "ˈ", "A", "b", "ə", "ɹ", "z"}},
        {"dishonorable", {"d", "ɪ", "s", "ˈ", "ɑ", "n", "ə", "ɹ", "ə", "b", "ə", "l"}},
        {"humorous", {"h", "j", "ˈ", "u", "m", "ə", "ɹ", "ə", "s"}},
        {"laboratory", {"l", "ˈ", "æ", "b", "ɹ", "ə", "t", "ˈ", "ɔ", "ɹ", "i"}},
        {"travel", {"t", "ɹ", "ˈ", "æ", "v", "ə", "l"}},
        {"traveled", {"t", "ɹ", "ˈ", "æ", "v", "ə", "l", "d"}},
        {"pal", {"p", "ˈ", "æ", "l"}},
        {"paled", {"p", "ˈ", "A", "l", "d"}},
        {"compel", {"k", "ə", "m", "p", "ˈ", "ɛ", "l"}},
        {"compeled", {"k", "ə", "m", "p", "ˈ", "ɛ", "l", "d"}},
        {"fuel", {"f", "j", "ˈ", "u", "ə", "l"}},
        {"fueled", {"f", "j", "ˈ", "u", "ə", "l", "d"}},
        {"theater", {"θ", "ˈ", "i", "ə", "t", "ə", "ɹ"}},
        {"theaters", {"θ", "ˈ", "i", "ə", "t", "ə", "ɹ", "z"}},
        {"catalog", {"k", "ˈ", "æ", "t", "ə", "l", "ˈ", "ɔ", "ɡ"}},
        {"while", {"w", "ˈ", "I", "l"}},
        {"pajamas", {"p", "ə", "ʤ", "ˈ", "ɑ", "m", "ə", "z"}},
        {"colour", {"k", "ˈ", "ʌ", "l", "ə", "ɹ"}},
        {"color", {"k", "ˈ", "ʌ", "l", "ə", "ɹ"}},
    };
    const auto forms = BritishSpellingForms::forms(words);
    const std::pair<const char*, const char*> given[] = {
        {"organising", "organizing"}, {"analysed", "analyzed"},       {"neighbours", "neighbors"},
        {"dishonourable", "dishonorable"}, {"travelled", "traveled"}, {"theatre", "theater"},
        {"theatres", "theaters"},     {"catalogue", "catalog"},       {"pyjamas", "pajamas"},
    };
    for (const auto& [british, american] : given) {
        ASSERT_TRUE(forms.contains(british)) << british;
        EXPECT_EQ(forms.at(british), words.at(american)) << british;
    }
    EXPECT_EQ(forms.at("whilst"), (Tokens{"w", "ˈ", "I", "l", "s", "t"}));
    // Not the short -ize words, the -or words that keep their o, a stressed or doubled-vowel l,
    // nor what the dictionary already spells.
    for (const char* absent : {"sise", "prise", "humourous", "labouratory", "palled", "compelled", "fuelled", "colour"})
        EXPECT_FALSE(forms.contains(absent)) << absent;
}

TEST(EnglishLexiconData, TheGeneratedLexiconHoldsTheApostropheForms) {
    const auto file = test_support::besideProgram(KESTRUNE_DATA_DIR) / "Ambrevo/kokoro-82m-coreml/us_lexicon_cache.json";
    const nlohmann::json lower = nlohmann::json::parse(platform::readFile(file))["lower"];
    const auto forms = std::count_if(lower.items().begin(), lower.items().end(),
                                     [](const auto& item) { return item.key().find('\'') != std::string::npos; });
    EXPECT_GE(forms, 100);
    const std::pair<const char*, Tokens> cases[] = {
        {"don't", {"d", "ˈ", "O", "n", "t"}},
        {"we'll", {"w", "ˈ", "i", "l"}},
        {"they're", {"ð", "ˈ", "A", "ɹ"}},
        {"weren't", {"w", "ˈ", "ɜ", "ɹ", "n", "t"}},
        {"o'clock", {"ə", "k", "l", "ˈ", "ɑ", "k"}},
        {"o'connor", {"O", "k", "ˈ", "ɑ", "n", "ə", "ɹ"}},
        {"mcdonald's", {"m", "ə", "k", "d", "ˈ", "ɑ", "n", "ə", "l", "d", "z"}},
        {"'em", {"ə", "m"}},
        {"ma'am", {"m", "ˈ", "æ", "m"}},
        // British spellings and the words the normalizers write that the dictionary lacks.
        {"realise", {"ɹ", "ˈ", "i", "l", "ˈ", "I", "z"}},
        {"behaviour", {"b", "ɪ", "h", "ˈ", "A", "v", "j", "ə", "ɹ"}},
        {"whilst", {"w", "ˈ", "I", "l", "s", "t"}},
        {"euros", {"j", "ˈ", "u", "ɹ", "O", "z"}},
        {"gigabytes", {"ɡ", "ˈ", "ɪ", "ɡ", "ə", "b", "ˈ", "I", "t", "s"}},
        {"debian", {"d", "ˈ", "ɛ", "b", "i", "ə", "n"}},
        {"cubed", {"k", "j", "ˈ", "u", "b", "d"}},
        {"dereference", {"d", "i", "ɹ", "ˈ", "ɛ", "f", "ə", "ɹ", "ə", "n", "s"}},
        // Words the dictionary stresses wrongly, said as speakers stress them.
        {"sometimes", {"s", "ˈ", "ʌ", "m", "t", "I", "m", "z"}},
        {"forbidden", {"f", "ə", "ɹ", "b", "ˈ", "ɪ", "d", "ə", "n"}},
        {"email", {"ˈ", "i", "m", "A", "l"}},
        {"certificate", {"s", "ə", "ɹ", "t", "ˈ", "ɪ", "f", "ɪ", "k", "ə", "t"}},
        {"putting", {"p", "ˈ", "ʊ", "t", "ɪ", "ŋ"}},
        {"mic", {"m", "ˈ", "I", "k"}},
        {"proverb", {"p", "ɹ", "ˈ", "ɑ", "v", "ə", "ɹ", "b"}},
        {"into", {"ˈ", "ɪ", "n", "t", "u"}},
        {"insecure", {"ˌ", "ɪ", "n", "s", "ə", "k", "j", "ˈ", "ʊ", "ɹ"}},
        // Nouns the dictionary has only as verbs.
        {"offset|n", {"ˈ", "ɔ", "f", "s", "ɛ", "t"}},
        {"upgrades|n", {"ˈ", "ʌ", "p", "ɡ", "ɹ", "A", "d", "z"}},
    };
    for (const auto& [word, tokens] : cases) {
        ASSERT_TRUE(lower.contains(word)) << word;
        EXPECT_EQ(lower[word].get<Tokens>(), tokens) << word;
    }
}

}  // namespace
}  // namespace kestrune::tts
