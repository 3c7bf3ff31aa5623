#include <gtest/gtest.h>

#include <stop_token>
#include <string>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_unicode_processor.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

std::vector<int64_t> identityTable(int64_t size) {
    std::vector<int64_t> t(static_cast<size_t>(size));
    for (int64_t p = 0; p < size; ++p) t[size_t(p)] = p;
    return t;
}

struct TextCase {
    const char* text;
    const char* lang;
    const char* normalized;
};

class Supertonic3Preprocessing : public ::testing::TestWithParam<TextCase> {};

TEST_P(Supertonic3Preprocessing, Normalizes) {
    const auto& c = GetParam();
    EXPECT_EQ(Supertonic3UnicodeProcessor::preprocess(c.text, c.lang), c.normalized) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Supertonic3Preprocessing,
    ::testing::Values(TextCase{"Hello world", "en", "<en>Hello world.</en>"}, TextCase{"", "en", "<en></en>"},
                      TextCase{"Wait\u2026", "en", "<en>Wait...</en>"}, TextCase{"Ok!", "en", "<en>Ok!</en>"},
                      TextCase{"Tom said \u201Chi\u201D", "en", "<en>Tom said \"hi\"</en>"},
                      TextCase{"a , b ; c", "en", "<en>a, b; c.</en>"},
                      TextCase{"Hi \U0001F600 there", "en", "<en>Hi there.</en>"},
                      TextCase{"Go \U0001F1EB\U0001F1F7 now", "fr", "<fr>Go now.</fr>"},
                      TextCase{"\uFF48\uFF45\uFF4C\uFF4C\uFF4F", "en", "<en>hello.</en>"},
                      TextCase{"me@home", "en", "<en>me at home.</en>"},
                      // "@" by its name in the language, decomposed as the text is.
                      TextCase{"Escriba a ana@correo.es", "es", "<es>Escriba a ana arroba correo.es.</es>"},
                      TextCase{"\u00C9crivez \u00E0 luc@poste.fr", "fr", "<fr>E\u0301crivez a\u0300 luc arobase poste.fr.</fr>"},
                      TextCase{"Pi\u0161te na jan@posta.cz", "cs", "<cs>Pis\u030Cte na jan zavina\u0301c\u030C posta.cz.</cs>"},
                      TextCase{"Schreib an max@post.de", "de", "<de>Schreib an max at post.de.</de>"},
                      TextCase{"e.g., now", "en", "<en>for example, now.</en>"},
                      TextCase{"a__b", "en", "<en>a b.</en>"}, TextCase{"a\u2014b", "en", "<en>a-b.</en>"},
                      // A dash that carries a mark is another character: its bytes are there, it stays.
                      TextCase{"a\u2014\u0301b \u00A9 \u201Cok\u201D", "en", "<en>a\u2014\u0301b \"ok\"</en>"},
                      TextCase{"rock 'n roll", "en", "<en>rock'n roll.</en>"},
                      TextCase{"a\u2011b", "en", "<en>a\u2010b.</en>"},  // decomposed before the replacement could see it
                      TextCase{"say \"\"\"x\"", "en", "<en>say \"x\"</en>"},
                      TextCase{"\u00A0 tabs\tand\nlines \u2028", "de", "<de>tabs and lines.</de>"},
                      // English signs said, not dropped or decomposed into digits.
                      TextCase{"A 40 m\u00B2 flat for $900/month", "en", "<en>A 40 square meters flat for $900 per month.</en>"},
                      TextCase{"Add 2 m\u00B3 and x\u00B2", "en", "<en>Add 2 cubic meters and x squared.</en>"},
                      TextCase{"5 cm\u00B3 at 3%/year", "en", "<en>5 cubic centimeters at 3% per year.</en>"},
                      // A number's unit over a unit of time, the time in full; other slashes stay unsaid.
                      TextCase{"Wind at 25 km/h, rent 500 EUR/month", "en", "<en>Wind at 25 km per hour, rent 500 EUR per month.</en>"},
                      TextCase{"Copy 2 GB/s, 3 m/s or 5 L/min", "en", "<en>Copy 2 GB per second, 3 m per second or 5 L per minute.</en>"},
                      TextCase{"Move 5 files/folders over TCP/IP", "en", "<en>Move 5 files folders over TCP IP.</en>"},
                      // "w/" and "w/o" said, where the slash became a blank; a path's w stays.
                      TextCase{"Tea w/ milk, w/o sugar in a/w/b", "en", "<en>Tea with milk, without sugar in a w b.</en>"},
                      // A root over a term and milliseconds in words.
                      TextCase{"Take sqrt(3)/2 in 15 ms", "en", "<en>Take the square root of 3 over 2 in 15 milliseconds.</en>"},
                      // Spanish and French: the same in their words, and the signs their Kokoro
                      // front end writes out.
                      TextCase{"Piso de 40 m\u00B2 por 900 \u20AC/mes, viento a 25 km/h", "es",
                               "<es>Piso de 40 metros cuadrados por 900 \u20AC por mes, viento a 25 km por hora.</es>"},
                      TextCase{"Mide 1 m\u00B2 y 3 m\u00B3; pulse \u21E7F5", "es",
                               "<es>Mide 1 metro cuadrado y 3 metros cu\u0301bicos; pulse Mayu\u0301sculas F5.</es>"},
                      TextCase{"Fait 1,5 m\u00B2 et 600 km\u00B2, gagne 15 \u20AC/h", "fr",
                               "<fr>Fait 1,5 me\u0300tre carre\u0301 et 600 kilome\u0300tres carre\u0301s, gagne 15 \u20AC par heure.</fr>"},
                      TextCase{"\u00C0 05h 34m, police de 14 pt, et/ou", "fr",
                               "<fr>A\u0300 5 heures 34 minutes, police de 14 points, et ou.</fr>"},
                      TextCase{"Play it in F# or C#", "en", "<en>Play it in F sharp or C sharp.</en>"},
                      // The sharp and the fractions the Spanish and French readers know in
                      // their words, where "#" and "/" became blanks; a date stays.
                      TextCase{"Programa en C# y toca un Fa#", "es", "<es>Programa en C sharp y toca un Fa sostenido.</es>"},
                      TextCase{"Jouez un do# en F#", "fr", "<fr>Jouez un do die\u0300se en F die\u0300se.</fr>"},
                      TextCase{"A\u00F1ade 3/4 de taza y 1/8 de sal el 12/05", "es",
                               "<es>An\u0303ade tres cuartos de taza y un octavo de sal el 12 05.</es>"},
        TextCase{"Cierra el 1/4 y abre el 3/4", "es", "<es>Cierra el 1 4 y abre el 3 4.</es>"},
        TextCase{"Del 2/3 al 15/6 hay plazas", "es", "<es>Del 2 3 al 15 6 hay plazas.</es>"},
        TextCase{"Usa 1/4 de litro el lunes", "es", "<es>Usa un cuarto de litro el lunes.</es>"},
                      TextCase{"Prenez 3/8 de pouce, 2/3 des voix, 1/2/2024, 1/2,5", "fr",
                               "<fr>Prenez trois huitie\u0300mes de pouce, deux tiers des voix, 1 2 2024, 1 2,5.</fr>"},
                      TextCase{"Abra Dr.Geo con la Dra.L\u00F3pez", "es", "<es>Abra Dr. Geo con la Dra. Lo\u0301pez.</es>"},
                      // Runs of white space of every kind fold to one blank.
                      TextCase{"a  b\u1680c\u2029d\u3000 e", "de", "<de>a b c d e.</de>"},
                      // Dates, readings by the words beside them, addresses and equations as
                      // the other English front ends say them, before "/" and "@" are lost.
                      TextCase{"Due 07/09 at 9", "en", "<en>Due July ninth at 9.</en>"},
                      TextCase{"Needs bash (>= 5.2-1), not (<< 4.4)", "en",
                               "<en>Needs bash (at least five point two dash one), not (earlier than four point four)</en>"},
                      TextCase{"Due 1.2.2024 at 9", "en", "<en>Due February first twenty twenty four at 9.</en>"},
                      TextCase{"BP 130/85, call 911", "en", "<en>BP 130 over 85, call nine one one.</en>"},
                      // A pressure's unit in words, glued to the reading or not.
                      TextCase{"BP 118/76mmHg today", "en", "<en>BP 118 over 76 millimeters of mercury today.</en>"},
                      TextCase{"Keep it under 85 mm Hg", "en", "<en>Keep it under 85 millimeters of mercury.</en>"},
                      // A ZIP code after a city and its state in words.
                      TextCase{"Reno, NV 89501", "en", "<en>Reno, NV eight nine five zero one.</en>"},
                      // An emergency number in words; another number of three digits stays.
                      TextCase{"Dial 999 or 112", "en", "<en>Dial nine nine nine or one one two.</en>"},
                      TextCase{"In Sydney ring 000", "en", "<en>In Sydney ring zero zero zero.</en>"},
                      TextCase{"A 911 operator answered", "en", "<en>A nine one one operator answered.</en>"},
                      TextCase{"the emergency number 112", "en", "<en>the emergency number one one two.</en>"},
                      TextCase{"He phoned 911.", "en", "<en>He phoned nine one one.</en>"},
                      TextCase{"Route 911 and 1 1 2.5", "en", "<en>Route 911 and 1 1 2.5.</en>"},
                      TextCase{"Mail jo@lwn.net", "en", "<en>Mail jo at lwn dot net.</en>"},
                      TextCase{"so 2y - 5 = 3", "en", "<en>so two y minus five equals three.</en>"},
                      // An equation's numbers whole: thousands read, a decimal left as written.
                      TextCase{"so 256\u00D7256 = 65,536 colors", "en",
                               "<en>so two hundred fifty six times two hundred fifty six equals sixty five thousand five hundred thirty six colors.</en>"},
                      TextCase{"Coords = 50.0;212.0", "en", "<en>Coords = 50.0;212.0.</en>"},
                      TextCase{"Sum 1,500 + 2 = 1,502", "en", "<en>Sum one thousand five hundred plus two equals one thousand five hundred two.</en>"},
                      TextCase{"km/h, and/or #1", "en", "<en>kilometers per hour, and or 1.</en>"},
                      // A fraction in words, where the slash left "1 2"; a date, a reading over
                      // another and a version's parts are not fractions.
                      TextCase{"Add 1/2 and 3/4, cut 5/8", "en", "<en>Add one half and three quarters, cut five eighths.</en>"},
                      TextCase{"Due 12/31, BP 120/80, v2.0/3.0, a 10/1 loan", "en",
                               "<en>Due December thirty first, BP 120 over 80, v2.0 3.0, a 10 1 loan.</en>"},
                      TextCase{"Vista en km/h o MB/s", "es", "<es>Vista en kilo\u0301metros por hora o megabytes por segundo.</es>"},
                      TextCase{"Le débit en Mo/s", "fr", "<fr>Le de\u0301bit en me\u0301gaoctets par seconde.</fr>"},
                      TextCase{"40 m\u00B2", "de", "<de>40 m2.</de>"},
                      // Japanese: a product's star as the times sign; a pointer's stays.
                      TextCase{"面積は 3*4 か", "ja", "<ja>面積は 3×4 か.</ja>"},
                      TextCase{"合計 = 単価 * 数量", "ja", "<ja>合計 = 単価 × 数量.</ja>"},
                      TextCase{"int32 *p を宣言", "ja", "<ja>int32 *p を宣言.</ja>"},
                      // Square and cubic units in words, which decomposition would make "m2"; an
                      // address's dots said, a decimal's point kept.
                      TextCase{"広さは20㎡、容量は2m\u00B3", "ja", "<ja>広さは20平方メートル、容量は2立方メートル.</ja>"},
                      TextCase{"tanaka@example.jpへ、3.14", "ja", "<ja>tanaka アットマーク example ト\u3099ット jpへ、3.14.</ja>"}));

TEST(Supertonic3UnicodeProcessor, EncodesHelloWorldThroughAnIdentityTable) {
    Supertonic3UnicodeProcessor p(identityTable(0x3000));
    auto e = p.encode({"Hello world"}, {"en"});
    ASSERT_EQ(e.ids.size(), 1u);
    std::vector<int64_t> want = {60, 101, 110, 62, 72, 101, 108, 108, 111, 32, 119, 111, 114, 108, 100, 46, 60, 47, 101, 110, 62};
    want.resize(128, 0);
    EXPECT_EQ(e.ids[0], want);
    ASSERT_EQ(e.mask[0].size(), 1u);
    std::vector<float> mask(128, 0.f);
    std::fill(mask.begin(), mask.begin() + 21, 1.f);
    EXPECT_EQ(e.mask[0][0], mask);

    auto empty = p.encode({""}, {"en"});
    EXPECT_EQ(std::count(empty.ids[0].begin(), empty.ids[0].end(), 0), 119);
    EXPECT_EQ(std::count(empty.mask[0][0].begin(), empty.mask[0][0].end(), 1.f), 9);
}

TEST(Supertonic3UnicodeProcessor, MissingEntriesAndTheCut) {
    Supertonic3UnicodeProcessor small(identityTable(128));
    auto e = small.encode({"\u00E9"}, {"en"});  // e + U+0301
    EXPECT_EQ(e.ids[0][4], 101);
    EXPECT_EQ(e.ids[0][5], -1);
    Supertonic3UnicodeProcessor none({});
    auto all = none.encode({"ab"}, {"en"});
    EXPECT_EQ(all.ids[0][0], -1);
    EXPECT_EQ(all.ids[0][10], -1);
    EXPECT_EQ(all.ids[0][11], -1);  // "<en>ab.</en>" is 12 scalars
    EXPECT_EQ(all.ids[0][12], 0);

    Supertonic3UnicodeProcessor p(identityTable(0x3000));
    auto longText = p.encode({std::string(200, 'a')}, {"en"});
    EXPECT_EQ(std::count(longText.ids[0].begin(), longText.ids[0].end(), 0), 0);
    EXPECT_EQ(std::count(longText.mask[0][0].begin(), longText.mask[0][0].end(), 1.f), 128);
    auto korean = p.encode({"\uD55C\uAD6D\uC5B4"}, {"ko"});
    EXPECT_EQ(std::count(korean.mask[0][0].begin(), korean.mask[0][0].end(), 1.f), 18);  // tags, 8 jamo, full stop
}

TEST(Supertonic3UnicodeProcessor, RefusesUnknownCodesAndUnevenLists) {
    Supertonic3UnicodeProcessor p(identityTable(10));
    for (const char* code : {"zh", "En"}) {
        try {
            p.encode({"hi", "there"}, {"en", code});
            ADD_FAILURE() << code;
        } catch (const Supertonic3Error& e) {
            EXPECT_EQ(e.kind(), Supertonic3Error::Kind::unsupportedLanguage);
        }
    }
    EXPECT_THROW(p.encode({"a", "b"}, {"en"}), std::invalid_argument);
}

// A stop requested before a long text ends its preparation with the cancellation error; an
// unrequested one changes nothing.
TEST(Supertonic3UnicodeProcessor, AStopRequestedBeforeALongTextEndsItsPreparation) {
    const std::pair<const char*, const char*> texts[] = {
        {"ja", "図書館で借りた本を読みながら静かな午後を過ごしていると"},
        {"en", "the meeting ran on and on -- \"without\" a pause "},
        {"ko", "오늘은 날씨가 정말 좋아서 공원에 갔어요 "},
        {"fr", "« la réunion continuait » … "},
    };
    for (const auto& [language, piece] : texts) {
        std::string text;
        for (int k = 0; k < 2000; ++k) text += piece;
        std::stop_source stop;
        stop.request_stop();
        std::string prepared;
        EXPECT_THROW(prepared = Supertonic3UnicodeProcessor::preprocess(text, language, stop.get_token()),
                     tarvenic::hub::CancellationError)
            << language;
        EXPECT_TRUE(prepared.empty()) << language;
        EXPECT_EQ(Supertonic3UnicodeProcessor::preprocess(piece, language, std::stop_source().get_token()),
                  Supertonic3UnicodeProcessor::preprocess(piece, language))
            << language;
    }
}

TEST(Supertonic3UnicodeProcessor, MaskRows) {
    auto m = Supertonic3UnicodeProcessor::mask({0, 3, 9}, 4);
    EXPECT_EQ(m[0][0], (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(m[1][0], (std::vector<float>{1, 1, 1, 0}));
    EXPECT_EQ(m[2][0], (std::vector<float>{1, 1, 1, 1}));
}

}  // namespace
}  // namespace kestrune::tts
