// German, Spanish and French spoken clock times and dates, and French spoken titles.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <span>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/de/date.hpp"
#include "verbalith/itn/de/time.hpp"
#include "verbalith/itn/es/date.hpp"
#include "verbalith/itn/es/time.hpp"
#include "verbalith/itn/fr/date.hpp"
#include "verbalith/itn/fr/time.hpp"
#include "verbalith/itn/fr/whitelist.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn {
namespace {

using tests::take;
using Case = std::pair<const char*, std::optional<std::string>>;

TEST(ItnTimes, German) {
    const Case cases[] = {
        {"halb drei", "02:30 Uhr"},
        {"Halb Drei", "02:30 Uhr"},
        {"halb eins", "00:30 Uhr"},
        {"viertel vor acht abends", "07:45 Uhr abends"},
        {"viertel nach acht", "08:15 Uhr"},
        {"viertel nach acht m e z morgens", "08:15 Uhr morgens mez"},
        {"f\xC3\xBCnf vor zw\xC3\xB6lf", "11:55 Uhr"},
        {"zehn nach drei", "03:10 Uhr"},
        {"zehn nach drei u t c", "03:10 Uhr utc"},
        {"zehn uhr", "10 Uhr"},
        {"zehn uhr drei\xC3\x9Fig", "10:30 Uhr"},
        {"null uhr f\xC3\xBCnf", "00:05 Uhr"},
        {"drei uhr nachts", "3 Uhr nachts"},
        {"zehn uhr f\xC3\xBCnfzehn m e z", "10:15 Uhr mez"},
        {"zehnuhrdrei\xC3\x9Fig", "10:30 Uhr"},
        {"zehnuhr", "10 Uhr"},
        {"zehnuhrdrei\xC3\x9Figutc", "10:30 Uhr utc"},
        {"zw\xC3\xB6lf uhr f\xC3\xBCnf minuten zehn sekunden", "12:05:10 Uhr"},
        {"zw\xC3\xB6lf uhr eine minute eine sekunde c e t", "12:01:01 Uhr cet"},
        {"drei\xC3\x9Fig uhr", "30 Uhr"},
        // A single letter is no zone; minutes are range-tested, hours are not.
        {"zehn uhr f\xC3\xBCnfzehn z", std::nullopt},
        {"zehn uhr siebzig", std::nullopt},
        {"zehn katzen", std::nullopt},
        // The hour word first, or a zone after a bare hour.
        {"uhr zehn", std::nullopt},
        {"zehn uhr u t c", "10 Uhr utc"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(de::time::parse(spoken), written) << spoken;
    EXPECT_EQ(de::time::extract_timezone("m e z"), (std::pair<std::string_view, std::optional<std::string>>{"", "mez"}));
    EXPECT_EQ(de::time::extract_time_modifier("zehnnachts").second, "nachts");
    // In a sentence "eine Uhr" is a clock; one o'clock is "ein Uhr".
    const Case inSentence[] = {
        {"eine uhr", std::nullopt}, {"mit einer Uhr", std::nullopt}, {"ein uhr", "1 Uhr"}, {"zehn uhr drei\xC3\x9Fig", "10:30 Uhr"},
    };
    for (const auto& [spoken, written] : inSentence) EXPECT_EQ(de::time::parse_in_sentence(spoken), written) << spoken;
}

TEST(ItnTimes, Spanish) {
    const Case cases[] = {
        {"las tres y media", "las 3:30"},
        {"la una y cuarto", "la 1:15"},
        {"las una y cuarto", "la 1:15"},
        {"las cuatro menos cuarto", "las 3:45"},
        {"la una menos diez", "las 0:50"},
        {"las cero menos cinco", "las 23:55"},
        {"cuarto para las tres", "las 2:45"},
        {"media para las una", "las 0:30"},
        {"tres y media de la tarde", "3:30 p.m."},
        {"las tres y media de la tarde", "las 3:30 p.m."},
        {"las tres de la tarde", "las 3:00 p.m."},
        {"las diez pe eme", "las 10:00 p.m."},
        {"las tres y cinco", "las 3:05"},
        {"las tres con diez", "las 3:10"},
        {"las tres cuarenta", "las 3:40"},
        {"las tres y cero", "las 3"},
        {"las veinticinco y media", "las 25:30"},
        {"las tres y media de la tarde u t c m\xC3\xA1s dos", "las 3:30 p.m. UTC+2"},
        {"las diez de la ma\xC3\xB1" "ana u t c menos cinco", "las 10:00 a.m. UTC-5"},
        {"las tres", std::nullopt},
        {"tres y cuarto", std::nullopt},
        {"las tres sesenta", std::nullopt},
        // A quarter or half past that follows no hour word ends the tagger.
        {"las gatas y media", std::nullopt},
        // The hour is one word: the rest are the minutes, "y" inside them included.
        {"las diecisiete cuarenta y cinco", "las 17:45"},
        {"las veinte treinta y dos", "las 20:32"},
        {"las once y cuarenta y cinco", "las 11:45"},
        {"las doce cincuenta menos cinco", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(es::time::parse(spoken), written) << spoken;
}

TEST(ItnTimes, French) {
    const Case cases[] = {
        {"trois heures", "3 h"},
        {"trois heures du soir", "15 h"},
        {"onze heures du soir", "23 h"},
        {"huit heures du matin", "8 h"},
        {"sept heures et demie", "7 h 30"},
        {"deux heures et trois quarts de l'apr\xC3\xA8s-midi", "14 h 45"},
        {"trois heures moins le quart", "2 h 45"},
        {"une heures moins le quart", "0 h 45"},
        {"trois heures moins dix", "2 h 50"},
        {"midi", "12 h"},
        {"midi moins le quart", "11 h 45"},
        {"midi moins cinq", "11 h 55"},
        {"minuit", "0 h"},
        {"minuit vingt", "0 h 20"},
        {"une heure", "1 h"},
        {"dix heures cinq", "10 h 05"},
        {"quatorze heures trente", "14 h 30"},
        // A quarter or a half after noon, midnight or an hour is a time, not "12 h et quart".
        {"midi et demi", "12 h 30"},
        {"midi et quart", "12 h 15"},
        {"minuit et demie", "0 h 30"},
        {"trois heures et quart", "3 h 15"},
        {"une heure et demie", "1 h 30"},
        {"midi et trois", std::nullopt},
        {"minuit soixante", std::nullopt},
        {"trente heures", std::nullopt},
        {"dix heures soixante", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fr::time::parse(spoken), written) << spoken;
}

TEST(ItnDates, German) {
    const Case cases[] = {
        {"dritter oktober neunzehnhundertneunzig", "3. Okt. 1990"},
        {"erster mai", "1. Mai"},
        {"zweiter m\xC3\xA4rz zwanzig zwanzig", "2. M\xC3\xA4r. 2020"},
        {"sechsten juni", "6. Jun."},
        {"siebter juli", "7. Jul."},
        {"achten august", "8. Aug."},
        {"einunddrei\xC3\x9Figster dezember", "31. Dez."},
        {"mai zweitausendzwanzig", "Mai 2020"},
        // Each month by the piece of its name that is searched first.
        {"f\xC3\xBCnfzehnter januar", "15. Jan."},
        {"zw\xC3\xB6lften februar zweitausend", "12. Feb. 2000"},
        {"siebten maerz", "7. M\xC3\xA4r."},
        {"april neunzehnhundertsiebzig", "Apr. 1970"},
        {"erster september", "1. Sep."},
        {"zweiter november neunzehn neunzig", "2. Nov. 1990"},
        {"juli neunzehn neunzig", "Jul. 1990"},
        {"zehnter oktober", "10. Okt."},
        {"zweitausend", "2000"},
        {"neunzehn neunzig", "1990"},
        {"zwanzigzwanzig", "2020"},
        {"neunzehnhundert achtziger", "1900 achtziger"},
        {"zweiunddrei\xC3\x9Figster mai", std::nullopt},
        {"mai", std::nullopt},
        {"neunhundert", std::nullopt},
        {"zwanziger", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(de::date::parse(spoken), written) << spoken;
    EXPECT_EQ(de::date::parse_ordinal_day("ersten"), 1);
    EXPECT_EQ(de::date::parse_ordinal_day("te"), std::nullopt);
}

TEST(ItnDates, Spanish) {
    const Case cases[] = {
        {"siglo veintiuno", "siglo xxi"},
        {"quinientos antes de cristo", "500 a. c."},
        {"quince de marzo de dos mil veinte", "15 de marzo de 2020"},
        {"primero de enero", "1 de enero"},
        {"el primero de mayo", "el 1 de mayo"},
        {"lunes cinco de marzo", "lunes 5 de marzo"},
        {"cuarenta de mayo", "40 de mayo"},
        {"siglo cuatro mil", std::nullopt},
        {"el lunes cinco de marzo", std::nullopt},
        {"de mayo", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(es::date::parse(spoken), written) << spoken;
}

TEST(ItnDates, French) {
    const Case cases[] = {
        {"premier janvier", "1\xE1\xB5\x89\xCA\xB3 janvier"},
        {"premi\xC3\xA8re mai", "1\xE1\xB5\x89\xCA\xB3 mai"},
        {"quatorze juillet", "14 juillet"},
        {"premier janvier deux mille vingt-quatre", "1\xE1\xB5\x89\xCA\xB3 janvier 2024"},
        {"deux f\xC3\xA9vrier", "2 f\xC3\xA9vrier"},
        {"quinze ao\xC3\xBBt prochain", std::nullopt},
        {"janvier deux mille", std::nullopt},
        {"quinze aout", std::nullopt},
        {"deux fevrier", std::nullopt},
        {"le premier mai", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fr::date::parse(spoken), written) << spoken;
}

TEST(ItnWhitelist, French) {
    const Case cases[] = {
        {"monsieur", "M."},
        {"Madame", "M\xE1\xB5\x90\xE1\xB5\x89"},
        {" mesdames ", "M\xE1\xB5\x90\xE1\xB5\x89\xCB\xA2"},
        {"docteur", "D\xCA\xB3"},
        {"madame x", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fr::whitelist::parse(spoken), written) << spoken;
}

// Each written line, read aloud on the sentence route and written back, is itself again.
void expectSpanishRoundTrip(std::span<const char* const> written) {
    for (const char* line : written) {
        const std::string spoken = take(roro_tn_normalize_sentence_lang(line, "es"));
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "es")), line) << spoken;
    }
}

// A Spanish clock said with its seconds last comes back with them, with or without its
// article (a log's "Mar 31 17:29:29"); a duration of minutes and seconds stays one.
TEST(ItnTimesDates, SpanishClockWithSecondsComesBack) {
    const char* const written[] = {
        "El proceso empezó a las 14:30:15 en punto.",
        "Se detuvo a las 7:45:30 de hoy.",
        "Mar 31 17:29:29 mirtuel sshd: reinicio",
        "A las 18:05:45 llegó.",
        "Cita a las 10:30:20 en la oficina.",
        "a las 14:00:15",
        "a las 9:05:01",
    };
    expectSpanishRoundTrip(written);
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"las ocho quince y cuarenta y dos segundos", "las 8:15:42"},
        {"la una en punto y un segundo", "la 1:00:01"},
        {"diecisiete veintinueve y veintinueve segundos", "17:29:29"},
        {"las tres cuarenta y sesenta segundos", std::nullopt},
        {"diez y veinte segundos", std::nullopt},
    };
    for (const auto& [spoken, result] : cases) EXPECT_EQ(es::time::parse(spoken), result) << spoken;
    EXPECT_EQ(take(roro_normalize_sentence_lang("corrió cinco minutos y diez segundos", "es")), "corrió 5 minutos y 10 segundos");
}

// A Spanish clock read aloud without article or "y" ("14:30" is "catorce treinta") comes
// back as a clock, but only as two numbers standing alone: a list of three stays a list.
TEST(ItnTimesDates, SpanishBareClockComesBack) {
    const char* const written[] = {
        "Abierto de 9:30 a 14:15.",
        "Cierra a 21:40 hoy.",
        "Hora de inicio: 18:15",
        "El vuelo sale a 17:25 de Madrid.",
        "0:30",
    };
    expectSpanishRoundTrip(written);
    const std::pair<const char*, const char*> cases[] = {
        {"catorce treinta", "14:30"},
        {"la sesi\xC3\xB3n empieza a diez cuarenta y cinco", "la sesi\xC3\xB3n empieza a 10:45"},
        {"veintitr\xC3\xA9s cincuenta y nueve", "23:59"},
        {"desde trece diez hasta quince cincuenta", "desde 13:10 hasta 15:50"},
        {"las tres cuarenta", "las 3:40"},
        {"cuenta diez veinte treinta", "cuenta 10 20 30"},
        {"los premios once doce, trece", "los premios 11 12, 13"},
        {"hab\xC3\xAD" "a quince veinte personas", "hab\xC3\xAD" "a 15 20 personas"},
        {"llega catorce treinta y sale quince", "llega 14:30 y sale 15"},
        {"treinta cuarenta", "30 40"},
        {"dos cinco", "dos cinco"},
        {"una treinta", "una 30"},
        {"dos mil once", "2011"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
    EXPECT_EQ(es::time::parse_bare_clock("nueve cuarenta y cinco"), "9:45");
    EXPECT_EQ(es::time::parse_bare_clock("nueve cinco"), std::nullopt);
    EXPECT_EQ(es::time::parse_bare_clock("veinticuatro treinta"), std::nullopt);
    EXPECT_EQ(es::time::parse_bare_clock("diez veinte treinta"), std::nullopt);
}

// A full hour is said "en punto" ("17:00", "diecisiete en punto"), noon and midnight by
// their names: they came back "17 en punto" and "las mediodia".
TEST(ItnTimesDates, SpanishFullHourComesBack) {
    const char* const written[] = {
        "Llamar antes del 7 de abril a las 17:00.",
        "La reuni\xC3\xB3n es a las 9:00 en la sala.",
        "Abre de 8:00 a 14:00.",
        "a la 1:00 de la madrugada",
        "Desde las 13:00 hasta las 15:30.",
        "Cierra a las 20:00, los s\u00E1bados a las 14:00.",
        "son las 12:00",
        "a las 0:00",
    };
    expectSpanishRoundTrip(written);
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"las diez en punto", "las 10:00"},
        {"la una en punto", "la 1:00"},
        {"nueve en punto", "9:00"},
        {"las treinta en punto", std::nullopt},
        {"las cosas en punto", std::nullopt},
        {"en punto", std::nullopt},
        {"las tres", std::nullopt},
    };
    for (const auto& [spoken, result] : cases) EXPECT_EQ(es::time::parse(spoken), result) << spoken;
}

// A clock glued to its offset from UTC ("10:51+0200", a catalogue's revision date) is
// said as the clock, the sign and the offset's digits: it came back "10 51 mas cero dos
// cero cero", after a date's year too.
TEST(ItnTimesDates, SpanishClockWithItsOffsetComesBack) {
    const char* const written[] = {
        "10:51+0200",
        "la hora 19:30-0300 de Brasil",
        "Reuni\xC3\xB3n a las 9:45+0530 en Delhi.",
        "Hora: 23:59+1200",
        "Enviado el 29 de agosto de 2022 a las 10:51+0200",
    };
    expectSpanishRoundTrip(written);
    const std::pair<const char*, const char*> cases[] = {
        {"veintinueve de agosto de dos mil veintidos diez cincuenta y uno mas cero dos cero cero", "29 de agosto de 2022 10:51+0200"},
        {"el quince de noviembre de dos mil veintiuno catorce en punto mas cero cero cero cero", "el 15 de noviembre de 2021 14:00+0000"},
        {"diez cinco mas cero uno cero cero", "10:05+0100"},
        // No offset of four digits, no clock.
        {"tengo diez m\xC3\xA1s cinco cero cero", "tengo 10 m\xC3\xA1s cinco cero cero"},
        {"son las diez treinta m\xC3\xA1s o menos", "son las 10:30 m\xC3\xA1s o menos"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
}

// A listing's date says its month and day just before the clock ("jun  3 13:46"): the
// day is no third number of a list, and the file's name may follow the clock.
TEST(ItnTimesDates, SpanishClockAfterAListingsDayComesBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"root 4096 jun tres trece cuarenta y seis notas.txt", "root 4096 jun tres 13:46 notas.txt"},
        {"ana 4096 mar doce veintiuno quince fotos", "ana 4096 mar 12 21:15 fotos"},
        {"root 512 Aug nueve quince cuarenta y ocho config", "root 512 Aug nueve 15:48 config"},
        {"pepe 64 nov once diecinueve veintisiete lista", "pepe 64 nov 11 19:27 lista"},
        {"root 99 sep cinco doce treinta y cuatro datos", "root 99 sep cinco 12:34 datos"},
        // Without a month before them three numbers stay a list.
        {"cuenta tres trece cuarenta y seis notas", "cuenta tres 13 46 notas"},
        {"los premios once doce, trece", "los premios 11 12, 13"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
}

TEST(ItnTimesDates, Sentences) {
    const std::pair<const char*, const char*> de[] = {
        {"halb drei", "02:30 Uhr"},
        {"viertel vor acht abends", "07:45 Uhr abends"},
        {"zw\xC3\xB6lf uhr f\xC3\xBCnf minuten zehn sekunden", "12:05:10 Uhr"},
        {"zehn uhr f\xC3\xBCnfzehn m e z", "10:15 Uhr mez"},
        {"dritter oktober neunzehnhundertneunzig", "3. Okt. 1990"},
        {"mai zweitausendzwanzig", "Mai 2020"},
    };
    for (const auto& [spoken, written] : de) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "de")), written) << spoken;
    const std::pair<const char*, const char*> es[] = {
        {"la una menos diez", "las 0:50"},
        {"las tres y media de la tarde u t c m\xC3\xA1s dos", "las 3:30 p.m. UTC+2"},
        {"quince de marzo de dos mil veinte", "15 de marzo de 2020"},
        {"siglo veintiuno", "siglo xxi"},
    };
    for (const auto& [spoken, written] : es) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
    const std::pair<const char*, const char*> fr[] = {
        {"trois heures moins le quart", "2 h 45"},
        {"midi moins cinq", "11 h 55"},
        {"premier janvier deux mille vingt-quatre", "1\xE1\xB5\x89\xCA\xB3 janvier 2024"},
        {"Madame", "M\xE1\xB5\x90\xE1\xB5\x89"},
    };
    for (const auto& [spoken, written] : fr) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "fr")), written) << spoken;
}

// A clock's seconds as the written-to-spoken side says "10:45:33" and "21:00:05" join the
// clock; a count of seconds after "und"/"et" that follows no clock stays a measure.
TEST(ItnTimesDates, ClockSecondsJoinTheClock) {
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"de", "Um zehn uhr fuenfundvierzig und dreiunddreissig sekunden beginnt es", "Um 10:45:33 Uhr beginnt es"},
        {"de", "Um einundzwanzig uhr und fuenf sekunden", "Um 21:00:05 Uhr"},
        {"de", "Zeitstempel siebzehn uhr fuenf und neun sekunden UTC", "Zeitstempel 17:05:09 Uhr UTC"},
        {"de", "zehn uhr und neunzig sekunden", "10 Uhr und 90 s"},
        {"de", "Start um mitternacht und fuenfzehn sekunden", "Start um 00:00:15 Uhr"},
        {"de", "Mittag und eine Sekunde", "12:00:01 Uhr"},
        {"de", "mitternacht und zwei stunden", "mitternacht und 2 h"},
        {"de", "zwischen mitternacht und fuenf uhr", "zwischen mitternacht und 5 Uhr"},
        {"fr", "vingt et une heures et cinq secondes", "21 h 00 min 05 s"},
        {"fr", "vingt et une heures vingt et une et vingt et une secondes", "21 h 21 min 21 s"},
        {"fr", "Fin à dix heures vingt et une et cinq secondes", "Fin à 10 h 21 min 05 s"},
        {"fr", "une heure une et une seconde", "1 h 01 min 01 s"},
        {"fr", "une heure cinq et trois secondes", "1 h 05 min 03 s"},
        {"fr", "\xC3\x80 dix heures quarante-cinq et trente-trois secondes il part", "\xC3\x80 10 h 45 min 33 s il part"},
        {"fr", "vingt et un heures et cinq secondes", "21 h 00 min 05 s"},
        {"fr", "Enregistr\xC3\xA9 jusqu'\xC3\xA0 midi trente et quinze secondes", "Enregistr\xC3\xA9 jusqu'\xC3\xA0 12 h 30 min 15 s"},
        {"fr", "deux et trois secondes", "deux et 3 s"},
    };
    for (const auto& [code, spoken, written] : rows) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, code)), written) << spoken;
}

// A listing's day stands just before its clock ("Mar 15 15:15"): the day and the hour are
// two numbers, not one year ("fuenfzehn fuenfzehn" is 1515) nor one hour ("eins null" is
// one). Two numbers alone are still a year.
TEST(ItnTimesDates, GermanDayBeforeClockStaysApart) {
    const std::pair<const char*, const char*> rows[] = {
        {"Mar fuenfzehn fuenfzehn uhr fuenfzehn sftp", "Mar 15 15:15 Uhr sftp"},
        {"Oct sechzehn einundzwanzig uhr zwanzig tmp", "Oct 16 21:20 Uhr tmp"},
        {"Jan zwoelf neun uhr fuenf x", "Jan 12 09:05 Uhr x"},
        {"Sep neunzehn neunzehn uhr neunzehn", "Sep 19 19:19 Uhr"},
        {"Dec vierundzwanzig achtzehn uhr fuenfundvierzig", "Dec 24 18:45 Uhr"},
        {"Apr elf sieben uhr dreissig y", "Apr 11 07:30 Uhr y"},
        {"am zwanzig zwanzig uhr", "am 20 20 Uhr"},
        {"Mar eins null uhr siebzehn control", "Mar eins 00:17 Uhr control"},
        {"Mai drei null uhr zwei", "Mai drei 00:02 Uhr"},
        {"Fri drei Sep zweitausendeinundzwanzig zehn uhr elf", "Fri drei Sep 2021 10:11 Uhr"},
        {"Nov dreissig dreiundzwanzig uhr neunundfuenfzig log", "Nov 30 23:59 Uhr log"},
        {"die Jahre neunzehn zwanzig", "die Jahre 1920"},
        {"um zweiundzwanzig uhr", "um 22 Uhr"},
        {"um drei uhr nachts", "um 3 Uhr nachts"},
    };
    for (const auto& [spoken, written] : rows) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "de")), written) << spoken;
}

}  // namespace
}  // namespace verbalith::itn
