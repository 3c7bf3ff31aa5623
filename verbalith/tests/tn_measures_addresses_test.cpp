// Written-to-spoken measures and e-mail and web addresses of German, Spanish and
// French: the taggers, their places in the language chains and the grammar route.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"
#include "verbalith/tn/de/electronic.hpp"
#include "verbalith/tn/de/measure.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/es/electronic.hpp"
#include "verbalith/tn/es/measure.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/fr/electronic.hpp"
#include "verbalith/tn/fr/measure.hpp"

namespace verbalith::tn {
namespace {

using verbalith::tests::take;

TEST(SpanishNumberWords, ShortensOnlyAFinalUno) {
    const std::pair<const char*, const char*> cases[] = {
        {"uno", "un"}, {"veintiuno", "veintiun"}, {"treinta y uno", "treinta y un"}, {"menos uno", "menos un"},
        {"ciento uno", "ciento un"}, {"veintiuno mil", "veintiuno mil"}, {"un millon", "un millon"},
        {"ninguno", "ninguno"}, {"dos", "dos"}, {"", ""},
    };
    for (const auto& [words, shortened] : cases) EXPECT_EQ(es::apocope_uno(words), shortened) << words;
}

TEST(TnMeasures, German) {
    const auto parse = &de::measure::parse;
    expectReadings({
        {parse, "5 km", "fuenf kilometer"},
        {parse, "5km", "fuenf kilometer"},
        {parse, " 1 km ", "ein kilometer"},
        {parse, "-1 m", "minus ein meter"},
        {parse, "- 3 kg", "minus drei kilogramm"},
        {parse, "1 mi", "eine meile"},
        {parse, "2 mi", "zwei meilen"},
        // Hours, minutes, seconds and tonnes are feminine; from two on the number does not agree.
        {parse, "1 h", "eine stunde"},
        {parse, "-1 min", "minus eine minute"},
        {parse, "1 t", "eine tonne"},
        {parse, "21 min", "einundzwanzig minuten"},
        {parse, "1 kg", "ein kilogramm"},
        {parse, "2,5 kg", "zwei komma fuenf kilogramm"},
        {parse, "2.5 kg", "zwei komma fuenf kilogramm"},
        {parse, "0,5 l", "null komma fuenf liter"},
        {parse, ",5 l", "null komma fuenf liter"},
        {parse, "-1,5 t", "minus eins komma fuenf tonnen"},
        // Decimals take the plural, even for one.
        {parse, "1,0 mi", "eins komma null meilen"},
        {parse, "1.000 km", "eintausend kilometer"},
        {parse, "1,2.3 km", std::nullopt},
        {parse, "1.5 km", "eins komma fuenf kilometer"},
        {parse, "1 234 km", "eintausend zweihundertvierunddreissig kilometer"},
        {parse, "5 m", "fuenf meter"},
        {parse, "5 m/s", "fuenf meter pro sekunde"},
        {parse, "100km/h", "einhundert kilometer pro stunde"},
        {parse, "10 kHz", "zehn kilohertz"},
        {parse, "3 min", "drei minuten"},
        {parse, "10 ml", "zehn milliliter"},
        {parse, "25 \xC2\xB0" "C", "fuenfundzwanzig grad celsius"},
        {parse, "50%", "fuenfzig prozent"},
        {parse, "50 %", "fuenfzig prozent"},
        {parse, "2 oz", "zwei unzen"},
        {parse, "2 KB", "zwei kilobyte"},
        // A one-letter unit needs a space in front, but for the few that glue.
        {parse, "5m", "fuenf meter"},
        {parse, "5g", "fuenf gramm"},
        {parse, "5s", std::nullopt},
        {parse, "14h", std::nullopt},
        {parse, "km", std::nullopt},
        {parse, "- km", std::nullopt},
        {parse, "x km", std::nullopt},
        {parse, "", std::nullopt},
        {parse, "5 KM", std::nullopt},
        {parse, "1.234,5 km", "eintausend zweihundertvierunddreissig komma fuenf kilometer"},
        {parse, "9223372036854775808 GB", std::nullopt},
        {parse, "92233720368547758070 GB", std::nullopt},
        // Nothing but a number may stand before the unit.
        {parse, "ca. 5 km", std::nullopt},
        {parse, "abc5 km", std::nullopt},
        {parse, "+5 km", std::nullopt},
        {parse, "--5 km", std::nullopt},
        {parse, "5-6 km", std::nullopt},
        {parse, "5 \t3 km", std::nullopt},
        // A point with no digit after it has nothing to say.
        {parse, "5. km", std::nullopt},
        {parse, "5, km", std::nullopt},
    });
    EXPECT_EQ(parse("9223372036854775807 GB"), de::number_to_words(INT64_MAX) + " gigabyte");
}

TEST(TnMeasures, SpanishAndFrench) {
    const auto es = &es::measure::parse;
    const auto fr = &fr::measure::parse;
    expectReadings({
        {es, "1 km", "un kilometro"},
        {es, "21 km", "veintiun kilometros"},
        {es, "31 kg", "treinta y un kilogramos"},
        {es, "101 m", "ciento un metros"},
        {es, "-1 m", "menos un metro"},
        {es, "1 h", "un hora"},
        {es, "0 h", "cero horas"},
        {es, "2,5 kg", "dos coma cinco kilogramos"},
        {es, "21,5 kg", "veintiuno coma cinco kilogramos"},
        {es, "21000 km", "veintiuno mil kilometros"},
        {es, "50%", "cincuenta por ciento"},
        {es, "5 m", "cinco metros"},
        {es, "5m", "cinco metros"},
        {es, "5s", std::nullopt},
        {es, "ca. 5 km", std::nullopt},
        {fr, "1 km", "un kilometre"},
        {fr, "1 t", "une tonne"},
        // A feminine unit takes "une" where the number ends in one; "onze" and a scale stay.
        {fr, "1 h", "une heure"},
        {fr, "-1 s", "moins une seconde"},
        {fr, "21 min", "vingt et une minutes"},
        {fr, "81 s", "quatre-vingt-une secondes"},
        {fr, "1001 t", "mille une tonnes"},
        {fr, "71 min", "soixante et onze minutes"},
        {fr, "21000 t", "vingt et un mille tonnes"},
        {fr, "1 oz", "une once"},
        {fr, "21 km", "vingt et un kilometres"},
        {fr, "2 h", "deux heures"},
        {fr, "3 km/h", "trois kilometres par heure"},
        {fr, "2,5 kg", "deux virgule cinq kilogrammes"},
        {fr, "-0,25 \xC2\xB0" "F", "moins zero virgule deux cinq degres fahrenheit"},
        {fr, "71 MHz", "soixante et onze megahertz"},
        {fr, "5 L", "cinq litres"},
        {fr, "2 ft", "deux pieds"},
        {fr, "2 KB", "deux kilooctets"},
        {es, "2 KB", "dos kilobytes"},
        {es, "1 oz", "un onza"},
        {fr, "km", std::nullopt},
        {fr, "abc5 km", std::nullopt},
    });
}

// An "m" between a count of hours and one of seconds is a duration's minutes; a lone
// "m" or one before other words stays the metre.
TEST(TnMeasures, SpanishMinutesOfADuration) {
    const std::pair<const char*, const char*> cases[] = {
        {"0100 h 060 m 060 s", "cien horas sesenta minutos sesenta segundos"},
        {"tiempo restante: 3 h 15 m 40 s", "tiempo restante: tres horas quince minutos cuarenta segundos"},
        {"el v\xC3\xAD" "deo dura 1 h 20 m", "el v\xC3\xAD" "deo dura una hora veinte minutos"},
        {"dura 1 h 5 m.", "dura una hora cinco minutos."},
        {"quedan 45 m 30 s", "quedan cuarenta y cinco minutos treinta segundos"},
        {"mide 5 m de largo", "mide cinco metros de largo"},
        {"corre 100 m en 10 s", "corre cien metros en diez segundos"},
        {"una pared de 3 m y otra de 4 m", "una pared de tres metros y otra de cuatro metros"},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases, "es");
}

TEST(TnElectronic, German) {
    const auto parse = &de::electronic::parse;
    expectReadings({
        {parse, "https://Ab.c/d-e",
         "h t t p s doppelpunkt schraegstrich schraegstrich a b punkt c schraegstrich d bindestrich e"},
        {parse, "WWW.AB.C", "w w w punkt a b punkt c"},
        {parse, " www.ab.c ", "w w w punkt a b punkt c"},
        {parse, "HTTP://x_y~z:8", "h t t p doppelpunkt schraegstrich schraegstrich x unterstrich y tilde z doppelpunkt acht"},
        {parse, "http://", "h t t p doppelpunkt schraegstrich schraegstrich"},
        {parse, "ab.c@d.e", "a b punkt c at d punkt e"},
        {parse, "a@b", "a at b"},
        {parse, "Max_99@x", "m a x unterstrich neun neun at x"},
        {parse, "a..b@c", "a punkt  punkt b at c"},
        {parse, "ab.c", std::nullopt},
        {parse, "httpx.c1", std::nullopt},
        {parse, "@d.e", std::nullopt},
        {parse, "ab@", std::nullopt},
        {parse, "", std::nullopt},
        // A character without a word makes the whole span decline.
        {parse, "www.m\xC3\xBC.x", std::nullopt},
        {parse, "www.a.b/?c=1", std::nullopt},
        {parse, "a@b@c", std::nullopt},
        {parse, "ab+c@d", std::nullopt},
        {parse, "a b@c", std::nullopt},
    });
    EXPECT_EQ(spell_electronic("Max_99", de::electronic::words()), "m a x unterstrich neun neun");
    EXPECT_EQ(spell_domain("a..b", de::electronic::words()), "a punkt  punkt b");
    EXPECT_EQ(spell_electronic("a.b", de::electronic::words()), std::nullopt);
}

TEST(TnElectronic, SpanishAndFrench) {
    const auto es = &es::electronic::parse;
    const auto fr = &fr::electronic::parse;
    expectReadings({
        {es, "Info@Ab.C1", "i n f o arroba a b punto c uno"},
        {fr, "Info@Ab.C1", "i n f o arobase a b point c un"},
        {es, "Juan.Perez@X", "j u a n punto p e r e z arroba x"},
        {es, "https://www.ab.c1/a_b", "h t t p s dos puntos barra barra w w w punto a b punto c uno barra a guion bajo b"},
        {fr, "https://www.ab.c1/a_b",
         "h t t p s deux-points barre oblique barre oblique w w w point a b point c un barre oblique a tiret bas b"},
        {es, "http://", "h t t p dos puntos barra barra"},
        {fr, "http://", "h t t p deux-points barre oblique barre oblique"},
        {es, "www.", "w w w punto "},
        {es, "www.ab.c1:8080", "w w w punto a b punto c uno dos puntos ocho cero ocho cero"},
        {fr, "Ab-1.x", std::nullopt},
        // From seven bytes on, a beginning "http" makes a web address.
        {es, "httpx.c1", "h t t p x punto c uno"},
        {fr, "HTTP:/x", "h t t p deux-points barre oblique x"},
        {es, "http.c", std::nullopt},
        {es, "https", std::nullopt},
        {es, "www", std::nullopt},
        {es, "ab.c1:8080", std::nullopt},
        {es, "@x", std::nullopt},
        {fr, "a@", std::nullopt},
        {es, "ab+c@d", std::nullopt},
        {fr, "jos\xC3\xA9@d", std::nullopt},
        {es, "a@b@c", std::nullopt},
        {fr, "www.a.b/?c=1", std::nullopt},
    });
    EXPECT_EQ(spell_domain("ab-1.c_d", es::electronic::words()), "a b guion uno punto c guion bajo d");
    EXPECT_EQ(spell_electronic("Ab-1~", fr::electronic::words()), "a b tiret un tilde");
}

TEST(TnMeasuresAddresses, Chains) {
    struct Case {
        const char* code;
        const char* written;
        const char* spoken;
    };
    const Case cases[] = {
        {"de", "5km", "fuenf kilometer"},
        {"de", "1 mi", "eine meile"},
        {"de", "2 mi", "zwei meilen"},
        {"de", "2,5 kg", "zwei komma fuenf kilogramm"},
        {"es", "21 km", "veintiun kilometros"},
        {"es", "31 kg", "treinta y un kilogramos"},
        {"es", "1 h", "un hora"},
        {"fr", "3 km/h", "trois kilometres par heure"},
        {"fr", "2 h", "deux heures"},
        {"de", "https://Ab.c/d-e",
         "h t t p s doppelpunkt schraegstrich schraegstrich a b punkt c schraegstrich d bindestrich e"},
        {"de", "WWW.AB.C", "w w w punkt a b punkt c"},
        {"es", "Info@Ab.C1", "i n f o arroba a b punto c uno"},
        {"fr", "Info@Ab.C1", "i n f o arobase a b point c un"},
        // Not a measure or an address: the span comes back as it is.
        {"de", "5s", "5s"},
        {"es", "km", "km"},
        {"de", "ab.c", "ab.c"},
        {"de", "ca. 5 km", "ca. 5 km"},
        {"de", "abc5 km", "abc5 km"},
        {"de", "www.m\xC3\xBC.x", "www.m\xC3\xBC.x"},
        {"es", "ab+c@d", "ab+c@d"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_normalize_lang, cases);
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("es sind 5 km bis www.ab.de", "de")),
              "es sind fuenf kilometer bis w w w punkt a b punkt d e");
    // The grammars read measures as the taggers do, in a sentence too.
    EXPECT_EQ(take(roro_tn_fst("21 km", "es")), "veintiun kilometros");
    EXPECT_EQ(take(roro_tn_fst("es sind 2,5 km bis dort", "de")), "es sind zwei komma fuenf kilometer bis dort");
    EXPECT_EQ(take(roro_tn_fst("a 100km/h", "fr")), "a cent kilometres par heure");
    for (const Case& c : {Case{"fr", "en 1 h", "en une heure"}, Case{"fr", "en 21 min", "en vingt et une minutes"},
                          Case{"fr", "1001 t", "mille une tonnes"}, Case{"fr", "21000 t", "vingt et un mille tonnes"},
                          Case{"fr", "21 km", "vingt et un kilometres"}, Case{"de", "nach 1 h", "nach eine stunde"},
                          Case{"de", "1 km", "ein kilometer"}})
        EXPECT_EQ(take(roro_tn_fst(c.written, c.code)), c.spoken) << c.written;
}

}  // namespace
}  // namespace verbalith::tn
