// German, Spanish and French written dates, clock times and telephone numbers, and
// Spanish written ordinals, spoken.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tn/de/date.hpp"
#include "verbalith/tn/de/ordinal.hpp"
#include "verbalith/tn/de/telephone.hpp"
#include "verbalith/tn/de/time.hpp"
#include "verbalith/tn/es/date.hpp"
#include "verbalith/tn/es/ordinal.hpp"
#include "verbalith/tn/es/roman.hpp"
#include "verbalith/tn/es/telephone.hpp"
#include "verbalith/tn/es/time.hpp"
#include "verbalith/tn/fr/date.hpp"
#include "verbalith/tn/fr/telephone.hpp"
#include "verbalith/tn/fr/time.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::tn {
namespace {

using tests::take;
using Case = std::pair<const char*, std::optional<std::string>>;

TEST(TnDates, German) {
    const Case cases[] = {
        {"5. Mai", "fuenfter mai"},
        {"1. Januar 2000", "erster januar zweitausend"},
        {"5. Mai 2020.", "fuenfter mai zweitausendzwanzig."},  // the mark stays
        {"21. Juni", "einundzwanzigster juni"},
        {"05.03.2020", "fuenfter maerz zweitausendzwanzig"},
        {"1.1.0", "erster januar null"},
        {"31.02.2020", "einunddreissigster februar zweitausendzwanzig"},
        {"5-3-2020", "fuenfter maerz zweitausendzwanzig"},
        // ISO 8601: year, month and day.
        {"2003-03-02", "zweiter maerz zweitausenddrei"},
        {"2003-13-02", std::nullopt},
        {"2003-3-2", std::nullopt},
        {"2003/03/02", std::nullopt},
        {"2020s", "die zweitausendzwanziger jahre"},
        {"January 5th, 2020", "fuenfter januar zweitausendzwanzig"},
        {"January 5", "fuenfter januar"},
        {"January 5,", "fuenfter januar,"},
        {"may 1st", "erster mai"},
        {"32. Mai", std::nullopt},
        {"0. Mai", std::nullopt},
        {"5 Mai", std::nullopt},
        {"5. M\xC3\xA4rz", std::nullopt},
        {"5. Mai 20", std::nullopt},
        {"5. Mai und", std::nullopt},
        {"5. Mai und dann", std::nullopt},
        {"5. Mai, 2020", std::nullopt},
        {"January", std::nullopt},
        {"January 32", std::nullopt},
        {"January 5 foo", std::nullopt},
        {"January 5, foo", std::nullopt},
        {"5.3.2020.", std::nullopt},
        {"5-3-2020-1", std::nullopt},
        {"5/3/2020/1", std::nullopt},
        {"5/13/2020", std::nullopt},
        {"1990er", std::nullopt},
        {"1995s", std::nullopt},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(de::date::parse(written), spoken) << written;
    EXPECT_EQ(de::ordinal::ordinal_word_ter(0), "nullter");
    EXPECT_EQ(de::ordinal::ordinal_word_ter(7), "siebter");
    EXPECT_EQ(de::ordinal::ordinal_word_ter(12), "zwoelfter");
    EXPECT_EQ(de::ordinal::ordinal_word_ter(20), "zwanzigster");
}

TEST(TnDates, SpanishAndFrench) {
    const Case spanish[] = {
        {"5 de mayo de 2020", "cinco de mayo de dos mil veinte"},
        {"1 de mayo", "uno de mayo"},
        {"5/3/2020", "cinco de marzo de dos mil veinte"},
        {"1/1/0", "uno de enero de cero"},
        {"January 5th, 2020", "cinco de enero de dos mil veinte"},
        {"1990s", "los anos mil novecientos noventa"},
        {"5 mayo", std::nullopt},
        {"5 de mayo 2020", std::nullopt},
        {"5 de mayo de 2020 hoy", std::nullopt},
        {"05.03.2020", std::nullopt},
        {"2003-03-02", "dos de marzo de dos mil tres"},
        {"1999-12-32", std::nullopt},
    };
    for (const auto& [written, spoken] : spanish) EXPECT_EQ(es::date::parse(written), spoken) << written;
    const Case french[] = {
        {"1er mai", "premier mai"},
        {"2eme mai", "deux mai"},
        {"2e mai 2020", "deux mai deux mille vingt"},
        {"1/5/2020", "premier mai deux mille vingt"},
        {"5/3/2020", "cinq mars deux mille vingt"},
        {"1/1/0", "premier janvier zero"},
        {"January 5th, 2020", "cinq janvier deux mille vingt"},
        {"2020s", "les annees deux mille vingt"},
        {"1\xC3\xA8re mai", std::nullopt},
        {"05.03.2020", std::nullopt},
        {"2003-03-01", "premier mars deux mille trois"},
        {"2003-00-01", std::nullopt},
    };
    for (const auto& [written, spoken] : french) EXPECT_EQ(fr::date::parse(written), spoken) << written;
}

TEST(TnTimes, German) {
    const Case cases[] = {
        {"14:30", "vierzehn uhr dreissig"}, {"7:5", "sieben zu fuenf"},  {"2:1", "zwei zu eins"}, {"7:05", "sieben uhr fuenf"},   {"9:00", "neun uhr"},
        {"1:00", "eins uhr"},               {"0:00", "mitternacht"},       {"12:00", "mittag"},
        {"0:30", "null uhr dreissig"},      {"14 Uhr", "vierzehn uhr"},    {"14 Uhr 30", "vierzehn uhr dreissig"},
        {"14 uhr30", "vierzehn uhr dreissig"}, {"12 Uhr", "mittag"},       {"14:30 Uhr", "vierzehn uhr dreissig"},
        {"08:00 Uhr", "acht uhr"},          {"2.30 Uhr", "zwei uhr dreissig"}, {"14.3 Uhr", std::nullopt},
        {"14:30 Uhr 5", std::nullopt},
        {"14.30", std::nullopt},            {"14uhr", std::nullopt},       {"um 14 Uhr", std::nullopt},
        {"23:60", std::nullopt},
        // The end of the day and seconds are read whole.
        {"24:00", "vierundzwanzig uhr"},    {"24 Uhr", "vierundzwanzig uhr"}, {"24:00 Uhr", "vierundzwanzig uhr"},
        {"24:30", std::nullopt},            {"24:00:05", std::nullopt},    {"25:00", std::nullopt},
        // Past every hour, two numbers are a score.
        {"52:48", "zweiundfuenfzig zu achtundvierzig"}, {"101:99", "einhunderteins zu neunundneunzig"},
        {"24:21", std::nullopt},            {"5:007", std::nullopt},
        {"10:30:15", "zehn uhr dreissig und fuenfzehn sekunden"},
        {"14:05:23 Uhr", "vierzehn uhr fuenf und dreiundzwanzig sekunden"},
        {"08:00:01", "acht uhr und eine sekunde"}, {"08:15:00", "acht uhr fuenfzehn"},
        {"10:30:60", std::nullopt},         {"10:30:5", std::nullopt},     {"10:30:15:20", std::nullopt},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(de::time::parse(written), spoken) << written;
}

TEST(TnTimes, FrenchAndSpanish) {
    const Case french[] = {
        {"14h30", "quatorze heures trente"}, {"14H30", "quatorze heures trente"}, {"14h 30", "quatorze heures trente"},
        {"14:30", "quatorze heures trente"}, {"14h", "quatorze heures"},          {"1h", "une heure"},
        {"12h05", "midi cinq"},              {"0h15", "minuit quinze"},           {"0:00", "minuit"},
        {"14 h 30", std::nullopt},           {"14 h", std::nullopt},              {"24h00", "vingt-quatre heures"},
        {"24h", "vingt-quatre heures"},      {"24:00", "vingt-quatre heures"},    {"24h30", std::nullopt},
        {"14:05:23", "quatorze heures cinq et vingt-trois secondes"}, {"9:00:01", "neuf heures et une seconde"},
        {"14h60", std::nullopt},             {"3:1", "trois a un"},               {"3 : 1", std::nullopt},
        // Hours, minutes and seconds are feminine.
        {"01:00", "une heure"},              {"1h31", "une heure trente et une"}, {"21h21", "vingt et une heures vingt et une"},
        {"13h41", "treize heures quarante et une"}, {"10:00:21", "dix heures et vingt et une secondes"},
        {"11h11", "onze heures onze"},
    };
    for (const auto& [written, spoken] : french) EXPECT_EQ(fr::time::parse(written), spoken) << written;
    const Case spanish[] = {
        {"0:00", "medianoche"}, {"12:00", "mediodia"},  {"12:30", "doce treinta"}, {"10:00", "diez en punto"},
        {"0:15", "cero quince"}, {"08:05", "ocho cinco"}, {"24:00", "veinticuatro en punto"},  {"10:60", std::nullopt},
        {"10:", std::nullopt},   {":30", std::nullopt},   {"10:30:15", "diez treinta y quince segundos"}, {"2:1", "dos a uno"},
        {"123:4", std::nullopt}, {"24:01", std::nullopt}, {"14:05:01", "catorce cinco y un segundo"},
        // A full stop parts hour and minute only where the text says it is a time.
        {"las 9.30", "las nueve treinta"}, {"Las 9.30", "Las nueve treinta"}, {"la 1.15", "la uno quince"},
        {"12.15 h", "doce quince"},     {"12.15h", "doce quince"},      {"12:15 h", "doce quince"},
        {"1.00 a.m.", "uno en punto a.m."}, {"7.45 p.m.", "siete cuarenta y cinco p.m."},
        {"las 24.00", "las veinticuatro en punto"}, {"9.30", std::nullopt}, {"las 25.00", std::nullopt},
        {"las 9.3", std::nullopt},      {"las 9.300", std::nullopt},    {"las 123.30", std::nullopt},
        {"9.30 euros", std::nullopt},   {"h", std::nullopt},
    };
    for (const auto& [written, spoken] : spanish) EXPECT_EQ(es::time::parse(written), spoken) << written;
}

TEST(TnSpanish, OrdinalsAndTelephones) {
    const Case ordinals[] = {
        {"1o", "primero"},   {"1er", "primero"}, {"2as", "segunda"}, {"20.a", "vigesima"}, {"12as", "duodecima"},
        {"3o", "tercero"},   {"1.a", "primera"}, {"21o", "vigesimo primero"}, {"o", std::nullopt}, {"a", std::nullopt},
        {".o", std::nullopt}, {"0o", std::nullopt}, {"1\xC2\xBA", "primero"}, {"1.\xC2\xBA", "primero"},
        {"2.\xC2\xAA", "segunda"}, {"3\xC2\xAA", "tercera"}, {"1..\xC2\xBA", std::nullopt}, {"hola", std::nullopt},
    };
    for (const auto& [written, spoken] : ordinals) EXPECT_EQ(es::ordinal::parse(written), spoken) << written;
    const Case phones[] = {
        {"(01) 234-5678", "cero uno, dos tres cuatro, cinco seis siete ocho"},
        {"+12 345 6789", "mas uno dos, tres cuatro cinco, seis siete ocho nueve"},
        {"123 456 789", "uno dos tres, cuatro cinco seis, siete ocho nueve"},
        {"123456789", std::nullopt},
        {"123 456", std::nullopt},
        {"123-456-789 ext", std::nullopt},
        {"1,23 456 789", std::nullopt},
        // A spaced hyphen between two numbers of four or five digits each is a range.
        {"4600 - 5400", std::nullopt},
        {"55000 - 56000", std::nullopt},
        {"0600 - 5400", "cero seis cero cero, cinco cuatro cero cero"},
        {"4600 - 54000", "cuatro seis cero cero, cinco cuatro cero cero cero"},
        {"555 - 1234", "cinco cinco cinco, uno dos tres cuatro"},
    };
    for (const auto& [written, spoken] : phones) EXPECT_EQ(es::telephone::parse(written), spoken) << written;
}

TEST(TnSpanish, OrdinalsPastTwentyInTheirOwnWords) {
    const Case ordinals[] = {
        {"21.\xC2\xBA", "vigesimo primero"},       {"21.\xC2\xAA", "vigesima primera"},
        {"30o", "trigesimo"},                       {"33.er", "trigesimo tercero"},
        {"99.\xC2\xBA", "nonagesimo noveno"},      {"100.\xC2\xAA", "centesima"},
        {"150.\xC2\xBA", "centesimo quincuagesimo"}, {"999o", "noningentesimo nonagesimo noveno"},
        {"1000o", "milesimo"},                       {"2001.\xC2\xAA", "dosmilesima primera"},
        {"21000o", "veintiunmilesimo"},              {"100000o", "cienmilesimo"},
        {"1000000o", "millonesimo"},                 {"2000000.\xC2\xBA", "dosmillonesimo"},
        {"1000000000o", "mil millones"},
        // Grouped digits and superscript letters.
        {"1 000.\xC2\xBA", "milesimo"},             {"1.000.\xC2\xBA", "milesimo"},
        {"1\xC2\xA0" "000.\xC2\xAA", "milesima"},  {"1.\xE1\xB5\x89\xCA\xB3", "primero"},
        {"3.\xE1\xB5\x83", "tercera"},              {"2\xE1\xB5\x92", "segundo"},
        {"1.5.\xC2\xBA", std::nullopt},             {"1 00.\xC2\xBA", std::nullopt},
        {"1,000.\xC2\xBA", std::nullopt},           {"-1.\xC2\xBA", std::nullopt},
    };
    for (const auto& [written, spoken] : ordinals) EXPECT_EQ(es::ordinal::parse(written), spoken) << written;
}

TEST(TnSpanish, RomanNumeralsAfterNamesAndCenturies) {
    const Case cases[] = {
        {"Carlos V", "Carlos quinto"},     {"Felipe II", "Felipe segundo"},   {"Isabel II", "Isabel segunda"},
        {"Juan XXIII", "Juan veintitres"}, {"Alfonso XIII", "Alfonso trece"}, {"Pablo X", "Pablo decimo"},
        {"siglo XXI", "siglo veintiuno"},  {"Siglo IV", "Siglo cuatro"},       {"siglos XIX y XX", "siglos diecinueve y veinte"},
        {"La V", std::nullopt},            {"carlos V", std::nullopt},         {"Carlos IIII", std::nullopt},
        {"Carlos XL", std::nullopt},       {"Vitamina C", std::nullopt},       {"Carlos VX", std::nullopt},
        {"siglo XXI y", std::nullopt},     {"Carlos", std::nullopt},           {"CARLOS V", std::nullopt},
        {"System V", std::nullopt},
        // One letter is a numeral only after a ruler's or a queen's name.
        {"Datos X", std::nullopt},         {"Eje X", std::nullopt},            {"Valor V", std::nullopt},
        {"Modo I", std::nullopt},          {"Alfonso X", "Alfonso decimo"},    {"Pío X", "Pío decimo"},
        {"Felipe V", "Felipe quinto"},     {"Isabel I", "Isabel primera"},     {"Grupo II", "Grupo segundo"},
        // After a verb the letters name a value; after a part of a work they count it,
        // in its gender; names that are no king's still take a longer numeral.
        {"Seleccione II", std::nullopt},   {"Escriba VI", std::nullopt},       {"Introduzca XII", std::nullopt},
        {"Parte II", "Parte segunda"},     {"Fase III", "Fase tercera"},       {"Capítulo IV", "Capítulo cuarto"},
        {"Volumen I", "Volumen primero"},  {"Lección XIV", "Lección catorce"}, {"Sección V", "Sección quinta"},
        {"Konrad II", "Konrad segundo"},   {"Silvestre II", "Silvestre segundo"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(es::roman::parse(written), spoken) << written;
}

TEST(TnTelephones, GermanAndFrench) {
    const Case german[] = {
        {"+49 (30) 123-4567", "plus vier neun, drei null, eins zwei drei, vier fuenf sechs sieben"},
        {"+ 49 30 1234567", "plus vier neun, drei null, eins zwei drei vier fuenf sechs sieben"},
        {"(+49) 30 1234567", "vier neun, drei null, eins zwei drei vier fuenf sechs sieben"},
        {"49 30 12+34567", "vier neun, drei null, eins zwei drei vier fuenf sechs sieben"},
        // Groups of three after full stops or spaces are a number, not a telephone number.
        {"1.234.567", std::nullopt},
        {"1 234 567", std::nullopt},
        {"030 123 4567", "null drei null, eins zwei drei, vier fuenf sechs sieben"},
        {"123-4567", "eins zwei drei, vier fuenf sechs sieben"},
        {"123-456", std::nullopt},
        {"0301234567", std::nullopt},
        {"+0301234567", std::nullopt},
        {"030/1234567", std::nullopt},
        {"030 123456a", std::nullopt},
        {"030\t1234567", std::nullopt},
        {"030\xC2\xA0" "1234567", std::nullopt},
        // A listing's versions with their revisions and its loads are no telephone number.
        {"0.13-4 0.13-4", std::nullopt},
        {"1.16.8-1 1.16.9-1", std::nullopt},
        {"9.0.1378-2", std::nullopt},
        {"1.25 0.98 0.40", std::nullopt},
        {"0 92828 4.002804 2.677592", std::nullopt},
        {"12 (3) 4-5.6 7 8", "eins zwei, drei, vier, fuenf, sechs, sieben, acht"},
    };
    for (const auto& [written, spoken] : german) EXPECT_EQ(de::telephone::parse(written), spoken) << written;
    EXPECT_EQ(fr::telephone::parse("01 23 45 67 89"), "zero un, deux trois, quatre cinq, six sept, huit neuf");
    EXPECT_EQ(fr::telephone::parse("1 234 567"), std::nullopt);
    EXPECT_EQ(es::telephone::parse("612 345 678"), "seis uno dos, tres cuatro cinco, seis siete ocho");
    EXPECT_EQ(es::telephone::parse("612.345.678"), std::nullopt);
    EXPECT_EQ(fr::telephone::spell_digit_group("030"), "zero trois zero");
    EXPECT_EQ(de::telephone::spell_digit_group("030"), "null drei null");
}

void expectNoTelephoneNumberInAnyLanguage(std::span<const char* const> rows) {
    for (const char* row : rows) {
        EXPECT_EQ(de::telephone::parse(row), std::nullopt) << row;
        EXPECT_EQ(es::telephone::parse(row), std::nullopt) << row;
        EXPECT_EQ(fr::telephone::parse(row), std::nullopt) << row;
    }
}

// The columns of a process or load listing ("%CPU %MEM" as "0.0 0.2") are decimals, so
// the row is no telephone number in any language; dotted and spaced numbers still are.
TEST(TnTelephone, AListingsDecimalColumnsAreNoTelephoneNumber) {
    const char* const columns[] = {
        "45 0.0 0.2 31940 10396",  "1 0.0 0.3 167740 11840", "812 1.5 2.4 225360 48800",
        "1502 12.5 8.0 1800432",   "1.0 0.6 0.5 0 361",      "3021 9.9 0.5 123456 10240",
        "77 0.3 0.0 0 0 4711",     "640 0.0 0.1 7232 3512",  "2210 0.0 0.0 8164 892",
        "4.2 3.1 24000 18000",
    };
    expectNoTelephoneNumberInAnyLanguage(columns);
    EXPECT_EQ(de::telephone::parse("555.123.4567"), "fuenf fuenf fuenf, eins zwei drei, vier fuenf sechs sieben");
    EXPECT_EQ(es::telephone::parse("+1 555.1234"), "mas uno, cinco cinco cinco, uno dos tres cuatro");
    EXPECT_EQ(fr::telephone::parse("01.23.45.67.89"), "zero un, deux trois, quatre cinq, six sept, huit neuf");
    EXPECT_EQ(fr::telephone::parse("01 23 45 67 89"), "zero un, deux trois, quatre cinq, six sept, huit neuf");
    const std::pair<const char*, const char*> rows[] = {
        {"en", "pid four thousand seven hundred and eleven zero point zero zero point two tty"},
        {"de", "pid viertausend siebenhundertelf null punkt null null punkt zwei tty"},
        {"es", "pid cuatro mil setecientos once cero punto cero cero punto dos tty"},
        {"fr", "pid quatre mille sept cent onze zero virgule zero zero virgule deux tty"},
    };
    for (const auto& [lang, spoken] : rows) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang("pid 4711 0.0 0.2 tty", lang)), spoken) << lang;
        EXPECT_EQ(take(roro_tn_fst("pid 4711 0.0 0.2 tty", lang)), spoken) << lang;
    }
}

// A version with its release day in brackets, year or day first, is no telephone number
// in any language; a number with a bracketed area code or a year still is.
TEST(TnTelephone, AVersionWithItsReleaseDayIsNoTelephoneNumber) {
    const char* const versions[] = {"16.08 (2016-07-25)", "390.87 (2018-08-21)", "18.04 (13-04-2018)", "20.08 (06-08-2020)"};
    expectNoTelephoneNumberInAnyLanguage(versions);
    EXPECT_EQ(fr::telephone::parse("(01) 23 45 67 89"), "zero un, deux trois, quatre cinq, six sept, huit neuf");
    EXPECT_EQ(fr::telephone::parse("01 23 45 67 (2016)"), "zero un, deux trois, quatre cinq, six sept, deux zero un six");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("KDE Applications 16.08 (2016-07-25)", "fr")),
              "KDE Applications seize virgule zero huit (vingt-cinq juillet deux mille seize)");
}

TEST(TnDatesTimes, Chains) {
    const std::pair<const char*, const char*> de[] = {
        {"5. Mai", "fuenfter mai"}, {"05.03.2020", "fuenfter maerz zweitausendzwanzig"},
        {"2020s", "die zweitausendzwanziger jahre"}, {"14:30", "vierzehn uhr dreissig"}, {"0:00", "mitternacht"},
        {"1.234.567", "eine million zweihundertvierunddreissigtausend fuenfhundertsiebenundsechzig"},
    };
    for (const auto& [written, spoken] : de) EXPECT_EQ(take(roro_tn_normalize_lang(written, "de")), spoken) << written;
    const std::pair<const char*, const char*> es[] = {
        {"5 de mayo de 2020", "cinco de mayo de dos mil veinte"}, {"10:00", "diez en punto"},
        {"20.a", "vigesima"}, {"(01) 234-5678", "cero uno, dos tres cuatro, cinco seis siete ocho"},
    };
    for (const auto& [written, spoken] : es) EXPECT_EQ(take(roro_tn_normalize_lang(written, "es")), spoken) << written;
    const std::pair<const char*, const char*> fr[] = {
        {"1er mai", "premier mai"}, {"1/5/2020", "premier mai deux mille vingt"}, {"12h05", "midi cinq"},
        {"01 23 45 67 89", "zero un, deux trois, quatre cinq, six sept, huit neuf"},
    };
    for (const auto& [written, spoken] : fr) EXPECT_EQ(take(roro_tn_normalize_lang(written, "fr")), spoken) << written;
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("am 5. Mai und dann", "de")), "am fuenfter mai und dann");
    // The written-to-spoken grammar reads telephone numbers, clock times, dates and
    // Spanish ordinals as the taggers do.
    EXPECT_EQ(take(roro_tn_fst("+49 (30) 123-4567", "de")), "plus vier neun, drei null, eins zwei drei, vier fuenf sechs sieben");
    EXPECT_EQ(take(roro_tn_fst("(01) 234-5678", "es")), "cero uno, dos tres cuatro, cinco seis siete ocho");
    EXPECT_EQ(take(roro_tn_fst("14h30", "fr")), "quatorze heures trente");
    EXPECT_EQ(take(roro_tn_fst("12:00", "es")), "mediodia");
    EXPECT_EQ(take(roro_tn_fst("la 20.a vez", "es")), "la vigesima vez");
    EXPECT_EQ(take(roro_tn_fst("5. Mai 2020", "de")), "fuenfter mai zweitausendzwanzig");
    EXPECT_EQ(take(roro_tn_fst("5 de mayo de 2020", "es")), "cinco de mayo de dos mil veinte");
    EXPECT_EQ(take(roro_tn_fst("January 5th, 2020", "fr")), "cinq janvier deux mille vingt");
    EXPECT_EQ(take(roro_tn_fst("um 14 Uhr 30 bitte", "de")), "um vierzehn uhr dreissig bitte");
}

}  // namespace
}  // namespace verbalith::tn
