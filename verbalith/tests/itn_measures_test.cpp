// German, Spanish and French spoken-to-written measures.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/itn/de/measure.hpp"
#include "verbalith/itn/es/measure.hpp"
#include "verbalith/itn/fr/measure.hpp"

namespace verbalith::itn {
namespace {

using tests::take;
using Case = std::pair<const char*, std::optional<std::string>>;

TEST(ItnMeasures, German) {
    const Case cases[] = {
        {"f\xC3\xBCnf kilometer", "5 km"},
        {"F\xC3\xBCnf Kilometer", "5 km"},
        {"zw\xC3\xB6lf kilowattstunden", "12 kwh"},
        {"f\xC3\xBCnf fu\xC3\x9F", "5 ft"},
        {"drei mikrometer", "3 \xCE\xBCm"},
        {"null meter", "0 m"},
        {"drei millionen liter", "3 millionen l"},
        {"zwei komma f\xC3\xBCnf kilogramm", "2,5 kg"},
        {"drei viertel liter", "3/4 l"},
        // The per-unit form fails first: "achtzig kilometer" is no value.
        {"achtzig kilometer pro stunde", "80 km/h"},
        {"zehn meter pro sekunde", "10 m/s"},
        {"zehn pro kilometer", "10 /km"},
        {"zehn pro kubik meter", "10 /m\xC2\xB3"},
        {"zehn pro quadrat meter", "10 /m\xC2\xB2"},
        {"zwanzig quadrat meter", "20 m\xC2\xB2"},
        {"minus zehn meter", "-10 m"},
        {"zehnmeter", "10 m"},
        {"zehn pro parsec", std::nullopt},
        // "meter" ends the span and decides, but "zwanzig quadrat" is no value.
        {"zwanzig quadratmeter", std::nullopt},
        {"meter", std::nullopt},
        {"viele meter", std::nullopt},
        // Sizes, frequencies and temperatures as the way there says their symbols.
        {"vier komma sieben gigabyte", "4,7 GB"},
        {"zwei terabyte", "2 TB"},
        {"f\xC3\xBCnfhundertzw\xC3\xB6lf megabyte", "512 MB"},
        {"sechzehn kilobyte", "16 KB"},
        {"fuenf gigahertz", "5 GHz"},
        {"vierzig megahertz", "40 MHz"},
        {"zweiundzwanzig kilohertz", "22 kHz"},
        {"sechzig hertz", "60 hz"},
        {"fuenfundvierzig grad celsius", "45 \xC2\xB0" "C"},
        {"minus zehn grad celsius", "-10 \xC2\xB0" "C"},
        {"einhundert grad fahrenheit", "100 \xC2\xB0" "F"},
        {"viele gigabyte", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(de::measure::parse(spoken), written) << spoken;
    EXPECT_EQ(de::measure::parse_number_value("drei milliarden"), "3 milliarden");
    EXPECT_EQ(de::measure::parse_number_value(""), std::nullopt);
}

TEST(ItnMeasures, Spanish) {
    const Case cases[] = {
        {"cinco kil\xC3\xB3metros", "5 km"},
        {"cinco kil\xC3\xB3metros por hora", "5 kph"},
        {"diez millas por hora", "10 mph"},
        {"un kilo", "1 kg"},
        // A time's units are written as words, and the article before one stays.
        {"una hora", std::nullopt},
        {"treinta minutos", "30 minutos"},
        {"veinticuatro horas", "24 horas"},
        {"diez segundos", "10 segundos"},
        {"uno coma cinco horas", "1,5 horas"},
        {"cinco mililitros", "5 ml"},
        {"cinco litros", "5 l"},
        {"veinte grados celsius", "20 \xC2\xB0 C"},
        {"veinte grados", "20 \xC2\xB0"},
        {"menos cinco grados", "-5 \xC2\xB0"},
        {"diez por ciento", "10 %"},
        {"dos kilos y medio", "2 1/2 kg"},
        {"dos y medio kilos", "2 1/2 kg"},
        {"dos horas y media", "2 horas y media"},
        {"menos dos kilos y medio", "-2 1/2 kg"},
        {"tres cuartos de kilo", "3/4 kg"},
        {"dos coma cinco metros", "2,5 m"},
        {"dos m\xC3\xA1s dos es igual a cuatro", "2 + 2 = 4"},
        {"dos m\xC3\xA1s dos es igual a cinco", "2 + 2 = 5"},
        {"cinco menos tres es igual a dos", "5 - 3 = 2"},
        {"dos por dos es igual a cuatro", std::nullopt},
        {"metros", std::nullopt},
        {"cinco kil\xC3\xB3metros cuadrados", std::nullopt},
        // The unit decides: a number that does not read ends the tagger.
        {"muchos metros", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(es::measure::parse(spoken), written) << spoken;
}

TEST(ItnMeasures, French) {
    const Case cases[] = {
        {"cinq kilom\xC3\xA8tres", "5 km"},
        {"mille deux cents kilom\xC3\xA8tres", "1 200 km"},
        {"deux mille par kilom\xC3\xA8tre", "2 000 /km"},
        {"dix par m\xC3\xA8tre carr\xC3\xA9", "10 /m\xC2\xB2"},
        {"cinq kilom\xC3\xA8tres par heure", "5 km/h"},
        {"cinq kilom\xC3\xA8tres heure", "5 km/h"},
        {"moins cinq degr\xC3\xA9s celsius", "-5 \xC2\xB0" "C"},
        {"z\xC3\xA9ro degr\xC3\xA9", "0 \xC2\xB0"},
        {"dix pourcent", "10 %"},
        {"cinq gigaoctets", "5 Go"},
        {"trois microm\xC3\xA8tres", "3 \xC2\xB5m"},
        {"deux m\xC3\xA8tres cubes", "2 m\xC2\xB3"},
        {"moins cinq m\xC3\xA8tres carr\xC3\xA9s", "-5 m\xC2\xB2"},
        {"trois virgule cinq litres", "3,5 l"},
        {"cinqkilom\xC3\xA8tres", std::nullopt},
        // "pour cent" said in two words is a percentage too; "cent" alone would be 100.
        {"dix pour cent", "10 %"},
        {"un litre et demi", "1 1/2 l"},
        {"deux kilogrammes et demie", "2 1/2 kg"},
        {"beaucoup de litres", std::nullopt},
        // Without accents, as the written-to-spoken side says the units.
        {"cinq millimetres", "5 mm"},
        {"un millimetre", "1 mm"},
        {"sept virgule neuf millimetres", "7,9 mm"},
        {"douze kilometres", "12 km"},
        {"cinquante kilometres par heure", "50 km/h"},
        {"cinq metres par seconde", "5 m/s"},
        {"vingt et un degres celsius", "21 \xC2\xB0" "C"},
        {"deux cent cinquante milligrammes", "250 mg"},
        {"cinquante hertz", "50 Hz"},
        {"beaucoup de metres", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fr::measure::parse(spoken), written) << spoken;
    EXPECT_EQ(fr::measure::parse_number_value("zero"), "0");
    EXPECT_EQ(fr::measure::parse_number_value("un million deux cent mille"), "1 200 000");
}

TEST(ItnMeasures, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("wir fahren achtzig kilometer pro stunde", "de")), "wir fahren 80 km/h");
    EXPECT_EQ(take(roro_normalize_sentence_lang("es pesa dos kilos y medio", "es")), "es pesa 2 1/2 kg");
    EXPECT_EQ(take(roro_normalize_sentence_lang("dos m\xC3\xA1s dos es igual a cuatro", "es")), "2 + 2 = 4");
    EXPECT_EQ(take(roro_normalize_sentence_lang("il fait moins cinq degr\xC3\xA9s celsius", "fr")), "il fait -5 \xC2\xB0" "C");
}

// A sign word between two numbers is a difference's, but after an article alone it is the
// sign of the number after it: "un menos veinticinco por ciento" came back "1 - 25 por 100".
TEST(ItnMeasures, ADifferenceNeedsANumberBeforeItsSign) {
    const std::pair<const char*, const char*> cases[] = {
        {"ganan un menos veinticinco por ciento de d\xC3\xAD" "a", "ganan un -25 % de d\xC3\xAD" "a"},
        {"y un menos diez grados", "y un -10 \xC2\xB0"},
        {"con una menos dos", "con una -2"},
        {"y un menos cuarenta y cinco", "y un -45"},
        {"dos menos cinco", "2 - 5"},
        {"veintiocho menos diez", "28 - 10"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "es")), written) << spoken;
}

// A unit after a difference's second number is read with it, in each language: "dix
// moins vingt pour cent" came back "10 - 20 pour 100".
TEST(ItnMeasures, ADifferenceKeepsTheUnitAfterIt) {
    const struct {
        const char* code;
        const char* spoken;
        const char* written;
    } rows[] = {
        {"fr", "gardez dix moins vingt pour cent si besoin", "gardez 10 - 20 % si besoin"},
        {"fr", "cinquante moins quatre-vingts pour cent", "50 - 80 %"},
        {"fr", "dix moins vingt kilom\xC3\xA8tres", "10 - 20 km"},
        {"fr", "dix moins vingt euros", "10 - 20 \xE2\x82\xAC"},
        {"de", "zehn minus zwanzig prozent", "10 - 20 %"},
        {"de", "zehn minus zwanzig kilometer", "10 - 20 km"},
        {"es", "diez menos veinte por ciento", "10 - 20 %"},
        {"es", "diez menos veinte kil\xC3\xB3metros", "10 - 20 km"},
        {"fr", "dix moins vingt", "10 - 20"},
        {"fr", "un moins vingt pour cent", "un -20 %"},
        {"es", "dos menos tres coma seis - nueve", "2 - 3 , 6 - 9"},
    };
    for (const auto& [code, spoken, written] : rows) {
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, code)), written) << code << ": " << spoken;
    }
}

// A percentage is written with its sign; a time's units, a count of one among them, keep
// their symbols.
TEST(ItnMeasures, PercentSignsAndTimeSymbolsInSentences) {
    const struct {
        const char* code;
        const char* spoken;
        const char* written;
    } rows[] = {
        {"de", "die Pause dauert drei Minuten", "die Pause dauert 3 min"},
        {"de", "neunzig minuten", "90 min"},
        {"de", "warte eine Minute", "warte 1 min"},
        {"de", "zehn pro stunde", "10 /h"},
        {"de", "ein Anstieg um f\xC3\xBCnfundzwanzig Prozent", "ein Anstieg um 25 %"},
        {"de", "einhundert Prozent CPU", "100 % CPU"},
        {"de", "zwei prozent", "2 %"},
        {"de", "minus drei prozent", "-3 %"},
        {"de", "null prozent", "0 %"},
        {"de", "viele Prozent", "viele Prozent"},
        {"fr", "la pause dure trente minutes", "la pause dure 30 min"},
        {"fr", "attendez une seconde", "attendez 1 s"},
        {"fr", "dix m\xC3\xA8tres par seconde", "10 m/s"},
    };
    for (const auto& row : rows) EXPECT_EQ(take(roro_normalize_sentence_lang(row.spoken, row.code)), row.written) << row.spoken;
}

}  // namespace
}  // namespace verbalith::itn
