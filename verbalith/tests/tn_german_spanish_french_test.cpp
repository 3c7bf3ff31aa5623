// Written-to-spoken number words, cardinals, decimals and whitelists of German,
// Spanish and French, and their places in the language chains.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tn/de/cardinal.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/de/whitelist.hpp"
#include "verbalith/tn/es/cardinal.hpp"
#include "verbalith/tn/es/decimal.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/es/whitelist.hpp"
#include "verbalith/tn/fr/cardinal.hpp"
#include "verbalith/tn/fr/decimal.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/fr/whitelist.hpp"

namespace verbalith::tn {
namespace {

struct WordsCase {
    std::int64_t n;
    const char* words;
};

TEST(GermanNumberWords, SpeaksEveryRange) {
    const WordsCase cases[] = {
        {0, "null"}, {1, "eins"}, {12, "zwoelf"}, {16, "sechzehn"}, {17, "siebzehn"}, {30, "dreissig"},
        {21, "einundzwanzig"}, {99, "neunundneunzig"}, {100, "einhundert"}, {101, "einhunderteins"},
        {110, "einhundertzehn"}, {999, "neunhundertneunundneunzig"}, {1000, "eintausend"},
        {1001, "eintausendeins"}, {1100, "eintausend einhundert"}, {1990, "eintausend neunhundertneunzig"},
        {2021, "zweitausendeinundzwanzig"}, {2005, "zweitausendfuenf"}, {2100, "zweitausend einhundert"},
        {2304, "zweitausend dreihundertvier"}, {101'000, "einhunderteinstausend"},
        {1'000'000, "eine million"}, {1'000'001, "eine million eins"}, {2'000'000, "zwei millionen"},
        {21'000'000, "einundzwanzig millionen"}, {101'000'000, "einhunderteins millionen"},
        {1'000'000'000, "eine milliarde"}, {1'000'000'000'000, "eine billion"},
        {2'000'000'000'000, "zwei billionen"},
        {999'999'999'999'999, "neunhundertneunundneunzig billionen neunhundertneunundneunzig milliarden "
                              "neunhundertneunundneunzig millionen neunhundertneunundneunzigtausend "
                              "neunhundertneunundneunzig"},
        // Past the group words the count of billions is spoken whole.
        {1'000'000'000'000'000, "eintausend billionen"},
        {2'005'000'000'000'001, "zweitausendfuenf billionen eins"},
        {-5, "minus fuenf"},
        {INT64_MIN, "minus neun millionen zweihundertdreiundzwanzigtausend dreihundertzweiundsiebzig billionen "
                    "sechsunddreissig milliarden achthundertvierundfuenfzig millionen "
                    "siebenhundertfuenfundsiebzigtausend achthundertacht"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(de::number_to_words(n), words) << static_cast<long long>(n);
    EXPECT_EQ(de::spell_digits("0815"), "null acht eins fuenf");
    EXPECT_EQ(de::spell_digits("1,5"), "eins fuenf");
    EXPECT_EQ(de::spell_digits("x"), "");
}

TEST(SpanishNumberWords, SpeaksEveryRange) {
    const WordsCase cases[] = {
        {0, "cero"}, {-5, "menos cinco"}, {-1, "menos uno"}, {16, "dieciseis"}, {21, "veintiuno"},
        {22, "veintidos"}, {29, "veintinueve"}, {30, "treinta"}, {31, "treinta y uno"}, {99, "noventa y nueve"},
        {100, "cien"}, {101, "ciento uno"}, {115, "ciento quince"}, {200, "doscientos"}, {500, "quinientos"},
        {999, "novecientos noventa y nueve"}, {1000, "mil"}, {1001, "mil uno"}, {2000, "dos mil"},
        {21'000, "veintiuno mil"}, {100'000, "cien mil"}, {101'000, "ciento uno mil"},
        {999'999, "novecientos noventa y nueve mil novecientos noventa y nueve"}, {1'000'000, "un millon"},
        {1'500'000, "un millon quinientos mil"}, {2'000'000, "dos millones"},
        {1'000'000'000'000, "un billon"}, {2'000'005'000'000, "dos billones cinco millones"},
        // Counts of 1000 and more are spoken whole: the long scale has no word for 10^9.
        {1'000'000'000, "mil millones"}, {2'500'000'000, "dos mil quinientos millones"},
        {1'001'000'000'000'000, "mil uno billones"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(es::number_to_words(n), words) << static_cast<long long>(n);
    EXPECT_EQ(es::spell_digits("2024"), "dos cero dos cuatro");
    EXPECT_EQ(es::spell_digits("1a2"), "uno dos");
    EXPECT_EQ(es::spell_digits(""), "");
}

TEST(FrenchNumberWords, SpeaksEveryRange) {
    const WordsCase cases[] = {
        {0, "zero"}, {17, "dix-sept"}, {21, "vingt et un"}, {61, "soixante et un"}, {70, "soixante-dix"},
        {71, "soixante et onze"}, {77, "soixante-dix-sept"}, {80, "quatre-vingts"}, {81, "quatre-vingt-un"},
        {90, "quatre-vingt-dix"}, {91, "quatre-vingt-onze"}, {100, "cent"}, {101, "cent un"},
        {180, "cent quatre-vingts"}, {200, "deux cents"}, {201, "deux cent un"},
        {999, "neuf cent quatre-vingt-dix-neuf"}, {1000, "mille"}, {1001, "mille un"}, {1080, "mille quatre-vingts"},
        {1200, "mille deux cent"}, {2000, "deux mille"}, {21'000, "vingt et un mille"},
        {80'000, "quatre-vingts mille"}, {200'000, "deux cent mille"}, {1'000'000, "un million"},
        {2'500'000, "deux millions cinq cent mille"}, {2'000'300, "deux millions trois cent"}, {-5, "moins cinq"},
        {INT64_MAX, "neuf trillions deux cent vingt-trois billiards trois cent soixante-douze billions trente-six "
                    "milliards huit cent cinquante-quatre millions sept cent soixante-quinze mille huit cent sept"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(fr::number_to_words(n), words) << static_cast<long long>(n);
    EXPECT_EQ(fr::spell_digits("0,50"), "zero cinq zero");
}

using Tagger = std::optional<std::string> (*)(std::string_view);

struct TagCase {
    Tagger tagger;
    const char* written;
    std::optional<std::string> spoken;
};

TEST(LanguageCardinals, DropGroupingMarksAndDeclineAnythingElse) {
    const std::optional<std::string> none;
    const TagCase cases[] = {
        {&de::cardinal::parse, "1.000.000", "eine million"},
        {&de::cardinal::parse, "1 000", "eintausend"},
        {&de::cardinal::parse, "1\xC2\xA0" "000", "eintausend"},
        {&de::cardinal::parse, "1,5", none},
        {&de::cardinal::parse, "-0", "minus null"},
        {&de::cardinal::parse, "1.5", none},
        {&de::cardinal::parse, "1.000", "eintausend"},
        {&de::cardinal::parse, "12.34.56", none},
        {&de::cardinal::parse, ". 5", none},
        {&de::cardinal::parse, "1 000.000", none},
        {&es::cardinal::parse, "12", "doce"},
        {&es::cardinal::parse, "-5", "menos cinco"},
        {&es::cardinal::parse, "1,234,567", "un millon doscientos treinta y cuatro mil quinientos sesenta y siete"},
        {&es::cardinal::parse, "1.000", "mil"},
        {&es::cardinal::parse, "1.000.000", "un millon"},
        {&es::cardinal::parse, "1,000", none},
        {&es::cardinal::parse, "-0", "menos cero"},
        {&es::cardinal::parse, " 42 ", "cuarenta y dos"},
        {&fr::cardinal::parse, "-0", "moins zero"},
        {&fr::cardinal::parse, "007", "sept"},
        {&fr::cardinal::parse, "9223372036854775807",
         "neuf trillions deux cent vingt-trois billiards trois cent soixante-douze billions trente-six milliards "
         "huit cent cinquante-quatre millions sept cent soixante-quinze mille huit cent sept"},
        {&fr::cardinal::parse, "9223372036854775808", none},
        {&fr::cardinal::parse, "99999999999999999999", none},
        {&fr::cardinal::parse, "1 2.3,4", none},
        {&fr::cardinal::parse, "1\xE2\x80\xAF" "234", "mille deux cent trente-quatre"},
        {&fr::cardinal::parse, "12 34", none},
    };
    for (const auto& [tagger, written, spoken] : cases) EXPECT_EQ(tagger(written), spoken) << written;
    for (const Tagger tagger : {&de::cardinal::parse, &es::cardinal::parse, &fr::cardinal::parse}) {
        for (const char* written : {"-", "+5", "5-", "--5", "5a", "", "   ", "- 5x", ". ,", "\xD9\xA3"}) {
            EXPECT_EQ(tagger(written), none) << written;
        }
    }
}

TEST(LanguageDecimals, ReadTheFractionDigitByDigitAndKeepTheScaleWord) {
    const std::optional<std::string> none;
    const TagCase cases[] = {
        {&es::decimal::parse, "3,14", "tres coma uno cuatro"},
        {&es::decimal::parse, "3.14", "tres coma uno cuatro"},
        {&es::decimal::parse, "1.234,5", "mil doscientos treinta y cuatro coma cinco"},
        {&es::decimal::parse, "1,234.5", "mil doscientos treinta y cuatro coma cinco"},
        {&es::decimal::parse, "1,000", "uno coma cero cero cero"},
        {&es::decimal::parse, "-0,5", "menos cero coma cinco"},
        {&es::decimal::parse, ",5", "cero coma cinco"},
        {&es::decimal::parse, "1,5 millones", "uno coma cinco millones"},
        {&es::decimal::parse, "1,5millones", "uno coma cinco millones"},
        {&es::decimal::parse, "2,5 mil millones", "dos coma cinco mil millones"},
        {&es::decimal::parse, "21,05 mil", "veintiuno coma cero cinco mil"},
        {&fr::decimal::parse, "2,75", "deux virgule sept cinq"},
        {&fr::decimal::parse, "-1,05", "moins un virgule zero cinq"},
        {&fr::decimal::parse, "1 234,5", "mille deux cent trente-quatre virgule cinq"},
        {&fr::decimal::parse, "1.234,5", "mille deux cent trente-quatre virgule cinq"},
        {&fr::decimal::parse, "1,5 milliards", "un virgule cinq milliards"},
        {&fr::decimal::parse, "1,5 billions", none},
        {&fr::decimal::parse, "9223372036854775808,5", none},
    };
    for (const auto& [tagger, written, spoken] : cases) EXPECT_EQ(tagger(written), spoken) << written;
    for (const Tagger tagger : {&es::decimal::parse, &fr::decimal::parse}) {
        for (const char* written : {"1.000", "1.2,5", "12.34,5", "5,", "5.", "1,2,3", "12", "1, 5", "- 1,5", "", "millones",
                                    "1,5 Millones"}) {
            EXPECT_EQ(tagger(written), none) << written;
        }
    }
}

TEST(LanguageWhitelists, LookUpTheTrimmedSpanExactly) {
    const std::optional<std::string> none;
    const TagCase cases[] = {
        {&de::whitelist::parse, "Dr.", "doktor"},
        {&de::whitelist::parse, "Dr", "doktor"},
        {&de::whitelist::parse, " Dr. ", "doktor"},
        {&de::whitelist::parse, "dr.", none},
        {&de::whitelist::parse, "GmbH", "gesellschaft mit beschraenkter haftung"},
        {&es::whitelist::parse, "Srta.", "senorita"},
        {&es::whitelist::parse, "Dres.", "doctores"},
        {&es::whitelist::parse, "dres.", none},
        {&es::whitelist::parse, "S.A.", "sociedad anonima"},
        {&es::whitelist::parse, "S.A", none},
        {&es::whitelist::parse, "No.", "numero"},
        {&es::whitelist::parse, "No", none},
        {&es::whitelist::parse, "D\xC3\xB1" "a.", "dona"},
        {&es::whitelist::parse, "p\xC3\xA1g.", "pagina"},
        {&es::whitelist::parse, "a.C.", "antes de cristo"},
        {&es::whitelist::parse, "d. C.", "despues de cristo"},
        {&es::whitelist::parse, "Avda.", "avenida"},
        {&es::whitelist::parse, "Sta", none},
        {&es::whitelist::parse, "adj", none},
        {&es::whitelist::parse, "Cía.", "compania"},
        {&de::whitelist::parse, "3/4", "drei viertel"},
        {&de::whitelist::parse, "9/95", none},
        {&es::whitelist::parse, "\xC2\xBD", "un medio"},
        {&fr::whitelist::parse, "2/3", "deux tiers"},
        {&fr::whitelist::parse, "M.", "monsieur"},
        {&fr::whitelist::parse, "M", "monsieur"},
        {&fr::whitelist::parse, "Prof", none},
        {&fr::whitelist::parse, "Prof.", "professeur"},
        {&fr::whitelist::parse, "no", "numero"},
        {&fr::whitelist::parse, "No", "numero"},
        {&fr::whitelist::parse, "c.-\xC3\xA0-d.", "c'est-a-dire"},
    };
    for (const auto& [tagger, written, spoken] : cases) EXPECT_EQ(tagger(written), spoken) << written;
    EXPECT_EQ(de::whitelist::WHITELIST().size(), 35u);
    EXPECT_EQ(es::whitelist::WHITELIST().size(), 98u);
    EXPECT_EQ(fr::whitelist::WHITELIST().size(), 33u);
}

using verbalith::tests::take;

TEST(LanguageTnChains, ReachTheTaggersThroughTheCInterface) {
    struct Case {
        const char* code;
        const char* written;
        const char* spoken;
    };
    const Case cases[] = {
        {"de", "1 000", "eintausend"},
        {"de", "1\xC2\xA0" "000", "eintausend"},
        {"de", "Dr.", "doktor"},
        {"es", "12", "doce"},
        {"es", "-5", "menos cinco"},
        {"es", "1,234,567", "un millon doscientos treinta y cuatro mil quinientos sesenta y siete"},
        {"es", "3,14", "tres coma uno cuatro"},
        {"es", "1,5 millones", "uno coma cinco millones"},
        {"fr", "-0", "moins zero"},
        {"fr", "-1,05", "moins un virgule zero cinq"},
        {"fr", "no", "numero"},
        // Ranges: each number said, the hyphen kept; two years are no telephone number.
        {"es", "50-125", "cincuenta-ciento veinticinco"},
        {"es", "1931-", "mil novecientos treinta y uno-"},
        {"es", "5-", "5-"},
        {"es", "-5-", "-5-"},
        {"es", "5--3", "5--3"},
        {"de", "1749-1832", "eintausend siebenhundertneunundvierzig-eintausend achthundertzweiunddreissig"},
        {"de", "0301-2345", "null drei null eins, zwei drei vier fuenf"},
        {"de", "1749-18320", "eins sieben vier neun, eins acht drei zwei null"},
        {"fr", "1802-1885", "mille huit cent deux-mille huit cent quatre-vingt-cinq"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_normalize_lang, cases);
}

// French glues its number words by hyphens: in a sentence, a range whose hyphen could
// join its two readings into one number ("vingt-deux", "quatre-vingt", "deux-cent") is
// said with a spaced dash on both routes, and comes back as the range; elsewhere the
// hyphen stays glued.
TEST(LanguageSentenceRoutes, SayAFrenchRangeSpacedWhereItsHyphenWouldJoinOneNumber) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Débit de 220-260 kbps", "Débit de deux cent vingt - deux cent soixante kbps", "Débit de 220 - 260 kbps"},
        {"Valeur entre 1-100 :", "Valeur entre un - cent :", "Valeur entre 1 - 100 :"},
        {"Pour 4-20 personnes", "Pour quatre - vingt personnes", "Pour 4 - 20 personnes"},
        {"Tranche 160-200 euros", "Tranche cent soixante - deux cents euros", "Tranche 160 - 200 euros"},
        {"Niveaux 2-100", "Niveaux deux - cent", "Niveaux 2 - 100"},
        {"Attendre 20-30 minutes", "Attendre vingt-trente minutes", "Attendre 20-30 minutes"},
        {"De 1000-2000 fichiers", "De mille-deux mille fichiers", "De 1000-2000 fichiers"},
        {"Les années 1802-1885", "Les années mille huit cent deux-mille huit cent quatre-vingt-cinq", "Les années 1802-1885"},
    };
    for (const auto& [written, spoken, back] : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, "fr")), spoken) << written;
        EXPECT_EQ(take(roro_tn_fst(written, "fr")), spoken) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "fr")), back) << spoken;
    }
}

// Two years with a spaced hyphen between them are said as years on the sentence route,
// not as a telephone number's digit groups, and come back; other numbers so spaced are
// still a telephone number.
TEST(LanguageSentenceRoutes, SayTwoYearsAroundASpacedHyphenAsYearsAndTheyComeBack) {
    const std::tuple<const char*, const char*, const char*> years[] = {
        {"es", "Copyright 1998 - 2005 Free Software Foundation",
         "Copyright mil novecientos noventa y ocho - dos mil cinco Free Software Foundation"},
        {"es", "(c) 2014 - 2021 el equipo", "(c) dos mil catorce - dos mil veintiuno el equipo"},
        {"de", "Copyright 1998 - 2005 FSF", "Copyright eintausend neunhundertachtundneunzig - zweitausendfuenf FSF"},
        {"fr", "Copyright 1998 - 2005 FSF", "Copyright mille neuf cent quatre-vingt-dix-huit - deux mille cinq FSF"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_normalize_sentence_lang, years);
    for (const auto& [code, written, spoken] : years) {
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, code)), written) << code << " " << spoken;
    }
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("555 - 1234", "es")), "cinco cinco cinco, uno dos tres cuatro");
}

// A month's short form after a day is the month on both routes; it keeps a full stop
// only where that also ends the sentence, and stays as written after no day.
TEST(LanguageSentenceRoutes, ReadMonthShortFormsAfterADay) {
    const struct {
        const char* code;
        const char* written;
        const char* spoken;
    } cases[] = {
        {"de", "Am 5. Jan. 2020 beginnt es.", "Am fuenfter januar zweitausendzwanzig beginnt es."},
        {"de", "Ab 15. Nov. geschlossen.", "Ab fuenfzehnter november geschlossen."},
        {"de", "Geschlossen bis 3. Okt.", "Geschlossen bis dritter oktober."},
        {"de", "Der Jan. war kalt.", "Der Jan. war kalt."},
        {"es", "Hasta el 12 feb. hace frío.", "Hasta el doce de febrero hace frío."},
        {"es", "El 1 sept. empieza.", "El uno de septiembre empieza."},
        {"fr", "Le 5 janv. 2020 il commence.", "Le cinq janvier deux mille vingt il commence."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(c.written, c.code)), c.spoken) << c.code << " " << c.written;
        EXPECT_EQ(take(roro_tn_fst(c.written, c.code)), c.spoken) << c.code << " " << c.written;
    }
    EXPECT_EQ(take(roro_normalize_sentence_lang("Am fuenfter januar zweitausendzwanzig beginnt es.", "de")),
              "Am 5. Jan. 2020 beginnt es.");
}

// Days, minutes and spaced abbreviations written short, a room's number with its letter, a
// score past every hour, a rise with its "+" and French bytes: each was kept as written.
TEST(LanguageSentenceRoutes, SayShortFormsRoomsScoresRisesAndBytes) {
    const struct {
        const char* code;
        const char* written;
        const char* spoken;
    } cases[] = {
        {"de", "Wir sehen uns am Mo. wieder.", "Wir sehen uns am Montag wieder."},
        {"de", "Sprechstunde Di. und Do. ab 9 Uhr.", "Sprechstunde Dienstag und Donnerstag ab neun uhr."},
        {"de", "Geöffnet Mi. bis Fr. ab 10 Uhr.", "Geöffnet Mittwoch bis Freitag ab zehn uhr."},
        {"de", "Man kann z. B. Wasser nehmen.", "Man kann zum beispiel Wasser nehmen."},
        {"de", "Bitte ca. 5 Min. warten.", "Bitte circa fuenf minuten warten."},
        {"de", "Die Klasse 9B fährt nach Berlin.", "Die Klasse neun B fährt nach Berlin."},
        {"de", "Der Kurs ist im Raum 101A.", "Der Kurs ist im Raum einhunderteins A."},
        {"de", "Die Basketballer gewannen 88:76.", "Die Basketballer gewannen achtundachtzig zu sechsundsiebzig."},
        {"de", "Die Abstimmung endete 45:55.", "Die Abstimmung endete fuenfundvierzig zu fuenfundfuenfzig."},
        // A clock stays a clock; "So" and "Mo" without their stop are no days.
        {"de", "Es begann um 10:12.", "Es begann um zehn uhr zwoelf."},
        {"de", "So kam es.", "So kam es."},
        {"de", "Dann 4K oder 2G wählen.", "Dann 4K oder 2G wählen."},
        {"fr", "Les ventes ont augmenté (+12 %) cette année.", "Les ventes ont augmenté (plus douze pour cent) cette année."},
        {"fr", "Les prix ont baissé (-3 %) en janvier.", "Les prix ont baissé (moins trois pour cent) en janvier."},
        {"fr", "Le fichier fait 700 Mo.", "Le fichier fait sept cents megaoctets."},
        {"fr", "Il faut 2 Go de mémoire.", "Il faut deux gigaoctets de mémoire."},
        {"fr", "Un document de 1 Ko.", "Un document de un kilooctet."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(c.written, c.code)), c.spoken) << c.code << " " << c.written;
    }
}

// A scheme alone before the sentence's full stop is said without a dot word, on both
// routes: "mit https://." was said "... schraegstrich  punkt .".
TEST(LanguageSentenceRoutes, SayASchemeAloneBeforeTheFullStopWithoutItsDot) {
    const struct {
        const char* code;
        const char* written;
        const char* spoken;
    } cases[] = {
        {"de", "Beginnen Sie mit https://.", "Beginnen Sie mit h t t p s doppelpunkt schraegstrich schraegstrich."},
        {"de", "Die Adresse beginnt mit http://.", "Die Adresse beginnt mit h t t p doppelpunkt schraegstrich schraegstrich."},
        {"fr", "Commencez par https://.", "Commencez par h t t p s deux-points barre oblique barre oblique."},
        {"fr", "L'adresse commence par http://.", "L'adresse commence par h t t p deux-points barre oblique barre oblique."},
        {"es", "Empiece con https://.", "Empiece con h t t p s dos puntos barra barra."},
        {"fr", "Voir http://example.com/docs/.",
         "Voir h t t p deux-points barre oblique barre oblique e x a m p l e point c o m barre oblique d o c s barre oblique."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(c.written, c.code)), c.spoken) << c.code << " " << c.written;
        EXPECT_EQ(take(roro_tn_fst(c.written, c.code)), c.spoken) << c.code << " " << c.written;
    }
}

// A format string's fields ("{0}", "{1:.2f}", "{series_index[0]}") are filled in by the
// program: they stay as written on both routes, inside quotes and brackets and glued to
// a word too, and the numbers around them are still read; a named conversion keeps its
// letter beside its bracket ("%(name)s"). A set of numbers in braces with blanks between
// them is prose.
TEST(LanguageSentenceRoutes, KeepFormatFieldsAsWritten) {
    const std::pair<const char*, const char*> german[] = {
        {"Fehler beim Öffnen von {0}: {1}", "Fehler beim Öffnen von {0}: {1}"},
        {"Seite {2} von 3 Seiten", "Seite {2} von drei Seiten"},
        {"Der Ordner „{0}“ wurde gelöscht.", "Der Ordner „{0}“ wurde gelöscht."},
        {"{0} Bücher in {1:.2f} Sekunden gefunden", "{0} Bücher in {1:.2f} Sekunden gefunden"},
        {"Kopiere {0}-Dateien nach {1}?", "Kopiere {0}-Dateien nach {1}?"},
        {"Verwende {series_index[0]} für den Anfang.", "Verwende {series_index[0]} für den Anfang."},
        {"({0}) wurde übersprungen", "({0}) wurde übersprungen"},
        {"Zeile {12} fehlt", "Zeile {12} fehlt"},
        {"Datei %(filename)s nicht gefunden", "Datei %(filename)s nicht gefunden"},
        {"(%(year)d) und 3 weitere", "(%(year)d) und drei weitere"},
    };
    const std::pair<const char*, const char*> french[] = {
        {"Impossible d'ouvrir {0} : {1}", "Impossible d'ouvrir {0} : {1}"},
        {"Le dossier « {0} » a été supprimé.", "Le dossier « {0} » a été supprimé."},
        {"{0}x{1} pixels", "{0}x{1} pixels"},
        {"Copier les fichiers {0} vers {1} ?", "Copier les fichiers {0} vers {1} ?"},
        {"Page {2} sur 3 pages", "Page {2} sur trois pages"},
        {"L'ensemble {1, 2, 3} a 3 éléments.", "L'ensemble {un, deux, trois} a trois éléments."},
        {"%(number)s livres sur %(total)s", "%(number)s livres sur %(total)s"},
        {"%(start)s%(section)sComment faire ?%(end)s", "%(start)s%(section)sComment faire ?%(end)s"},
        {"Taille %(size)0.2f Mo", "Taille %(size)0.2f Mo"},
    };
    verbalith::tests::expectSaidOnBothRoutes(german, "de");
    verbalith::tests::expectSaidOnBothRoutes(french, "fr");
}

// Written back, the fields and named conversions of a spoken text stay as they are, their
// letters and the words after them where they stood; the words around are read with them.
TEST(LanguageSentenceRoutes, WriteBackAroundFormatFields) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"de", "Datei %(filename)s nicht gefunden", "Datei %(filename)s nicht gefunden"},
        {"de", "%(number)s Bücher von %(total)s", "%(number)s Bücher von %(total)s"},
        {"de", "{0}x{1} Pixel", "{0}x{1} Pixel"},
        {"de", "Seite {2} von zwanzig Seiten", "Seite {2} von 20 Seiten"},
        {"fr", "Date %(date)s, lieu %(place)s", "Date %(date)s, lieu %(place)s"},
        {"fr", "%(start)s%(section)sComment faire ?%(end)s", "%(start)s%(section)sComment faire ?%(end)s"},
        {"fr", "Taille %(size)0.2f Mo", "Taille %(size)0.2f Mo"},
        {"fr", "Page {2} sur vingt pages", "Page {2} sur 20 pages"},
        // Read with the rest of its sentence: the time's unit after a field, no ordinal.
        {"fr", "Il reste {0} secondes", "Il reste {0} secondes"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_normalize_sentence_lang, cases);
}

// A figure's, a section's or a version's number of parts is said as a version on both
// routes, the first part a number and the others digit by digit, and comes back: no
// decimal ("komma"), no date (July of the year 1) and no thousands (17.210).
TEST(LanguageSentenceRoutes, SayNumbersOfPartsAsVersionsAndTheyComeBack) {
    const std::pair<const char*, const char*> german[] = {
        {"Siehe Abbildung 12.57.", "Siehe Abbildung zwoelf punkt fuenf sieben."},
        {"Lesen Sie Abschnitt 7.4.2, bevor Sie beginnen.", "Lesen Sie Abschnitt sieben punkt vier punkt zwei, bevor Sie beginnen."},
        {"Abbildung 17.210.", "Abbildung siebzehn punkt zwei eins null."},
        {"Wir nutzen GIMP in Version 2.8 noch.", "Wir nutzen GIMP in Version zwei punkt acht noch."},
        {"4.6.", "vier punkt sechs."},
        {"5.3.1. Einleitung", "fuenf punkt drei punkt eins. Einleitung"},
        {"Das Paket bringt KDE 5.27.10 mit.", "Das Paket bringt KDE fuenf punkt zwei sieben punkt eins null mit."},
        // A program's or a format's version of two parts.
        {"Seit GIMP 2.4 gibt es das Werkzeug.", "Seit GIMP zwei punkt vier gibt es das Werkzeug."},
        {"Das Quellformat 3.0 (quilt) ist Standard.", "Das Quellformat drei punkt null (quilt) ist Standard."},
        {"Ab Linux 4.19 wird das unterstützt.", "Ab Linux vier punkt eins neun wird das unterstützt."},
        // A name in capitals or with a capital inside, a compound on "version", a program's
        // name that is also a word.
        {"Perl 5.6 ist veraltet.", "Perl fuenf punkt sechs ist veraltet."},
        {"Seit Nmap 7.80 geht das.", "Seit Nmap sieben punkt acht null geht das."},
        {"LibreOffice 7.4 kann das.", "LibreOffice sieben punkt vier kann das."},
        {"Die Lizenz CC BY-SA 4.0 gilt.", "Die Lizenz CC BY-SA vier punkt null gilt."},
        {"Die Kernelversion 2.6 ist alt.", "Die Kernelversion zwei punkt sechs ist alt."},
        {"Mit OpenOffice.org 3.2 erstellt.", "Mit OpenOffice.org drei punkt zwei erstellt."},
        // An appendix's section, after a numbering word or heading a line.
        {"Siehe Abschnitt A.2, „Symbole verwalten“.", "Siehe Abschnitt A punkt zwei, „Symbole verwalten“."},
        {"B.2.1. Pakete bauen", "B punkt zwei punkt eins. Pakete bauen"},
        // Heading a line, two parts that are no day and month.
        {"3.14. Pakete signieren", "drei punkt eins vier. Pakete signieren"},
        {"4.40. Fehler melden", "vier punkt vier null. Fehler melden"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(german, "de");
    const std::pair<const char*, const char*> french[] = {
        {"Voir la figure 12.57.", "Voir la figure douze point cinq sept."},
        {"L'annexe 1.2 montre un exemple.", "L'annexe un point deux montre un exemple."},
        {"Figure 16.246.", "Figure seize point deux quatre six."},
        {"5.3.1. Introduction", "cinq point trois point un. Introduction"},
        {"Le paquet fournit KDE 5.27.10 aussi.", "Le paquet fournit KDE cinq point deux sept point un zero aussi."},
        {"Sous Debian 5.0 cela ne marchait pas.", "Sous Debian cinq point zero cela ne marchait pas."},
        {"Le flux suit OAuth 2.0 à la lettre.", "Le flux suit OAuth deux point zero à la lettre."},
        {"Perl 5.6 est ancien.", "Perl cinq point six est ancien."},
        {"Sous NetBSD 9.3 cela tourne.", "Sous NetBSD neuf point trois cela tourne."},
        {"Sous PostgreSQL 9.6 aussi.", "Sous PostgreSQL neuf point six aussi."},
        {"Avec CUPS 2.3 on imprime.", "Avec CUPS deux point trois on imprime."},
        {"Excel 4.0 est ancien.", "Excel quatre point zero est ancien."},
        {"Les applications pré-ODF 1.2 aussi.", "Les applications pré-ODF un point deux aussi."},
        // French writes no day and month with stops: a heading's number of two parts.
        {"4.2. Licence", "quatre point deux. Licence"},
        {"2.7.13.", "deux point sept point un trois."},
        {"Le tableau C.4 montre tous les champs.", "Le tableau C point quatre montre tous les champs."},
        {"A.3.", "A point trois."},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(french, "fr");
    // Spanish numbers of two parts, and an IPv4 address said digit by digit with its points.
    const std::pair<const char*, const char*> spanish[] = {
        {"Consulte la Sección 4.7 para más detalles.", "Consulte la Sección cuatro punto siete para más detalles."},
        {"Vea el Ejemplo 8.3, “un archivo”.", "Vea el Ejemplo ocho punto tres, “un archivo”."},
        {"Instale la versión 5.10 del núcleo.", "Instale la versión cinco punto uno cero del núcleo."},
        {"6.2. Configuración de la red", "seis punto dos. Configuración de la red"},
        {"Requiere Java 1.8 instalado.", "Requiere Java uno punto ocho instalado."},
        {"Se migró de GTK 2.0 a GTK 3.0 ya.", "Se migró de GTK dos punto cero a GTK tres punto cero ya."},
        {"La pasarela es 192.168.1.1 en esta red.",
         "La pasarela es uno nueve dos punto uno seis ocho punto uno punto uno en esta red."},
        {"broadcast 10.0.0.255.", "broadcast uno cero punto cero punto cero punto dos cinco cinco."},
        // After a minus as without it.
        {"entre -90.0 y 90.0.", "entre menos noventa punto cero y noventa punto cero."},
        {"Valor -0.25 hoy.", "Valor menos cero punto dos cinco hoy."},
        {"El valor -12.75 es v\xC3\xA1lido.", "El valor menos doce punto siete cinco es v\xC3\xA1lido."},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(spanish, "es");
    // A day and month, a date with its year and grouped thousands keep their readings.
    const std::pair<const char*, const char*> kept[] = {
        {"12.03. ist Feiertag", "zwoelfter maerz ist Feiertag"},
        {"am 12.03.24 war es", "am zwoelfter maerz vierundzwanzig war es"},
        {"1.000.000 Euro", "eine million Euro"},
        // A unit after the number, or a currency's code before it: a decimal.
        {"Die CPU hat 2.4 GHz.", "Die CPU hat zwei komma vier gigahertz."},
        {"Es kostet EUR 7.99 pro Monat.", "Es kostet EUR sieben komma neun neun pro Monat."},
    };
    verbalith::tests::expectSaidOnBothRoutes(kept, "de");
    // German writes its decimals with a comma, so two parts joined by a point that groups
    // no thousands are said with the point after any word, in prose and in code, and come
    // back as they stood; beside a unit, an amount or a time they keep those readings.
    const std::pair<const char*, const char*> pointBetweenDigits[] = {
        {"Das Paket Inkscape 1.2 bringt neue Werkzeuge.", "Das Paket Inkscape eins punkt zwei bringt neue Werkzeuge."},
        {"Die Bildrate beträgt 59.94 Bilder pro Sekunde.", "Die Bildrate beträgt neunundfuenfzig punkt neun vier Bilder pro Sekunde."},
        {"Setzen Sie den Faktor auf 0.75 und speichern Sie.", "Setzen Sie den Faktor auf null punkt sieben fuenf und speichern Sie."},
        {"Mit Blender 3.6 wird das Rendern schneller.", "Mit Blender drei punkt sechs wird das Rendern schneller."},
        {"Ein Gamma von 2.2 ist üblich.", "Ein Gamma von zwei punkt zwei ist üblich."},
        {"x = 1.5 * y", "x = eins punkt fuenf * y"},
        {"Das Ergebnis ist 12.3456 genau.", "Das Ergebnis ist zwoelf punkt drei vier fuenf sechs genau."},
        {"Der Winkel misst 147.9 Grad.", "Der Winkel misst einhundertsiebenundvierzig punkt neun Grad."},
        {"Die Datei kommt aus Word 97 oder Works 4.5 her.", "Die Datei kommt aus Word siebenundneunzig oder Works vier punkt fuenf her."},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(pointBetweenDigits, "de");
    const std::pair<const char*, const char*> pointKept[] = {
        {"Es waren 2.500 Besucher da.", "Es waren zweitausend fuenfhundert Besucher da."},
        {"Er wiegt 72.5 kg.", "Er wiegt zweiundsiebzig komma fuenf kilogramm."},
        {"Das kostet 2.50 € am Tag.", "Das kostet zwei euro und fuenfzig cent am Tag."},
        {"Wir essen um 12.15 Uhr.", "Wir essen um zwoelf uhr fuenfzehn."},
    };
    verbalith::tests::expectSaidOnBothRoutes(pointKept, "de");
    // Parts said as whole numbers come back as well.
    const struct {
        const char* code;
        const char* spoken;
        const char* written;
    } back[] = {
        {"de", "Abbildung sechzehn punkt zweihundertsechsundvierzig", "Abbildung 16.246"},
        {"de", "in Version zwei punkt zehn", "in Version 2.10"},
        {"fr", "la version un point dix", "la version 1.10"},
        {"fr", "figure quinze point quatre-vingt-quatre.", "figure 15.84."},
    };
    for (const auto& c : back) EXPECT_EQ(take(roro_normalize_sentence_lang(c.spoken, c.code)), c.written) << c.spoken;
}

// Spanish writes its decimals with a comma, so two parts joined by a point that groups
// no thousands are said with the point, in prose and in code, and come back as they
// stood; beside a unit, an amount, a time or a counted noun they keep those readings.
TEST(SpanishBothRoutes, SayAPointBetweenDigitsAsPuntoAndItComesBack) {
    const std::pair<const char*, const char*> pointBetweenDigits[] = {
        {"Siga usando calibre 1.48 en Windows XP", "Siga usando calibre uno punto cuatro ocho en Windows XP"},
        {"line-height: 1.2;", "line-height: uno punto dos;"},
        {"El valor predeterminado es 0.45, un poco menos", "El valor predeterminado es cero punto cuatro cinco, un poco menos"},
        {"MIME-Version: 1.0", "MIME-Version: uno punto cero"},
        {"Un factor de 2.75 sobre el total", "Un factor de dos punto siete cinco sobre el total"},
        {"La escala va de 0.5 a 1.5 ahora", "La escala va de cero punto cinco a uno punto cinco ahora"},
        // Beside a unit too: said "coma" it came back "72,5 kg".
        {"Pesa 72.5 kg en total", "Pesa setenta y dos punto cinco kilogramos en total"},
        {"un cable de 0.25 m", "un cable de cero punto dos cinco metros"},
        {"unos 3.5 km al norte", "unos tres punto cinco kilometros al norte"},
        {"la CPU a 2.4 GHz", "la CPU a dos punto cuatro gigahercios"},
        {"un margen de 1.27 mm", "un margen de uno punto dos siete milimetros"},
        {"ocupa 2.5 GB", "ocupa dos punto cinco gigabytes"},
        {"pesa 1,5 kg", "pesa uno coma cinco kilogramos"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(pointBetweenDigits, "es");
    const std::pair<const char*, const char*> kept[] = {
        {"Hay 2.500 visitantes", "Hay dos mil quinientos visitantes"},
        {"Abrimos a las 9.30.", "Abrimos a las nueve treinta."},
        {"Ganó con 12.15 puntos.", "Ganó con doce coma uno cinco puntos."},
    };
    verbalith::tests::expectSaidOnBothRoutes(kept, "es");
}

// A terminal's control sequence written out ends in the letter that names its command:
// the number before that letter is said alone, no measure ("5 h" is no five hours).
TEST(SpanishBothRoutes, SayAControlSequenceWithoutUnits) {
    const std::pair<const char*, const char*> comeBack[] = {
        {"ESC [ ? 25 l", "ESC [ ? veinticinco l"},
        {"ESC [ 31 m", "ESC [ treinta y uno m"},
        {"Con ESC [ ? 1000 h se activa el ratón.", "Con ESC [ ? mil h se activa el ratón."},
        {"ESC [ 10 ; 20 H", "ESC [ diez ; veinte H"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(comeBack, "es");
    const std::pair<const char*, const char*> said[] = {
        {"ESC [ ? 5 h", "ESC [ ? cinco h"},
        {"ESC [ 7 h", "ESC [ siete h"},
        {"ESC [ 1 m", "ESC [ uno m"},
        {"ESC [ 3 g", "ESC [ tres g"},
        {"ESC ( 0 y ESC ) 0", "ESC ( cero y ESC ) cero"},
        // Outside a sequence the letter is still the unit.
        {"Pulse ESC y espere 5 h", "Pulse ESC y espere cinco horas"},
    };
    verbalith::tests::expectSaidOnBothRoutes(said, "es");
}

// The minus sign U+2212 that opens a number is said "menos", as the hyphen is, on both
// routes: the sentence route kept "−4" in digits and the grammar route said "− cuatro".
// Between two numbers it is a difference's sign and stays on the sentence route.
TEST(SpanishBothRoutes, SayAMinusSignOpeningANumber) {
    const std::pair<const char*, const char*> said[] = {
        {"la temperatura es \u22124", "la temperatura es menos cuatro"},
        {"el valor \u22120,5", "el valor menos cero coma cinco"},
        {"el resultado (\u22127)", "el resultado (menos siete)"},
        {"y = \u22122, o \u22121 si x es negativo", "y = menos dos, o menos uno si x es negativo"},
        {"saldo: \u22121.234,56", "saldo: menos mil doscientos treinta y cuatro coma cinco seis"},
    };
    verbalith::tests::expectSaidOnBothRoutes(said, "es");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("por ejemplo 1+3\u22122 devuelve 2", "es")),
              "por ejemplo 1+3\u22122 devuelve dos");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("y(n\u22121)", "es")), "y(n\u22121)");
}

// German and French say the minus sign U+2212 that opens a number as their minus too: the
// sentence route kept "−3,5" in digits and the grammar route said "− drei komma fuenf".
TEST(GermanFrenchBothRoutes, SayAMinusSignOpeningANumber) {
    const std::pair<const char*, const char*> german[] = {
        {"Nachts sinkt sie auf \u22128 \u00B0C.", "Nachts sinkt sie auf minus acht grad celsius."},
        {"Die Differenz (\u221215) ist klein.", "Die Differenz (minus fuenfzehn) ist klein."},
        {"Gefrierpunkt: \u22122,5 Grad", "Gefrierpunkt: minus zwei komma fuenf Grad"},
    };
    verbalith::tests::expectSaidOnBothRoutes(german, "de");
    const std::pair<const char*, const char*> french[] = {
        {"La nuit, il fait \u22128 \u00B0C.", "La nuit, il fait moins huit degres celsius."},
        {"Le solde est de \u2212250 euros.", "Le solde est de moins deux cent cinquante euros."},
        {"Mettez la valeur \u00E0 \u22121 pour la couper.", "Mettez la valeur \u00E0 moins un pour la couper."},
    };
    verbalith::tests::expectSaidOnBothRoutes(french, "fr");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("also 1+3\u22122 gibt 2", "de")), "also 1+3\u22122 gibt zwei");
}

// An apostrophe between digits is a decimal comma, on both routes: each side was said as a
// number of its own ("cero'uno" for "0'001", its zeros lost).
TEST(SpanishBothRoutes, ReadAnApostropheBetweenDigitsAsTheDecimalComma) {
    const std::pair<const char*, const char*> said[] = {
        {"acepta valores desde 0'001 - 100", "acepta valores desde cero coma cero cero uno - cien"},
        {"Las Cuentas con valor 0'00\u20ac no serán impresas.", "Las Cuentas con valor cero euros no serán impresas."},
        {"Corchetes: (10'00\u20ac)", "Corchetes: (diez euros)"},
        {"cuesta 3'75 \u20ac", "cuesta tres euros con setenta y cinco centimos"},
        {"son 10'5 kg, un 2'5 %", "son diez coma cinco kilogramos, un dos coma cinco por ciento"},
        // Three digits after a whole number may group its thousands; a letter's apostrophe is none.
        {"el 5'345 de", "el cinco'trescientos cuarenta y cinco de"},
        {"O'Brien 3", "O'Brien tres"},
    };
    verbalith::tests::expectSaidOnBothRoutes(said, "es");
}

// A debit is said "menos" before its amount on both routes: the sentence route said the
// number as a decimal and kept "€", the grammar route kept the hyphen on the words
// ("-cuarenta y cinco euros"), which came back "-cuarenta y €5,20".
TEST(SpanishBothRoutes, SayADebitWithItsMinus) {
    const std::pair<const char*, const char*> said[] = {
        {"Saldo negativo: -45,20 \xE2\x82\xAC", "Saldo negativo: menos cuarenta y cinco euros con veinte centimos"},
        {"Quedan -\xE2\x82\xAC" "15 en la cuenta", "Quedan menos quince euros en la cuenta"},
        {"Reembolso -$20 al cliente", "Reembolso menos veinte dolares al cliente"},
        {"La diferencia es -0,75 \xE2\x82\xAC", "La diferencia es menos setenta y cinco centimos"},
        {"P\xC3\xA9rdida de -1.200 \xE2\x82\xAC", "P\xC3\xA9rdida de menos mil doscientos euros"},
    };
    verbalith::tests::expectSaidOnBothRoutes(said, "es");
}

// A markup attribute with a quoted value and a path from the home folder through a folder
// of digits stay whole on every route, as the sentence route kept them: the grammar route
// said 'pin="siete"' and "kicad/seis coma cero".
TEST(GermanSpanishFrenchBothRoutes, KeepMarkupAttributesAndHomePathsWhole) {
    const char* const cases[] = {
        "<node ref=\"U1\" pin=\"7\"/>",
        "<comp ref=\"R1\" code=\"2\">",
        "<xsl:if test='position()=1'>",
        "<pin num=\"2\" name=\"2\"/>",
        "Ruta ~/.config/kicad/6.0/sym-lib-table",
        "<libpart lib=\"Device\" part=\"R\" width=\"10\">",
    };
    for (const char* lang : {"es", "de", "fr"}) verbalith::tests::expectKeptOnEveryRoute(cases, lang);
    // A number in quotes alone is still said.
    const std::pair<const char*, const char*> said[] = {{"El valor \"7\" es correcto.", "El valor \"siete\" es correcto."}};
    verbalith::tests::expectSaidOnBothRoutes(said, "es");
}

// A program's format field ("{0}", "{1:.1%}", "{author_sort[0]}") is filled in at run
// time: its digits are no count, and stay as written on both routes; the numbers around
// it are said.
TEST(SpanishBothRoutes, KeepFormatFieldsAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"Copiados {0} de {1} libros", "Copiados {0} de {1} libros"},
        {"No se pudo abrir «{0}»: {1}", "No se pudo abrir «{0}»: {1}"},
        {"Progreso: {0:.1%} completado", "Progreso: {0:.1%} completado"},
        {"Columna {2} vacía en la fila {3}.", "Columna {2} vacía en la fila {3}."},
        {"El campo {author_sort[0]} se ordena", "El campo {author_sort[0]} se ordena"},
        {"Resolución {0}×{1} píxeles", "Resolución {0}×{1} píxeles"},
        {"({0}) y ({1}) de 25 libros", "({0}) y ({1}) de veinticinco libros"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases, "es");
}


// A decimal whose integer part has a leading zero ("[01,31]", a two-digit field's range)
// says that part digit by digit, so its zeros are heard and written back; the value alone
// lost them ("eins komma drei eins" came back "1,31").
TEST(LanguageSentenceRoutes, SayADecimalsLeadingZerosAndTheyComeBack) {
    const std::pair<const char*, const char*> german[] = {
        {"Tag des Monats [01,31].", "Tag des Monats [null eins komma drei eins]."},
        {"Jahr [00,99] zweistellig", "Jahr [null null komma neun neun] zweistellig"},
        {"Wert 007,5 bleibt", "Wert null null sieben komma fuenf bleibt"},
        {"Tag [001,366] im Jahr", "Tag [null null eins komma drei sechs sechs] im Jahr"},
        {"Frost -01,5 Grad", "Frost minus null eins komma fuenf Grad"},
        {"Woche 05,2 gilt", "Woche null fuenf komma zwei gilt"},
        // No leading zero, or the zero alone: the value as before.
        {"Ein Wert von 0,5 Litern", "Ein Wert von null komma fuenf Litern"},
        {"Die Zahl 10,05 bleibt", "Die Zahl zehn komma null fuenf bleibt"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(german, "de");
    const std::pair<const char*, const char*> french[] = {
        {"Jour du mois [01,31].", "Jour du mois [zero un virgule trois un]."},
        {"Minute [00,59] sur deux chiffres", "Minute [zero zero virgule cinq neuf] sur deux chiffres"},
        {"Valeur 007,5 ici", "Valeur zero zero sept virgule cinq ici"},
        {"Froid de -02,5 ce matin", "Froid de moins zero deux virgule cinq ce matin"},
        {"Semaine [01,53] de l'an", "Semaine [zero un virgule cinq trois] de l'an"},
        {"Une dose de 0,25 ici", "Une dose de zero virgule deux cinq ici"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(french, "fr");
}

}  // namespace
}  // namespace verbalith::tn
