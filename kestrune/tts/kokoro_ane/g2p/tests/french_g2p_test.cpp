#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"

namespace kestrune::tts {
namespace {

KokoroAneLexicon fixtureLexicon() {
    KokoroAneLexicon lexicon;
    lexicon.lower = {
        {"tout", "tu"},       {"le", "lə"},     {"monde", "mɔ̃d"},   {"ami", "ami"},    {"amis", "ami"},
        {"les", "le"},        {"chats", "ʃa"},  {"il", "il"},       {"hibou", "ibu"},  {"mot", "mo"},
        {"suivant", "sɥivɑ̃"}, {"donne", "dɔn"}, {"moi", "mwa"},     {"a", "a"},        {"bon", "bˈɔ̃"},
        {"aujourd'hui", "oʒuʁdɥi"},             {"d'abord", "dabɔʁ"}, {"abord", "abɔʁ"},
        {"minutes", "minyt"}, {"ans", "ɑ̃"},     {"huit", "ɥit"},    {"dix-huit", "dizɥˈit"}, {"heures", "œʁ"},
        {"vingt", "vɛ̃"},      {"deux", "dø"},   {"quatre", "katʁ"}, {"six", "sis"},    {"trois", "tʁwa"},
        {"cent", "sɑ̃"},       {"neuf", "nœf"},  {"euros", "øʁo"},   {"dernier", "dɛʁnje"}, {"étant", "etɑ̃"},
        {"et", "e"},          {"ou", "u"},      {"anciens", "ɑ̃sjɛ̃"},
        {"onze", "ɔ̃z"},       {"onzièmes", "ɔ̃zjɛm"}, {"oui", "wi"},   {"yaourts", "jauʁ"}, {"yeux", "jø"},
        {"whiskys", "wiski"}, {"un", "œ̃"},      {"petit", "pəti"},  {"grand", "ɡʁɑ̃"},  {"tout", "tu"},
        {"rien", "ʁjɛ̃"},      {"bien", "bjɛ̃"},  {"mes", "me"},
        {"contrôle", "kɔ̃tʁol"},
    };
    lexicon.hAspireWords = {"hibou", "huit"};
    return lexicon;
}

class FrenchG2PTest : public ::testing::Test {
protected:
    FrenchG2P g2p{fixtureLexicon(), [this](const std::string& word) -> std::optional<std::string> {
                      ++asked[word];
                      if (word == failingWord) throw std::runtime_error("model failed");
                      const auto found = answers.find(word);
                      return found == answers.end() ? std::nullopt : std::optional(found->second);
                  }};
    std::map<std::string, std::string> answers = {{"zorglub", "zɔʁglyb"}, {"hache", "ʼaʃ"}};
    std::map<std::string, int> asked;
    std::string failingWord;
};

TEST_F(FrenchG2PTest, PhonemizesTextThroughLexiconPhrasesElisionAndLiaison) {
    const std::pair<const char*, const char*> cases[] = {
        {"SNCF", "ˌɛsˌɛnsˌeˈɛf"},
        {"tout le monde", "tulmˈɔ̃d"},
        {"Tout  le   monde", "tulmˈɔ̃d"},
        {"tout, le monde", "tˈu, lə mˈɔ̃d"},
        {"L'ami", "lamˈi"},
        {"L’ami", "lamˈi"},
        {"l' ami", "l amˈi"},
        {"les amis", "lez amˈi"},
        {"les, amis", "lˈe, amˈi"},
        {"le « mot »", "lə “ mˈo ”"},       // an opening mark does not end the phrase
        {"les (amis)", "le (amˈi)"},
        {"les hibou", "le ibˈu"},           // h aspiré from the lexicon
        {"les hache", "le ˈaʃ"},            // h aspiré marked in the fallback's answer
        {"3 chats", "ʃˈa"},
        {"lorsqu'il", "lɔʁskˈil"},
        {"aujourd'hui", "oʒuʁdɥˈi"},        // a lexicon entry is not split at its apostrophe
        {"d'abord", "dabˈɔʁ"},              // an elided entry keeps its head's sound
        {"a-t-il", "atil"},
        {"donne-moi", "dˈɔnmwˌa"},
        {"mot- suivant", "mˈo- sɥivˈɑ̃"},
        {"«ami»", "“amˈi”"},
        {"ami !", "amˈi !"},
        {"bon ami", "bˈɔ̃n amˈi"},           // a lexicon stress mark is kept
        {"dix minutes", "dˈi minˈyt"},      // before a consonant
        {"dix ans", "dˈiz ˈɑ̃"},             // before a vowel
        {"dix.", "dˈis."},                  // before a pause
        {"dix-huit minutes", "dizɥˈi minˈyt"},  // the lexicon's whole compound, then its form
        {"dix-huit ans", "dizɥˈit ˈɑ̃"},
        {"huit heures", "ɥˈit ˈœʁ"},
        {"les huit", "le ɥˈit"},
        {"dix huit", "dˈi ɥˈit"},           // huit begins with a consonant sound of its own
        {"vingt-deux", "vˈɛ̃tdˈø"},          // vingt's t before the units
        {"quatre-vingt-deux", "kˈatʁvˈɛ̃dˈø"},
        {"vingt-six ans", "vˈɛ̃tsˈiz ˈɑ̃"},
        {"vingt-six minutes", "vˈɛ̃tsˈi minˈyt"},
        // A hyphenated number links as its last part does, also first in a sentence; the vingt
        // of quatre-vingt says no t before a vowel either.
        {"Vingt-six ans", "vˈɛ̃tsˈiz ˈɑ̃"},
        {"vingt-trois ans", "vˈɛ̃ttʁwˈaz ˈɑ̃"},
        {"quatre-vingt-un ans", "kˈatʁvˈɛ̃ˈœ̃n ˈɑ̃"},
        {"quatre-vingt-un chats", "kˈatʁvˈɛ̃ˈœ̃ ʃˈa"},
        // Neuf says v before ans and heures only; cent links with t but into un.
        {"neuf ans", "nˈœv ˈɑ̃"},
        {"neuf euros", "nˈœf øʁˈo"},
        {"cent ans", "sˈɑ̃t ˈɑ̃"},
        {"cent euros", "sˈɑ̃t øʁˈo"},
        {"cent un", "sˈɑ̃ ˈœ̃"},
        {"le dernier étant", "lə dɛʁnjˈe etˈɑ̃"},  // no noun after it
        {"les anciens amis", "lez ɑ̃sjˈɛ̃z amˈi"},
        {"les amis et les chats", "lez amˈi e le ʃˈa"},  // no liaison before et or ou
        {"deux chats ou deux amis", "dˈø ʃˈa u dˈøz amˈi"},
        {"six et deux", "sˈis e dˈø"},
        // Nor of any other ending, but vingt et un says its t.
        {"un et deux", "œ̃ e dˈø"},
        {"petit et grand", "pətˈi e ɡʁˈɑ̃"},
        {"tout ou rien", "tu u ʁjˈɛ̃"},
        {"bien et mal", "bjˈɛ̃ e"},
        {"vingt et un", "vˈɛ̃t e ˈœ̃"},
        // No liaison into onze, oui, or a word whose w or y is a consonant; les yeux has one.
        {"les onze chats", "le ˈɔ̃z ʃˈa"},
        {"les onzièmes", "le ɔ̃zjˈɛm"},
        {"mes oui", "me wˈi"},
        {"les yaourts", "le jaˈuʁ"},
        {"les whiskys", "le wiskˈi"},
        {"les yeux", "lez jˈø"},
        {"zorglub", "zɔʁɡlˈyb"},            // a fallback answer passes the adjustments
        {"inconnu", ""},
        {"  \n", ""},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// A note's flat or sharp is said, not dropped.
TEST_F(FrenchG2PTest, SaysANotesAccidental) {
    answers.insert({{"mi", "mi"}, {"dièse", "djɛz"}, {"bémol", "bemɔl"}});
    EXPECT_EQ(g2p.phonemize("mi♭ ou mi♯"), "mˈi bemˈɔl u mˈi djˈɛz");
}

TEST_F(FrenchG2PTest, AsksTheFallbackOncePerAllLetterWord) {
    EXPECT_EQ(g2p.phonemize("zorglub inconnu"), "zɔʁɡlˈyb");
    EXPECT_EQ(g2p.phonemize("zorglub, inconnu"), "zɔʁɡlˈyb,");
    EXPECT_EQ(asked, (std::map<std::string, int>{{"inconnu", 1}, {"zorglub", 1}}));
    g2p.phonemize("truc-bidule qu'inconnu");  // only the parts of a hyphenated or elided word are sent
    EXPECT_EQ(asked, (std::map<std::string, int>{{"bidule", 1}, {"inconnu", 1}, {"truc", 1}, {"zorglub", 1}}));
}

// Two or three capitals among lower-case words, alone or as a part of a hyphenated word, are
// spelled rather than handed to the fallback as a word or dropped, and Ctrl is said "contrôle";
// those French says as words, and capitals in a text written in capitals, still go to the fallback.
TEST_F(FrenchG2PTest, SpellsAnInitialismAmongLowerCaseWordsAndInsideACompound) {
    const struct {
        const char* text;
        const char* phonemes;
        std::vector<std::string> asked;
    } cases[] = {
        {"le monde USB", "lə mˈɔ̃d ˌyˌɛsbˈe", {}},
        {"l'USB des amis", "lˌyˌɛsbˈe amˈi", {"des"}},
        {"le monde UTF-huit", "lə mˈɔ̃d ˌytˌeˈɛfɥˈit", {}},
        {"le monde HTTP-deux", "lə mˈɔ̃d ˌaʃtˌetˌepˈedˈø", {}},
        {"le monde CMD-six", "lə mˈɔ̃d sˌeˌɛmdˈesˈis", {}},
        {"le monde XML-RPC", "lə mˈɔ̃d ˌiksˌɛmˈɛlˌɛʁpˌesˈe", {}},
        {"le monde USB-C", "lə mˈɔ̃d ˌyˌɛsbˈesˈe", {}},
        {"le monde HP-UX", "lə mˈɔ̃d ˌaʃpˈeˌyˈiks", {}},
        {"le monde CTRL-six", "lə mˈɔ̃d kɔ̃tʁˈolsˈis", {}},
        {"le monde Ctrl", "lə mˈɔ̃d kɔ̃tʁˈol", {}},
        {"le monde ISO", "lə mˈɔ̃d", {"iso"}},
        {"le monde RATP", "lə mˈɔ̃d ˌɛʁˌatˌepˈe", {}},
        {"le monde ADSL", "lə mˈɔ̃d ˌadˌeˌɛsˈɛl", {}},
        {"le monde URSS", "lə mˈɔ̃d ˌyˌɛʁˌɛsˈɛs", {}},
        {"le monde OTAN", "lə mˈɔ̃d", {"otan"}},
        {"le monde FNAC", "lə mˈɔ̃d", {"fnac"}},
        {"le monde UNEF", "lə mˈɔ̃d", {"unef"}},
        {"le monde RISC", "lə mˈɔ̃d", {"risc"}},  // as fisc
        {"LE MONDE RATP", "lə mˈɔ̃d", {"ratp"}},
        {"le monde e", "lə mˈɔ̃d ˈə", {}},  // a letter of a spelled address
        {"le monde ALT-huit", "lə mˈɔ̃d ɥˈit", {"alt"}},
        {"LE MONDE UDP", "lə mˈɔ̃d", {"udp"}},
    };
    for (const auto& c : cases) {
        asked.clear();
        EXPECT_EQ(g2p.phonemize(c.text), c.phonemes) << c.text;
        std::vector<std::string> words;
        for (const auto& [word, count] : asked) words.push_back(word);
        EXPECT_EQ(words, c.asked) << c.text;
    }
}

// Two capitals among lower-case words are letters even where the lexicon holds them as a word;
// the small words written in capitals for emphasis or as operators are still said.
TEST_F(FrenchG2PTest, SpellsTwoCapitalsThatAlsoWriteAWord) {
    KokoroAneLexicon lexicon = fixtureLexicon();
    lexicon.lower.insert({{"os", "ɔs"}, {"us", "ys"}, {"ai", "e"}, {"na", "na"}, {"as", "ɑs"}, {"po", "po"},
                          {"libre", "libʁ"}, {"clavier", "klavje"}, {"si", "si"}, {"ne", "nə"}});
    FrenchG2P withWords(lexicon, [](const std::string&) { return std::optional<std::string>(); });
    const std::pair<const char*, const char*> cases[] = {
        {"un OS libre", "œ̃n ˌoˈɛs lˈibʁ"},
        {"l'OS des amis", "lˌoˈɛs amˈi"},
        {"le clavier US", "lə klavjˈe ˌyˈɛs"},
        {"le monde AI", "lə mˈɔ̃d ˌaˈi"},
        {"le monde NA", "lə mˈɔ̃d ˌɛnˈa"},
        {"le monde AS", "lə mˈɔ̃d ˌaˈɛs"},
        {"le monde PO", "lə mˈɔ̃d pˌeˈo"},
        {"le monde OS-deux", "lə mˈɔ̃d ˌoˈɛsdˈø"},
        // Words of the text's own, and a line written in capitals.
        {"le monde ET les amis", "lə mˈɔ̃d e lez amˈi"},
        {"le monde OU rien", "lə mˈɔ̃d u ʁjˈɛ̃"},
        {"SI le monde", "sˈi lə mˈɔ̃d"},
        {"UN OS LIBRE", "œ̃n ˈɔs lˈibʁ"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(withWords.phonemize(text), phonemes) << text;
}

// A capital Y inside a sentence is the letter; at the start of one it is the pronoun.
TEST_F(FrenchG2PTest, SaysACapitalYInsideASentenceAsTheLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"les amis X et Y", "lez amˈi ˈiks e iɡʁˈɛk"},
        {"le mot Y", "lə mˈo iɡʁˈɛk"},
        {"entre X, Y et Z", "ˈiks, iɡʁˈɛk e zˈɛd"},
        {"le petit Y, le grand", "lə pətˈit iɡʁˈɛk, lə ɡʁˈɑ̃"},
        {"le mot Y a deux amis", "lə mˈo iɡʁˈɛk a dˈøz amˈi"},
        {"le grand Y bien", "lə ɡʁˈɑ̃t iɡʁˈɛk bjˈɛ̃"},
        {"les Y", "lez iɡʁˈɛk"},
        {"le monde (Y)", "lə mˈɔ̃d (iɡʁˈɛk)"},
        {"Y a-t-il un ami ?", "i atil œ̃n amˈi ?"},
        {"Tout le monde. Y a-t-il", "tulmˈɔ̃d. i atil"},
        {"il y a deux amis", "il i a dˈøz amˈi"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

TEST_F(FrenchG2PTest, FallbackFailureEndsTheCallAndKeepsWhatWasCached) {
    failingWord = "erreur";
    try {
        g2p.phonemize("zorglub erreur");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "model failed");
    }
    failingWord.clear();
    answers["erreur"] = "eʁœʁ";
    EXPECT_EQ(g2p.phonemize("zorglub erreur"), "zɔʁɡlˈyb ɛʁˈœʁ");
    EXPECT_EQ(asked, (std::map<std::string, int>{{"erreur", 2}, {"zorglub", 1}}));
}

TEST_F(FrenchG2PTest, AStopRequestEndsTheCallBeforeTheNextFallbackCall) {
    std::stop_source stop;
    EXPECT_EQ(g2p.phonemize("tout le monde", stop.get_token()), "tulmˈɔ̃d");
    stop.request_stop();
    EXPECT_EQ(g2p.phonemize("tout le monde", stop.get_token()), "tulmˈɔ̃d");  // no fallback call to stop
    EXPECT_THROW(g2p.phonemize("tout le zorglub", stop.get_token()), CancellationError);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace kestrune::tts

namespace kestrune::tts {
namespace {

// A word written without its accents is said as the lexicon's word with them, never sent to the
// fallback; of two spellings the one with fewer accents wins, and a plain word the lexicon has
// stays itself.
TEST(FrenchG2PAccents, SaysAWordWrittenWithoutItsAccents) {
    KokoroAneLexicon lexicon;
    lexicon.lower = {{"zéro", "zeʁo"},  {"mètres", "mɛtʁ"}, {"métrés", "metʁe"}, {"deuxième", "døzjɛm"},
                     {"à", "a"},        {"a", "ɑ"},         {"hêtre", "ɛtʁ"},    {"français", "fʁɑ̃sɛ"},
                     {"élève", "elɛv"}, {"élevé", "eləve"}, {"les", "le"}};
    lexicon.hAspireWords = {"hêtre"};
    std::vector<std::string> asked;
    FrenchG2P g2p(lexicon, [&](const std::string& word) {
        asked.push_back(word);
        return std::optional<std::string>();
    });
    const std::pair<const char*, const char*> cases[] = {
        {"zero", "zeʁˈo"},
        {"Zero", "zeʁˈo"},
        {"deux metres", "mˈɛtʁ"},
        {"deuxieme", "døzjˈɛm"},
        {"a", "ˈɑ"},
        {"les hetre", "le ˈɛtʁ"},  // keeps the entry's h aspiré: no liaison
        {"francais", "fʁɑ̃sˈɛ"},
        {"eleve", "eləvˈe"},  // the same count of accents: the first in byte order
        {"zorro", ""},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
    EXPECT_EQ(asked, (std::vector<std::string>{"deux", "zorro"}));
}

}  // namespace
}  // namespace kestrune::tts

namespace kestrune::tts {
namespace {

// The lexicon's eSpeak NG readings of -tième with an s (centième as "sɑ̃sjɛm") say their t; a t
// before -ion or -ience stays s.
TEST(FrenchG2PAccents, OrdinalsInTiemeSayTheirT) {
    KokoroAneLexicon lexicon;
    lexicon.lower = {{"huitième", "yisjˈɛm"},          {"centièmes", "sɑ̃sjˈɛm"}, {"dix-huitième", "dˈizyisjˈɛm"},
                     {"huitièmement", "yisjɛmmˈɑ̃"},    {"nation", "nasjˈɔ̃"},     {"patience", "pasjˈɑ̃s"},
                     {"septième", "sɛtjˈɛm"},           {"le", "lə"},             {"dix", "dˈis"}};
    FrenchG2P g2p(lexicon, [](const std::string&) { return std::optional<std::string>(); });
    const std::pair<const char*, const char*> cases[] = {
        {"le huitième", "lə yitjˈɛm"},   {"centiemes", "sɑ̃tjˈɛm"}, {"le dix-huitieme", "lə dˈizyitjˈɛm"},
        {"huitièmement", "yitjɛmmˈɑ̃"},   {"nation", "nasjˈɔ̃"},     {"patience", "pasjˈɑ̃s"},
        {"septième", "sɛtjˈɛm"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

// The parts of a hyphenated name keep their spelling: they go to the fallback as written and are
// never respelled through the accented lexicon words ("Rose" is no "rosé"). A lower-case word
// and a name with one capital part still are.
TEST(FrenchG2PAccents, HyphenatedNamesKeepTheirSpelling) {
    KokoroAneLexicon lexicon;
    lexicon.lower = {{"saint", "sɛ̃"},  {"sainte", "sɛ̃t"}, {"marie", "maʁi"}, {"rosé", "ʁoze"},
                     {"pâris", "paʁi"}, {"rémi", "ʁemi"},  {"le", "lə"},      {"zéro", "zeʁo"}};
    std::vector<std::string> asked;
    FrenchG2P g2p(lexicon, [&](const std::string& word) {
        asked.push_back(word);
        const std::map<std::string, std::string> names = {{"rose", "ʁoz"}, {"paris", "paʁis"}, {"remi", "ʁəmi"}};
        const auto found = names.find(word);
        return found == names.end() ? std::nullopt : std::optional(found->second);
    });
    const std::pair<const char*, const char*> cases[] = {
        {"Sainte-Rose", "sˈɛ̃tʁˈoz"},
        {"Marie-Rose", "maʁˈiʁˈoz"},
        {"Saint-Remi le zero", "sˈɛ̃ʁəmˈi lə zeʁˈo"},
        {"Paris-Marie", "paʁˈismaʁˈi"},
        {"Marie-Rose-Paris", "maʁˈiʁˈozpaʁˈis"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
    EXPECT_EQ(g2p.phonemize("le zero rose"), "lə zeʁˈo ʁozˈe");
    EXPECT_EQ(asked, (std::vector<std::string>{"rose", "remi", "paris"}));
}

}  // namespace
}  // namespace kestrune::tts
