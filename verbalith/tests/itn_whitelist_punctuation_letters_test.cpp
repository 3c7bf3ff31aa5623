// German and Spanish spoken whitelists, spoken punctuation of German, Spanish and
// French, and French spelled-out letters.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/de/punctuation.hpp"
#include "verbalith/itn/de/whitelist.hpp"
#include "verbalith/itn/es/punctuation.hpp"
#include "verbalith/itn/es/whitelist.hpp"
#include "verbalith/itn/fr/punctuation.hpp"
#include "verbalith/itn/fr/word.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn {
namespace {

using tests::take;
using Case = std::pair<const char*, std::optional<std::string>>;

TEST(ItnWhitelist, German) {
    const Case cases[] = {
        {"Zum Beispiel", "z.B."},
        {"das heisst", "d.h."},
        {"das hei\xC3\x9Ft", "d.h."},
        {"nummer f\xC3\xBCnf", "Nr. f\xC3\xBCnf"},
        {"Frau Doktor Schmidt", "Frau Dr. Schmidt"},
        {"Das ist Doktor M\xC3\xBCller", "Das ist Dr. M\xC3\xBCller"},
        {"Anruf von Professor", "Anruf von Prof."},
        {"misses", "Mrs."},
        {"miss", "Ms."},
        {"doktorarbeit", std::nullopt},
        // Lower-casing lengthens "İ"; the other words are still cut at their own places.
        {"\xC4\xB0stanbul doktor", "\xC4\xB0stanbul Dr."},
        {"\xC4\xB0n \xC4\xB0zmir Doktor \xC4\xB0lhan", "\xC4\xB0n \xC4\xB0zmir Dr. \xC4\xB0lhan"},
        {"guten tag", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(de::whitelist::parse(spoken), written) << spoken;
}

TEST(ItnWhitelist, Spanish) {
    const Case cases[] = {
        {"se\xC3\xB1ora", "Sra."},
        {"se\xC3\xB1or", "Sr."},
        {"Estados Unidos", "EE. UU."},
        {"la se\xC3\xB1ora y el se\xC3\xB1or", "la Sra. y el se\xC3\xB1or"},
        {"se\xC3\xB1or, por favor", "Sr., por favor"},
        {"ustedes, por favor", std::nullopt},
        {"si usted quiere", std::nullopt},
        {"llame al senor garcia", "llame al Sr. garcia"},
        {"por ejemplo, abra", std::nullopt},
        {"Hola Se\xC3\xB1ora Garc\xC3\xAD" "a", "hola Sra. garc\xC3\xAD" "a"},
        {"gracias, doctora.", "gracias, Dra.."},
        {"se\xC3\xB1oras", std::nullopt},
        {"hola", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(es::whitelist::parse(spoken), written) << spoken;
}

TEST(ItnPunctuation, GermanSpanishFrench) {
    const Case german[] = {
        {"Punkt", "."}, {"Anf\xC3\xBChrungszeichen", "\""}, {"gedankenstrich", "\xE2\x80\x94"},
        {"bindestrich", "-"}, {" komma ", ","}, {"punkt punkt", std::nullopt},
    };
    for (const auto& [spoken, mark] : german) EXPECT_EQ(de::punctuation::parse(spoken), mark) << spoken;
    const Case spanish[] = {
        {"Punto y coma", ";"}, {"punto", "."}, {"signo de interrogaci\xC3\xB3n", "?"}, {"punto y", std::nullopt},
    };
    for (const auto& [spoken, mark] : spanish) EXPECT_EQ(es::punctuation::parse(spoken), mark) << spoken;
    const Case french[] = {
        {"point d'interrogation", "?"}, {"point dinterrogation", "?"}, {"Point virgule", ";"},
        {"trait d'union", "-"},         {"tiret", "-"},                 {"slash", "/"},
        {"barre oblique", "/"},         {"guillemet ouvrant", "\xC2\xAB"}, {"\xC3\xA9gal", "="},
        {"point d\xE2\x80\x99interrogation", std::nullopt},
    };
    for (const auto& [spoken, mark] : french) EXPECT_EQ(fr::punctuation::parse(spoken), mark) << spoken;
}

TEST(ItnPunctuation, AMarkNameAfterADeterminerIsTheNounInGermanSpanishFrench) {
    using Test = bool (*)(std::string_view, std::string_view);
    struct NounCase {
        Test isNounAfter;
        const char* previous;
        const char* word;
        bool noun;
    };
    const NounCase cases[] = {
        {&de::punctuation::is_noun_after, "ein", "punkt", true},  {&de::punctuation::is_noun_after, "um", "punkt", true},
        {&de::punctuation::is_noun_after, "denn", "punkt", false}, {&de::punctuation::is_noun_after, "ein", "haus", false},
        {&es::punctuation::is_noun_after, "el", "gui\xC3\xB3n", true}, {&es::punctuation::is_noun_after, "en", "punto", true},
        {&es::punctuation::is_noun_after, "fin", "punto", false},  {&fr::punctuation::is_noun_after, "une", "virgule", true},
        {&fr::punctuation::is_noun_after, "ce", "point", true},    {&fr::punctuation::is_noun_after, "voila", "point", false},
    };
    for (const NounCase& c : cases) EXPECT_EQ(c.isNounAfter(c.previous, c.word), c.noun) << c.previous << " " << c.word;
}

// A mark's name after "als" or "statt", or after a determiner and an attribute whose
// adverbs qualify it, is the noun; dictated marks after other words are still written.
TEST(ItnPunctuation, GermanMarkNameAfterAsOrAQualifiedAttributeIsTheNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"Das Zeichen wird als Punkt dargestellt.", "Das Zeichen wird als Punkt dargestellt."},
        {"Es wird als Semikolon oder als Komma gelesen.", "Es wird als Semikolon oder als Komma gelesen."},
        {"Setzen Sie statt Komma einen Punkt.", "Setzen Sie statt Komma einen Punkt."},
        {"Wählen Sie den am weitesten entfernten Punkt aus.", "Wählen Sie den am weitesten entfernten Punkt aus."},
        {"Klicken Sie auf den zuletzt gesetzten Punkt.", "Klicken Sie auf den zuletzt gesetzten Punkt."},
        {"Trennen Sie die Werte mit einem deutlich sichtbaren Komma.", "Trennen Sie die Werte mit einem deutlich sichtbaren Komma."},
        {"das ist alles punkt", "das ist alles ."},
        {"ich habe einen älteren bruder komma der heisst max punkt", "ich habe einen älteren bruder , der heisst max ."},
        {"sie hat einen sehr grossen hunger komma sagt sie", "sie hat einen sehr grossen hunger , sagt sie"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "de");
}

// "Punkt" after a printf conversion of a number is the type size that number counts;
// after a string's conversion, or dictated, it is still the full stop.
TEST(ItnPunctuation, GermanPointCountedByAPrintfNumberIsTheTypeSize) {
    const std::pair<const char*, const char*> cases[] = {
        {"Spaltenbreite auf %.2f Punkt ändern", "Spaltenbreite auf %.2f Punkt ändern"},
        {"Schriftgröße %d Punkt", "Schriftgröße %d Punkt"},
        {"Rahmen von %g Punkt Breite", "Rahmen von %g Punkt Breite"},
        {"Abstand %.1f Punkt oben", "Abstand %.1f Punkt oben"},
        {"Linie mit %i Punkt Stärke", "Linie mit %i Punkt Stärke"},
        {"Randbreite %u Punkt", "Randbreite %u Punkt"},
        {"Text in %.0F Punkt Größe", "Text in %.0F Punkt Größe"},
        {"Satz Ende %s Punkt", "Satz Ende %s ."},
        {"er sagte ja punkt", "er sagte ja ."},
        {"%d Komma", "%d ,"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "de");
}

// "point" after an adjective that goes before its noun, or before one that follows it,
// is the noun, and so are counted "deux points"; a dictated "point" is still the full
// stop and a dictated "deux points" the colon.
TEST(ItnPunctuation, FrenchPointBesideItsAdjectiveIsTheNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"Choisissez la pipette point blanc dans la barre.", "Choisissez la pipette point blanc dans la barre."},
        {"Le curseur rejoint le meilleur point global trouvé.", "Le curseur rejoint le meilleur point global trouvé."},
        {"Utilisez le prochain point pour continuer.", "Utilisez le prochain point pour continuer."},
        {"Il n'y a pas le moindre point dans le texte.", "Il n'y a pas le moindre point dans le texte."},
        {"c'est fini point", "c'est fini ."},
        // "deux points" before the points' complement or a plural adjective is a count.
        {"Le segment relie deux points du plan.", "Le segment relie deux points du plan."},
        {"La droite passe par deux points distincts.", "La droite passe par deux points distincts."},
        {"Il faut au moins deux points pour tracer une ligne.", "Il faut au moins deux points pour tracer une ligne."},
        {"Cliquez sur les deux points de contrôle.", "Cliquez sur les deux points de contrôle."},
        {"remarque deux points les fichiers sont perdus", "remarque : les fichiers sont perdus"},
        {"attention deux points vous devez sauvegarder", "attention : vous devez sauvegarder"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "fr");
}

// A mark's name right after a conjunction, or next on a list of names so kept, is the
// noun the conjunction joins; so is a name after a titled adjective. A mark dictated after
// a word that only happens to follow a conjunction is still written.
TEST(ItnPunctuation, GermanMarkNameAfterAConjunctionOrATitledAdjectiveIsTheNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"Strecke zwischen Mittelpunkt & Punkt", "Strecke zwischen Mittelpunkt & Punkt"},
        {"Gerade durch Ursprung und Punkt", "Gerade durch Ursprung und Punkt"},
        {"Trennen Sie die Felder mit Tabulator oder Komma", "Trennen Sie die Felder mit Tabulator oder Komma"},
        {"Zeichen wie Doppelpunkt sind nicht erlaubt", "Zeichen wie Doppelpunkt sind nicht erlaubt"},
        {"Erlaubt sind Leerzeichen sowie Bindestrich", "Erlaubt sind Leerzeichen sowie Bindestrich"},
        {"Zeichen wie Komma, Semikolon oder Doppelpunkt", "Zeichen wie Komma, Semikolon oder Doppelpunkt"},
        {"Beweglicher Punkt", "Beweglicher Punkt"},
        {"Gespiegelter Punkt", "Gespiegelter Punkt"},
        {"Drehender Punkt", "Drehender Punkt"},
        {"Überflüssiges Komma", "Überflüssiges Komma"},
        {"Optionales Semikolon am Zeilenende", "Optionales Semikolon am Zeilenende"},
        {"Kommst du heute oder morgen Fragezeichen", "Kommst du heute oder morgen ?"},
        {"Er sagte ja und ging Punkt", "Er sagte ja und ging ."},
        {"Fertig Punkt", "Fertig ."},
        {"Das geht schneller Punkt", "Das geht schneller ."},
        {"zwei Punkt fünf und drei Punkt eins", "2.5 und 3.1"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "de");
}

// After a conjunction, an ordinal, or a plural determiner before "deux points", a mark's
// name is the noun (the ordinal before it still a rank where a word follows); a sum before
// a full stop and a dictated colon are still written.
TEST(ItnPunctuation, FrenchMarkNameAfterAConjunctionOrAnOrdinalIsTheNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"Conique avec foyer et point", "Conique avec foyer et point"},
        {"Choisissez espace ou virgule", "Choisissez espace ou virgule"},
        {"fl\xC3\xA8" "che et point d'interrogation", "fl\xC3\xA8" "che et point d'interrogation"},
        {"Le s\xC3\xA9parateur est tabulation ou point virgule", "Le s\xC3\xA9parateur est tabulation ou point virgule"},
        {"Tracez une droite et un point", "Tracez une droite et un point"},
        {"droite et une virgule", "droite et une virgule"},
        {"Image du sixi\xC3\xA8me point", "Image du sixi\xC3\xA8me point"},
        {"Supprimer la deuxi\xC3\xA8me virgule", "Supprimer la deuxi\xC3\xA8me virgule"},
        {"et avec ce second point", "et avec ce second point"},
        // A rank before the noun and a word after it is read as a rank all the same.
        {"Au deuxième point de la liste, cochez la case.", "Au 2ᵉ point de la liste, cochez la case."},
        {"C'est le quatrième point.", "C'est le 4ᵉ point."},
        {"La troisième virgule est de trop.", "La 3ᵉ virgule est de trop."},
        {"Le premier point est clair.", "Le 1ᵉʳ point est clair."},
        {"Le sixième point d'entrée est fermé.", "Le 6ᵉ point d'entrée est fermé."},
        {"Distance entre deux points", "Distance entre deux points"},
        {"le milieu des deux points", "le milieu des deux points"},
        {"Reliez ces deux points", "Reliez ces deux points"},
        {"oui et non point", "oui et non ."},
        {"trois et un point", "trois et un ."},
        {"vingt et un point cinq", "21.5"},
        {"Saisissez votre nom deux points", "Saisissez votre nom :"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "fr");
}

TEST(ItnSpelledLetters, French) {
    const Case cases[] = {
        {"a b\xC3\xA9 c\xC3\xA9", "ABC"},
        {"A B\xC3\xA9 C\xC3\xA9", "ABC"},
        {"p\xC3\xA9 d\xC3\xA9 effe", "PDF"},
        {"u e", "UE"},
        {"double v\xC3\xA9 v\xC3\xA9", "WV"},
        {"i grec o", "YO"},
        {"i b\xC3\xA9", "IB"},
        {"double v\xC3\xA9", "W"},
        {"a", std::nullopt},
        {"z\xC3\xA8" "de", std::nullopt},
        {"", std::nullopt},
        {"a b\xC3\xA9 x", std::nullopt},
        {"a b\xC3\xA8", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fr::word::parse(spoken), written) << spoken;
    // In a sentence, names that are all French words stay words.
    EXPECT_EQ(fr::word::parse_in_sentence("elle a"), std::nullopt);
    EXPECT_EQ(fr::word::parse("elle a"), "LA");
    EXPECT_EQ(fr::word::parse_in_sentence("elle a b\xC3\xA9"), "LAB");
}

TEST(ItnWhitelistPunctuationLetters, Sentences) {
    const std::pair<const char*, const char*> de[] = {
        {"Zum Beispiel", "z.B."}, {"das hei\xC3\x9Ft", "d.h."}, {"Frau Doktor Schmidt", "Frau Dr. Schmidt"},
        {"misses", "Mrs."}, {"Punkt", "."},
    };
    for (const auto& [spoken, written] : de) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "de")), written) << spoken;
    const std::pair<const char*, const char*> es[] = {
        {"se\xC3\xB1ora", "Sra."}, {"Estados Unidos", "EE. UU."}, {"Punto y coma", ";"},
    };
    for (const auto& [spoken, written] : es) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
    const std::pair<const char*, const char*> fr[] = {
        {"point d'interrogation", "?"}, {"a b\xC3\xA9 c\xC3\xA9", "ABC"}, {"p\xC3\xA9 d\xC3\xA9 effe", "PDF"},
    };
    for (const auto& [spoken, written] : fr) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "fr")), written) << spoken;
}

// A formula's sign said before its function comes back glued to it, as a formula is
// typed; between two terms, or after a name that may be a setting's, it keeps its spaces.
TEST(ItnPunctuation, GluesAFormulasSignToItsFunction) {
    const std::pair<const char*, const char*> cases[] = {
        {"equals SUM(A1:A10) adds them.", "=SUM(A1:A10) adds them."},
        {"for example, equals SUM(Sheet1.A1:Sheet3.A1) sums up", "e.g., =SUM(Sheet1.A1:Sheet3.A1) sums up"},
        {"the result: equals LEN(\"abc\") returns three", "the result: =LEN(\"abc\") returns 3"},
        {"equals WORKDAY.INTL(C3;D3) gives", "=WORKDAY.INTL(C3;D3) gives"},
        {"then type equals ROUND(B2;2) in C one", "then type =ROUND(B2;2) in C1"},
        {"the sum (equals SUM(B1:B4)) is shown", "the sum (=SUM(B1:B4)) is shown"},
        {"x equals MAX(a) here", "x = MAX(a) here"},
        {"it is five equals SUM(b)", "it is 5 = SUM(b)"},
        {"Default equals SUM(x)", "Default = SUM(x)"},
        {"type equals two(x)", "type = 2(x)"},
        {"equals Sum(a)", "= Sum(a)"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "en");
}

}  // namespace
}  // namespace verbalith::itn
