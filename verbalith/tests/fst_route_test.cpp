// The grammar route through the C interface, against the English TN taggers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <tuple>

#include "verbalith/capi/roro.h"
#include "verbalith/fst/languages.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tn/de/decimal.hpp"
#include "verbalith/tn/de/measure.hpp"
#include "verbalith/tn/de/whitelist.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "verbalith/tn/es/decimal.hpp"
#include "verbalith/tn/es/measure.hpp"
#include "verbalith/tn/es/whitelist.hpp"
#include "verbalith/tn/fr/decimal.hpp"
#include "verbalith/tn/fr/measure.hpp"
#include "verbalith/tn/fr/whitelist.hpp"

namespace verbalith::fst {
namespace {

using verbalith::tests::take;

TEST(GrammarRoute, TakesExactlyTheSevenTwoByteCodes) {
    for (const char* code : {"EN", "en ", "pt", "e", "", "eng"}) {
        EXPECT_EQ(roro_tn_fst("12", code), nullptr) << code;
    }
    EXPECT_EQ(roro_tn_fst(nullptr, "en"), nullptr);
    EXPECT_EQ(roro_tn_fst("12", nullptr), nullptr);
    EXPECT_EQ(roro_tn_fst("1\xFF", "en"), nullptr);
    EXPECT_EQ(take(roro_tn_fst("Hallo   Welt", "de")), "Hallo Welt");
    EXPECT_EQ(take(roro_tn_fst("あ い", "ja")), "あい");  // Japanese joins its words without a blank
    EXPECT_EQ(take(roro_tn_fst("a b", "ja")), "a b");    // but not Latin ones
}

TEST(GrammarRoute, SpeaksCardinalsAndWhitelistEntriesAsTheTaggersDo) {
    const std::pair<const char*, const char*> cases[] = {
        {"1,234", "one thousand two hundred and thirty four"},
        {"12345", "one two three four five"},
        {"Dr.", "doctor"},
        {"U.S.A.", "USA"},
        {"-05", "minus five"},
        {"0", "zero"},
        {"007", "zero zero seven"},
        {"tv", "TV"},
        {"401(k)", "four oh one k"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
}

TEST(GrammarRoute, KeepsTheInputsSpacingNextToPunctuation) {
    EXPECT_EQ(take(roro_tn_fst("Dr. Smith paid 1,234 dollars.", "en")),
              "doctor Smith paid one thousand two hundred and thirty four dollars.");
    EXPECT_EQ(take(roro_tn_fst("(42) items, don't", "en")), "(forty two) items, don't");
    EXPECT_EQ(take(roro_tn_fst("  ", "en")), "  ");
}

TEST(GrammarRoute, LeavesNoAsciiDigit) {
    // "\x01" "2": a control character is read like a letter, never left in the way.
    for (const char* text : {"B52s", "1,234,567,890,123,456,789,012", "v2.0.1", "a1b2c3", "-", "99999999999999999999",
                             "\x01" "2", "x\x01" "5 \x7F" "9"}) {
        const std::string spoken = take(roro_tn_fst(text, "en"));
        EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << text << " -> " << spoken;
    }
}

// Integers below 10^18, with and without commas, and the whitelist, compared with the
// tagger route span by span.
TEST(GrammarRoute, MatchesTheTaggerRouteOverGeneratedSpans) {
    std::vector<std::string> spans = {"0", "7", "10", "99", "100", "101", "110", "999", "1000", "1001", "2024",
                                      "9999", "00", "0123", "0,123", "1,2,3", "-0", "-1,000", "999,999,999,999,999,999"};
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 400; ++i) {
        const int digits = 1 + static_cast<int>(next() % 18);
        std::uint64_t value = next() % 1'000'000'000'000'000'000ULL;
        for (int d = digits; d < 18; ++d) value /= 10;
        std::string plain = std::to_string(value);
        std::string grouped;
        for (std::size_t k = 0; k < plain.size(); ++k) {
            if (k > 0 && (plain.size() - k) % 3 == 0) grouped += ',';
            grouped += plain[k];
        }
        spans.push_back(plain);
        spans.push_back(grouped);
        spans.push_back("-" + grouped);
    }
    for (const auto& entry : tn::en::whitelist::entries()) spans.push_back(entry.first);
    for (const char* initials : {"U.S.", "U.S.A", "A.B.C.D.", ".X.Y"}) spans.push_back(initials);
    for (const std::string& span : spans) {
        EXPECT_EQ(take(roro_tn_fst(span.c_str(), "en")), take(roro_tn_normalize(span.c_str()))) << span;
    }
}

// Money, measures, decimals, ordinals, dates and times through the English grammar,
// against the English TN chain span by span.
TEST(GrammarRoute, SpeaksEnglishClassesAsTheTaggersDo) {
    const std::pair<const char*, const char*> cases[] = {
        {"$1.10", "one dollar ten cents"},
        {"25\xC2\xB0" "C", "twenty five degrees Celsius"},
        // The full stop that ends a text of two words is the sentence's too.
        {"10:30 p.m.", "ten thirty PM."},
        {"1066 a.d.", "ten sixty six AD."},
        {"January 5, 2020", "january fifth, twenty twenty"},
        {"1980s", "nineteen eighties"},
        {"It is 9am and 25\xC2\xB0" "C.", "It is nine AM and twenty five degrees Celsius."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
    const char* spans[] = {
        "$1.10", "$0.01", "$.5", "US$5", "$1", "$0", "$5.00", "$1,005", "\xC2\xA3" "1.01", "\xC2\xA5" "500",
        "$5k/mo", "$1,500k", "$2.5M", "$150 million", "$12/hr", "5 km", "1 km", "1.5 km", "-2.5 km", "25\xC2\xB0" "C",
        "105 m", "60 km/min", "1,000 km", "1 lb", "50%", "0.5", "-0.5", "105.5", "3.050", ".5", "1.5 K", "5 million",
        "-5 million", "1.5billion", "11th", "112th", "21st", "22th", "101th", "0th", "January 5, 2020",
        "January 5 2020", "5 January 2020", "5-Jan-2020", "Jan 5th", "Sept. 5", "1980s", "1980 s", "'80s", "2010s",
        "10:30", "10:05", "10:00", "10:30 PM", "10:30pm", "10:00 am", "10:00 est", "9am", "7.15 pm", "23:59",
        "12:30:00 pm est", "10:30:15", "1:00 a.m. e.s.t", "2024", "1905", "25/12/2020", "12/25/20", "12/25/05",
        "01/02/20", "Jan/05/2020", "2020-01-05", "2020-1-5", "20-01-05", "3 Q 21", "1Q2021", "1Q00", "1066 a.d",
        "44 BC", "0 BC", "$1.120", "$1.001", "$.125", "$1.005", "5 million km", "5 MILLION km", "3x4 m2",
        "3X4 m\xC2\xB2", "10x20 ft2", "2.5-inch", "1.5x", "1.5X", "1,5 km", "-1 km", "5 m\xC2\xB3", "1,000,000th", "1000th", "2,021st",
        "100th", "1001st", "0st", "021th", "0101th", "1,101th", "123456789012345678th", "11,112th"};
    for (const char* span : spans) EXPECT_EQ(take(roro_tn_fst(span, "en")), take(roro_tn_normalize(span))) << span;
}

// Fractions and mixed numbers through the English grammar, against the fraction tagger.
// Both written-to-spoken routes end a sentence where the same rule says it ends: closing
// brackets and quotation marks after its full stop leave the full stop the sentence's.
TEST(GrammarRoute, EndsASentenceBeforeClosingMarksAsTheSentenceRouteDoes) {
    struct Row {
        const char* lang;
        const char* written;
        const char* spoken;
    };
    const Row rows[] = {
        {"de", "Er sagte: \"Es war 1999.\"", "Er sagte: \"Es war eintausend neunhundertneunundneunzig.\""},
        {"de", "(Es war 1999.)", "(Es war eintausend neunhundertneunundneunzig.)"},
        {"en", "He wrote \"Oak Ave.\"", "He wrote \"Oak avenue.\""},
        {"en", "(She lives on Oak Ave.)", "(She lives on Oak avenue.)"},
        {"en", "She lives on Oak Ave.", "She lives on Oak avenue."},
        {"es", "Dijo \"fue en 1999.\"", "Dijo \"fue en mil novecientos noventa y nueve.\""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(take(roro_tn_fst(row.written, row.lang)), row.spoken) << row.written;
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(row.written, row.lang)), row.spoken) << row.written;
    }
}

TEST(GrammarRoute, SpeaksFractionsAsTheFractionTaggerDoes) {
    EXPECT_EQ(take(roro_tn_fst("1 1/2", "en")), "one and a half");
    EXPECT_EQ(take(roro_tn_fst("3/8", "en")), "three eighths");
    EXPECT_EQ(take(roro_tn_fst("Add 2 3/4 cups.", "en")), "Add two and three quarters cups.");
    std::vector<std::string> spans = {"1/4th", "1/2ND", "3/3rd", "1 / 2", "1 /2", "1/ 2", "2 5/1", "-1/2", "+3/4", "0/4",
                                      "-0/2", "1/0", "01/02", "1/100", "7/1000000", "12 1/2", "-3 1/2", "1 2 /3",
                                      "999999999999999999/999999999999999999", "1 1/1"};
    for (const char* numerator : {"1", "2", "3", "11", "21", "100", "1001"}) {
        for (const char* denominator : {"1", "2", "3", "4", "5", "8", "10", "12", "20", "21", "22", "23", "100", "101", "1000", "1000000"}) {
            spans.push_back(std::string(numerator) + "/" + denominator);
            spans.push_back(std::string("3 ") + numerator + "/" + denominator);
        }
    }
    for (const std::string& span : spans) {
        EXPECT_EQ(take(roro_tn_fst(span.c_str(), "en")), take(roro_tn_normalize(span.c_str()))) << span;
    }
}

TEST(GrammarRoute, SpeaksGermanSpanishAndFrenchAsTheirTaggersDo) {
    struct Case {
        const char* written;
        const char* code;
        const char* spoken;
    };
    const Case cases[] = {
        {"2021", "de", "zweitausendeinundzwanzig"},
        {"71", "fr", "soixante et onze"},
        {"21000", "es", "veintiuno mil"},
        {"3,14", "es", "tres coma uno cuatro"},
        {"GmbH", "de", "gesellschaft mit beschraenkter haftung"},
        {"Dr. Meier hat 100.000 Euro.", "de", "doktor Meier hat einhunderttausend Euro."},
        // Digits grouped by threes are a number; others with a separator a telephone number.
        {"Dr. Meier hat 1.000.000 Euro.", "de", "doktor Meier hat eine million Euro."},
        {"Ruf 030 1234567 an.", "de", "Ruf null drei null, eins zwei drei vier fuenf sechs sieben an."},
        {"appelez le 01 23 45 67 89", "fr", "appelez le zero un, deux trois, quatre cinq, six sept, huit neuf"},
        {"1 000", "de", "eintausend"},
        {"-5", "es", "menos cinco"},
        {"1,5 millones de personas", "es", "uno coma cinco millones de personas"},
        {"-1,05", "fr", "moins un virgule zero cinq"},
        {"2,3 milliards", "fr", "deux virgule trois milliards"},
        {"M. Dupont, 80 ans", "fr", "monsieur Dupont, quatre-vingts ans"},
        // German writes its decimals with a comma: a point is said as written.
        {"1.5", "de", "eins punkt fuenf"},
        {"Es war 1999.", "de", "Es war eintausend neunhundertneunundneunzig."},
        {"Wir treffen uns um 2.30 Uhr.", "de", "Wir treffen uns um zwei uhr dreissig."},
        // Longer than any number: digit by digit, not left in digits.
        {"12345678901234567890", "de", "eins zwei drei vier fuenf sechs sieben acht neun null eins zwei drei vier fuenf sechs sieben acht neun null"},
    };
    for (const auto& [written, code, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_fst(written, code)), spoken) << code << " " << written;
    }
}

// A catalogue's printf conversions stay as written on the grammar route, as the
// sentence route keeps them, also inside quotes, glued to each other or to a word,
// and behind the "0x" of a hexadecimal one; the numbers around them are still read.
TEST(GrammarRoute, KeepsPrintfConversionsInsideWordsAsWritten) {
    struct Case {
        const char* code;
        const char* written;
        const char* spoken;
    };
    const Case cases[] = {
        {"de", "Datei »%.250s« ist defekt", "Datei »%.250s« ist defekt"},
        {"de", "Argument „%3$s“ für %1$s%2$s ist zu groß", "Argument „%3$s“ für %1$s%2$s ist zu groß"},
        {"de", "neues %2$s-Skript des Paketes %1$s", "neues %2$s-Skript des Paketes %1$s"},
        {"de", "Signatur 0x%08x stimmt nicht", "Signatur 0x%08x stimmt nicht"},
        {"de", "Fehler (0x%lx) bei 3 Dateien", "Fehler (0x%lx) bei drei Dateien"},
        {"es", "opciones: 0x%02x, nombre: %.*s", "opciones: 0x%02x, nombre: %.*s"},
        {"es", "Etiqueta «%2$s» redefinida", "Etiqueta «%2$s» redefinida"},
        {"es", "Sección[%2d] '%s': formato", "Sección[%2d] '%s': formato"},
        {"de", "Basisadresse:0x%x", "Basisadresse:0x%x"},
        {"fr", "le fichier %2$pB pour %1$s", "le fichier %2$pB pour %1$s"},
        {"fr", "base: 0x%08x, taille: 0x%04x", "base: 0x%08x, taille: 0x%04x"},
        {"fr", "%*s/%s Ko, %d/%d tablespace", "%*s/%s Ko, %d/%d tablespace"},
        {"hi", "%2$s का %1$s संस्करण", "%2$s का %1$s संस्करण"},
        {"hi", "फ़ाइल '%3$s' नहीं", "फ़ाइल '%3$s' नहीं"},
        {"ja", "コマンド '%2$s' を提供するパッケージ '%1$s'", "コマンド '%2$s' を提供するパッケージ '%1$s'"},
        {"ja", "チャネル %2d: ノートオフ", "チャネル %2d: ノートオフ"},
        {"ja", "最大ピーク: 0x%08x", "最大ピーク: 0x%08x"},
        {"zh", "找不到 %2$s 软件包的 %1$s 版本", "找不到 %2$s 软件包的 %1$s 版本"},
        {"zh", "即使指定了 “%10s”，它依旧超出了 10 个", "即使指定了 “%10s”，它依旧超出了 十 个"},
        {"zh", "地址 0x%08lx 无效", "地址 0x%08lx 无效"},
        // The wide string and character of Mozilla's catalogues ("%1$S", "%S", "%C").
        {"de", "„%1$S“ und „%2$S“ stimmen nicht überein.", "„%1$S“ und „%2$S“ stimmen nicht überein."},
        {"es", "%1$S de %2$S descargados", "%1$S de %2$S descargados"},
        {"fr", "La valeur (%2$S) est invalide.", "La valeur (%2$S) est invalide."},
        {"hi", "%1$S में से %2$S डाउनलोड हुए", "%1$S में से %2$S डाउनलोड हुए"},
        {"de", "Zeichen %3$C nicht erlaubt", "Zeichen %3$C nicht erlaubt"},
        // A fixed-width integer's conversion named by its macro, with a width.
        {"en", "%5<PRIi64> buffers played", "%5<PRIi64> buffers played"},
        {"es", "buffers reproducidos : %5<PRIi64>", "buffers reproducidos : %5<PRIi64>"},
        {"es", "%-4u %12<PRIu32> de %<PRIu8>", "%-4u %12<PRIu32> de %<PRIu8>"},
        {"fr", "%15<PRIuMAX> allocation de mémoire", "%15<PRIuMAX> allocation de mémoire"},
        {"de", "%5<PRIi64> Puffer", "%5<PRIi64> Puffer"},
        {"hi", "%5<PRIi64> बाइट", "%5<PRIi64> बाइट"},
        // A percent sign after a number is no conversion.
        {"de", "Es sind 3,5% mehr.", "Es sind drei komma fuenf prozent mehr."},
        {"zh", "增长了5%", "增长了百分之五"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_fst, cases);
}

// Integers below 10^18 written with each language's separators, negatives, decimals
// with scale words and the whitelists, compared with the tagger route span by span.
// One test per language, so they run side by side.
struct RouteLanguage {
    const char* code;
    std::vector<std::string> separators;
};

class GrammarRouteLanguage : public ::testing::TestWithParam<RouteLanguage> {};

TEST_P(GrammarRouteLanguage, MatchesTheLanguageTaggersOverGeneratedSpans) {
    const char* const code = GetParam().code;
    const std::vector<std::string>& separators = GetParam().separators;
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const auto grouped = [](const std::string& plain, const std::string& separator) {
        std::string out;
        for (std::size_t k = 0; k < plain.size(); ++k) {
            if (k > 0 && (plain.size() - k) % 3 == 0) out += separator;
            out += plain[k];
        }
        return out;
    };
    std::vector<std::string> numbers = {"0", "1", "7", "12", "21", "71", "80", "81", "99", "100", "101", "180", "200",
                                        "201", "999", "1000", "1001", "1080", "1100", "1200", "2005", "2021", "21000",
                                        "80000", "101000", "1000000", "1000001", "2500000", "1000000000",
                                        "1500000000", "1000000000000", "2000005000000", "1000000000000000",
                                        "1001000000000000", "999999999999999999", "007", "000"};
    for (int i = 0; i < 120; ++i) {
        const int digits = 1 + static_cast<int>(next() % 18);
        std::uint64_t value = next() % 1'000'000'000'000'000'000ULL;
        for (int d = digits; d < 18; ++d) value /= 10;
        numbers.push_back(std::to_string(value));
    }
    std::vector<std::string> spans;
    for (const std::string& number : numbers) {
        spans.push_back(number);
        spans.push_back("-" + number);
        for (const std::string& separator : separators) spans.push_back(grouped(number, separator));
    }
    // The comma is the point, and a full stop that groups no digits ("3.14"); "1.000"
    // is a whole number.
    const std::vector<const char*> decimals = {"3,14", "3.14", "-0,5", ",5", "0,05", "12.5", "1.000,5", "1,234", "-1,05",
                                "007,10", "999999999999999999,9", "1.234.567,89", "1 234,5", "0.500"};
    const std::string_view language(code);
    const auto& scaleWords = language == "de"   ? tn::de::decimal::scale_words()
                             : language == "es" ? tn::es::decimal::scale_words()
                                                : tn::fr::decimal::scale_words();
    for (const char* decimal : decimals) {
        spans.push_back(decimal);
        for (const std::string_view word : scaleWords) {
            spans.push_back(decimal + std::string(word));
            spans.push_back(decimal + ("  " + std::string(word)));
        }
    }
    // Clock times, in the written forms of every language and of this one.
    std::vector<const char*> times = {"14:30", "7:5", "09:00", "0:00", "12:00", "0:30", "23:59", "007:05", "14 : 30", "10:00"};
    const std::vector<const char*> withUhr = {"14 Uhr", "14 Uhr 30", "14 uhr30", "12 Uhr", "0 UHR 5", "14  uhr  07"};
    const std::vector<const char*> withH = {"14h30", "14H30", "14h 30", "14h", "12h05", "0h15", "1h", "0h"};
    if (std::string_view(code) == "de") times.insert(times.end(), withUhr.begin(), withUhr.end());
    if (std::string_view(code) == "fr") times.insert(times.end(), withH.begin(), withH.end());
    for (const char* time : times) spans.emplace_back(time);
    // Dates: decades, numeric dates and the language's day-first form.
    std::vector<const char*> dates = {"1990s", "2000s", "5/3/2020", "05/03/2020", "1/1/0", "31-12-1999",
                                      "January 5th, 2020", "january 5", "January 5,", "may 1st", "March 15 2024.",
                                      "DECEMBER 31ST , 20", "june,,  07th", "July 4th, 1776!", "august 2nd,"};
    const std::vector<const char*> german = {"5. Mai", "1. Januar 2000", "05. MAERZ 2020.", "31.02.2020", "1.1.0",
                                             "5.3.21", "21. Juni"};
    const std::vector<const char*> spanish = {"5 de mayo", "5 de mayo de 2020", "1 De Enero De 1999!", "31 de diciembre"};
    const std::vector<const char*> french = {"1er mai", "2eme mai", "2e mai 2020", "15 aout", "1/5/2020", "3ER Mars 1999."};
    const auto& own = language == "de" ? german : language == "es" ? spanish : french;
    dates.insert(dates.end(), own.begin(), own.end());
    for (const char* date : dates) spans.emplace_back(date);
    if (std::string_view(code) == "es") {
        for (const char* ordinal : {"1o", "1er", "1.er", "2as", "20.a", "12as", "3.os", "007a", "21o", "21.a", "100o",
                                    "1000000os"}) {
            spans.emplace_back(ordinal);
        }
    }
    // Ordinals of German and French.
    if (language == "de") {
        for (const char* ordinal : {"1.", "7.", "8.", "9.", "12.", "19.", "20.", "21.", "100.", "101.", "103.", "007.",
                                    "123456.", "999999."}) {
            spans.emplace_back(ordinal);
        }
    }
    if (language == "fr") {
        for (const char* ordinal : {"1er", "1re", "1ere", "1nd", "1nde", "1eme", "2e", "2eme", "2ieme", "2nd", "2nde",
                                    "2re", "3e", "3nd", "4e", "5e", "9e", "11e", "19e", "21e", "25e", "30e", "80e",
                                    "100e", "200e", "1000e", "007e", "71ieme", "999999999999999999e"}) {
            spans.emplace_back(ordinal);
        }
    }
    // Money: every currency before the amount, the euro after it, and scale words.
    for (const char* amount : {"0", "1", "2", "21", "31", "101", "1000", "2021", "1 000", "1.000.000", "1,000,000",
                               "2,02", "0,02", "0,01", "1,5", "1,50", "0,99", "2.50", "0.01", ",5", "1.000",
                               "1.000,50", "007", "21,01", "999999999999999999", "1 000 000,5", "1,000.50"}) {
        const std::string text(amount);
        for (const char* symbol : {"$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"}) {
            spans.push_back(symbol + text);
            spans.push_back(std::string(symbol) + " " + text);
        }
        for (const char* euro : {" \xE2\x82\xAC", "\xE2\x82\xAC", " EUR", "EUR"}) spans.push_back(text + euro);
    }
    for (const char* number : {"1", "2", "21", "2,5", "0,05", "1.000.000", "1 000", "3", "1.000,5", "1.5"}) {
        for (const std::string_view word : scaleWords) {
            spans.push_back("\xE2\x82\xAC" + std::string(number) + " " + std::string(word));
            spans.push_back("$ " + std::string(number) + std::string(word));
            spans.push_back("\xC2\xA3" + std::string(number) + "  " + std::string(word));
        }
    }
    // Telephone numbers ("3.4-5" would be a package's version, which no number holds).
    for (const char* phone : {"+49 (30) 123-4567", "+ 49 30 1234567", "01 23 45 67 89", "123-4567",
                              "(+49) 30 1234567", "49 30 12+34567", "1.234.567", "++1 (2) 3-4.5 6 7",
                              "12 34 56 78", "(((1234567)))", "+1 (234) 56-7", "030 123 4567", "1 234 567", "3.141592"}) {
        spans.emplace_back(phone);
    }
    // Measures: whole amounts, decimals and spaced digits before every unit, and glued
    // to every unit that may follow a digit directly.
    for (const char* amount : {"1", "-1", "01", "0", "21", "-31", "101", "2021", "1000001", "21000000", "2,5", "2.5",
                               ",5", "-0,25", "1.000", "1.234,5", "1,0", "1 234", "- 3", "999999999999999999"}) {
        for (const auto& [key, unit] : std::string_view(code) == "de" ? tn::de::measure::UNITS()
                                       : std::string_view(code) == "es" ? tn::es::measure::UNITS()
                                                                        : tn::fr::measure::UNITS()) {
            spans.push_back(std::string(amount) + " " + std::string(key));
            const bool oneLetter = key.size() == 1 && key != "%";
            if (!oneLetter) spans.push_back(std::string(amount) + std::string(key));
        }
    }
    for (const char* measure : {"5  km", "1,5 , km", "- km", "km", "5 m/s", "10 kHz", "3 min", "10 ml"}) {
        spans.emplace_back(measure);
    }
    const tn::WhitelistTable* tables[] = {&tn::de::whitelist::WHITELIST(), &tn::es::whitelist::WHITELIST(),
                                          &tn::fr::whitelist::WHITELIST()};
    for (const tn::WhitelistTable* table : tables) {
        for (const auto& entry : *table) spans.emplace_back(entry.first);
    }
    // Both routes read sentences: a mark after a reading stays a mark ("$1,").
    for (const std::string& span : spans) {
        EXPECT_EQ(take(roro_tn_fst(span.c_str(), code)), take(roro_tn_normalize_sentence_lang(span.c_str(), code)))
            << code << " " << span;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, GrammarRouteLanguage,
                         ::testing::Values(RouteLanguage{"de", {".", " ", "\xC2\xA0"}}, RouteLanguage{"es", {",", " "}},
                                           RouteLanguage{"fr", {",", " ", "\xC2\xA0"}}),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(GrammarRoute, LoadsEachGrammarOnceUnderConcurrentFirstUse) {
    std::string first, second;
    std::thread a([&] { first = en::normalize("1,234"); });
    std::thread b([&] { second = en::normalize("1,234"); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    (void)en::normalize("again");
    for (const EmbeddedGrammar* grammar : {&en::CLASSIFY, &en::VERBALIZE, &en::POST}) {
        EXPECT_EQ(grammar->loadCount(), 1u) << grammar->memberName();
        EXPECT_TRUE(grammar->initialize());
        EXPECT_EQ(grammar->loadCount(), 1u) << grammar->memberName();
    }
}

// The grammars have no reading of a whole address: the tagger reads it, as on the
// sentence route, and the words around it stay the grammars'.
TEST(GrammarRoute, ReadsAddressesAsTheSentenceRouteDoesAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "Write to joe.smith@example.com for help."},
        {"en", "Send it to (bugs@lists.debian.org), please."},
        {"en", "Use https://example.org/doc for 2 docs."},
        // A message id stays as written.
        {"en", "-- Larry Wall in <9695@jpl-devvax.JPL.NASA.GOV>"},
        {"en", "Message-ID: <20020315.1142@mail.example.org>."},
        {"de", "Fehler an bugs@kde.org melden."},
        {"de", "Die Seite www.gnu.org hilft."},
        {"es", "Contacto: info@empresa.es"},
        {"fr", "Contact : info@societe.fr"},
    };
    for (const auto& [code, written] : cases) {
        const std::string spoken = take(roro_tn_fst(written, code));
        EXPECT_EQ(spoken, take(roro_tn_normalize_sentence_lang(written, code))) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), code)), written) << spoken;
    }
    EXPECT_EQ(take(roro_tn_fst("Mail anna@mail.org: 3 days.", "en")), "Mail anna at mail dot org: three days.");
    EXPECT_EQ(take(roro_tn_fst("Cherry CyBo@rd USB-Hub", "de")), "Cherry CyBo@rd USB-Hub");
}

// Names joined by "::" (package tags, scopes) or listed with commas and no spaces
// are no prose: both routes keep them, so the digits inside the names are not read
// into words.
TEST(GrammarRoute, KeepsNamesJoinedByScopeOrListedByCommasAsWritten) {
    const char* const kept[] = {
        "Tag: uitoolkit::gtk3, scope::utility",
        "interface::web, protocol::ipv6, x11::font",
        "see qt6::widgets for details",
        "type vec3::normalize() in the shell",
        "Architectures: [amd64,i386]",
        "supports [mips64el,ppc64el,s390x]",
        "set flags=sse2,avx2 here",
    };
    for (const char* written : kept) {
        EXPECT_EQ(take(roro_tn_fst(written, "en")), written);
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, "en")), written);
    }
    // Words beside them are read as before; "::1" names nothing before its "::".
    EXPECT_EQ(take(roro_tn_fst("call gl3::init 2 times", "en")), "call gl3::init two times");
    EXPECT_EQ(take(roro_tn_fst("the loopback is ::1", "en")), "the loopback is ::one");
    // Thousands and a list cut by braces are read.
    EXPECT_EQ(take(roro_tn_fst("1,000,000 of them", "en")), "one million of them");
    EXPECT_EQ(take(roro_tn_fst("the at-spi2-{core,common}.install files", "en")),
              "the at-spi two-{core,common}.install files");
}

// A name joined by underscores with digits in it is read mark by mark, as on the
// sentence route (whose reading comes back), not with its digits read into words
// glued to the underscores.
TEST(GrammarRoute, ReadsNamesJoinedByUnderscoresAsTheSentenceRouteDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"call vp9_decode_frame() on each frame", "call vp nine underscore decode underscore frame() on each frame"},
        {"the knob net_ipv6_forward is off", "the knob net underscore ipv six underscore forward is off"},
        {"the flag use_sse4_path stays", "the flag use underscore sse four underscore path stays"},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    // Without digits the grammars keep the name as written.
    EXPECT_EQ(take(roro_tn_fst("keep MAX_PATH_LEN as is", "en")), "keep MAX_PATH_LEN as is");
}

// Without digits such a name is one name on both routes, kept as written, and so is a
// name with its trademark's sign.
TEST(GrammarRoute, KeepsNamesJoinedByUnderscoresOrMarkedAsTrademarksLikeTheSentenceRoute) {
    const char* const cases[] = {
        "Fix the function \"first_non_empty\" here",
        "Open the Using_the_Clipboard page",
        "The option show_hidden_files is off",
        "Set GDK_BACKEND before the start",
        "The field last_modified_date holds the time",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
    // Nor is a trademark's sign said.
    const char* const trademarks[] = {"Export to Excel\u2122 files", "Word\u00AE and PowerPoint\u00AE files", "The Kindle\u2122 reader"};
    verbalith::tests::expectKeptOnEveryRoute(trademarks);
    // With a mark at an end, or doubled, the underscores are said.
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("press same_ now", "en")), "press same underscore now");
}

// A name numbered with "#" ("Bug#25228") is read as the sentence route reads the code.
TEST(GrammarRoute, ReadsNamesNumberedByHashAsTheSentenceRouteDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"closes Debian Bug#123987 for now", "closes Debian Bug hash one two three nine eight seven for now"},
        {"fixed in tracker#77 and ticket#9012", "fixed in tracker hash seventy seven and ticket hash nine zero one two"},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    // No digit after the "#", or no name before it.
    EXPECT_EQ(take(roro_tn_fst("the C# and F# compilers", "en")), "the C# and F# compilers");
    EXPECT_EQ(take(roro_tn_fst("reply to #5 please", "en")), "reply to number five please");
}

// A package's version with its revision comes back from the grammars' reading.
TEST(GrammarRoute, ReadsVersionsWithARevisionAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"gnome-shell (3.34.0-2) unstable; urgency=medium", "gnome-shell (three point three four point zero-two) unstable; urgency=medium"},
        {"gcc (12.2.0-11) unstable", "gcc (twelve point two point zero-eleven) unstable"},
        {"libfoo (2.0-1) unstable", "libfoo (two point zero-one) unstable"},
    };
    verbalith::tests::expectSaidByRouteAndBack(roro_tn_fst, cases);
    // A decimal and a version without a revision read as before.
    EXPECT_EQ(take(roro_normalize_sentence_lang("five point five and one point two point three", "en")), "5.5 and 1.2.3");
}

// A version with an epoch, a "+" or a "~" part has no reading that comes back: both
// routes keep it as written, and the words around it are read.
TEST(GrammarRoute, KeepsVersionsWithAnEpochOrMarkedPartsAsWritten) {
    const char* const kept[] = {
        "foo (1:2.3.4-1) unstable; urgency=low",
        "baz (3.2.1+dfsg-2) unstable; urgency=medium",
        "qux (0.8.4~rc2-1) unstable; urgency=low",
        "corge (1.4.7-1+deb11u2) bullseye; urgency=high",
    };
    for (const char* written : kept) EXPECT_EQ(take(roro_tn_fst(written, "en")), written);
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("baz (3.2.1+dfsg-2) unstable", "en")), "baz (3.2.1+dfsg-2) unstable");
    EXPECT_EQ(take(roro_tn_fst("bar (2:0.9.12-3) in 3 days", "en")), "bar (2:0.9.12-3) in three days");
    // No epoch or marked part, or no revision: read.
    EXPECT_EQ(take(roro_tn_fst("grault (4.0.2-1) unstable", "en")), "grault (four point zero point two-one) unstable");
    EXPECT_NE(take(roro_tn_fst("at 12:30.5 exactly", "en")), "at 12:30.5 exactly");
}

// A year-month-day date after a number is a day of its own on the grammar route, as on
// the sentence route (a listing's "4096 2008-05-11"), not one telephone number with it;
// a telephone number of four-digit groups still is one.
TEST(GrammarRoute, ReadsAYearMonthDayDateAfterANumberAsADate) {
    const std::pair<const char*, const char*> dates[] = {
        {"-rw-r--r-- 1 root root 220 2019-03-07 hosts", "-rw-r--r-- one root root two hundred and twenty march seventh twenty nineteen hosts"},
        {"Build 512 2021-08-09 passed.", "Build five hundred and twelve august ninth twenty twenty one passed."},
        {"It holds 12345 2020-01-05 entries.", "It holds one two three four five january fifth twenty twenty entries."},
        {"Release 42 2023-11-30 is out.", "Release forty two november thirtieth twenty twenty three is out."},
        {"total 8 2022-12-17 backup", "total eight december seventeenth twenty twenty two backup"},
        {"The 1024 2010-06-15 image boots.", "The ten twenty four june fifteenth twenty ten image boots."},
        {"Run 77 2018-02-28 failed.", "Run seventy seven february twenty eighth twenty eighteen failed."},
        {"Size 65536 2024-07-04 here.", "Size six five five three six july fourth twenty twenty four here."},
        {"Tag 3 2015-03-31 moved.", "Tag three march thirty first twenty fifteen moved."},
    };
    for (const auto& [written, spoken] : dates) {
        EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, "en")), spoken) << written;
    }
    const std::pair<const char*, const char*> telephones[] = {
        {"Call 0123 456 7890 now.", "Call zero one two three, four five six, seven eight nine zero now."},
        {"Call 2008-555-1234 now", "Call two zero zero eight, five five five, one two three four now"},
        {"Call +44 20 7946 0958.", "Call plus four four, two zero, seven nine four six, zero nine five eight."},
    };
    for (const auto& [written, spoken] : telephones) EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
}

// A release's version and its date in brackets are a number and a day on the
// grammar route as on the sentence route, not one telephone number; a bracketed area
// code still opens one.
TEST(GrammarRoute, ReadsAVersionAndItsBracketedDayApart) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "Revision Applications 21.08 (2021-08-12)"}, {"en", "Update 22.04 (2022-04-21)"},
        {"en", "Release 19.12 (2019-12-12) is out."},       {"en", "Build 23.11 (2023-11-05) landed."},
        {"en", "Stable 18.04 (2018-04-26)"},                {"en", "Calendar 12.30 (2012-12-30)"},
        {"en", "Kernel 6.10 (2024-07-14) boots."},
        // In the other languages too, the day first in brackets.
        {"fr", "KDE Applications 16.08 (2016-07-25)"},
        {"de", "Version Applications 20.08 (06-08-2020)"},  {"es", "Aplicaciones 16.12 (15-12-2016)"},
    };
    for (const auto& [code, written] : cases) {
        const std::string spoken = take(roro_tn_fst(written, code));
        EXPECT_EQ(spoken, take(roro_tn_normalize_sentence_lang(written, code))) << written;
        EXPECT_EQ(spoken.find(','), std::string::npos) << spoken;
    }
    const std::pair<const char*, const char*> telephones[] = {
        {"Call (0207) 946 0958 now.", "Call zero two zero seven, nine four six, zero nine five eight now."},
        {"Call (555) 123-4567 now.", "Call five five five, one two three, four five six seven now."},
    };
    for (const auto& [written, spoken] : telephones) EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
}

// Both routes say a version with three or more groups and a revision as the grammars say
// "3.34.0-2": no date ("1.2.13" is no January 2), no telephone groups.
TEST(GrammarRoute, ReadsLongVersionsWithARevisionOnBothRoutesAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"zlib (1.2.13-1) unstable", "zlib (one point two point one three-one) unstable"},
        {"The fix is in 4.19.249-2 and later.", "The fix is in four point one nine point two four nine-two and later."},
        {"binutils (2.40.50.20230611-1) experimental",
         "binutils (two point four zero point five zero point two zero two three zero six one one-one) experimental"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
    // The "and" after a revision is the sentence's.
    EXPECT_EQ(take(roro_normalize_sentence_lang("four point one nine point two four nine-two and five point one point zero-one", "en")),
              "4.19.249-2 and 5.1.0-1");
}

// A changelog's version of two groups with its revision in brackets is said on the
// sentence route as the grammars say it, not kept in digits nor read as telephone groups.
TEST(GrammarRoute, ReadsBracketedVersionsOfTwoGroupsOnBothRoutesAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"libfoo (3.11-1) unstable", "libfoo (three point one one-one) unstable"},
        {"libbar (0.17028-1) unstable", "libbar (zero point one seven zero two eight-one) unstable"},
        {"libbaz-perl (4.10000-2) unstable", "libbaz-perl (four point one zero zero zero zero-two) unstable"},
        {"mytool (8.28-1) unstable", "mytool (eight point two eight-one) unstable"},
        {"pkg (7.0-1) experimental", "pkg (seven point zero-one) experimental"},
        {"libqux (1.5-3) unstable", "libqux (one point five-three) unstable"},
        {"zed (2.14-1) bookworm", "zed (two point one four-one) bookworm"},
        {"tool (12.0-4) sid", "tool (twelve point zero-four) sid"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
}

// A version or a section's number of three or more groups without a revision is said as
// one on both routes ("2.6.32" is no February 6, "4.0.1" no digits left), while a date
// written with dots keeps its reading.
TEST(GrammarRoute, ReadsVersionsWithoutARevisionOnBothRoutesAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"Linux 2.6.32 is old", "Linux two point six point three two is old"},
        {"New upstream version 4.0.1", "New upstream version four point zero point one"},
        {"see section 3.5.10, then", "see section three point five point one zero, then"},
        {"version (1.2.33) x", "version (one point two point three three) x"},
        {"between 1.6.12 and 1.6.13.", "between one point six point one two and one point six point one three."},
        {"Upgrade to 10.2.1 now", "Upgrade to ten point two point one now"},
        {"release 0.9.12 was fine", "release zero point nine point one two was fine"},
        {"version 2.13.90.0.18 here", "version two point one three point nine zero point zero point one eight here"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
    // A no-break space parts the words as a space does.
    const std::pair<const char*, const char*> parted[] = {
        {"Linux\u00A02.6.32 is old", "Linux two point six point three two is old"},
        {"see section\u00A03.5.10\u00A0first", "see section three point five point one zero first"},
        {"version 1.2.3\u00A0released", "version one point two point three released"},
        {"GNOME\u202F3.14.1 is out", "GNOME three point one four point one is out"},
    };
    verbalith::tests::expectSaidOnBothRoutes(parted);
    const std::pair<const char*, const char*> dates[] = {
        {"on 25.12.2020 we", "on the twenty fifth of december twenty twenty we"},
        {"on 1.2.2020 we", "on january second twenty twenty we"},
        {"on 01.02.33 we", "on january second thirty three we"},
    };
    verbalith::tests::expectSaidOnBothRoutes(dates);
}

// A name and its one number joined by a hyphen keep the hyphen on both routes, the
// number said as it is alone, and come back as one word; a letter alone is said apart.
TEST(GrammarRoute, ReadsANameHyphenedToItsNumberAsOneWordThatComesBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"files in UTF-8 only", "files in UTF-eight only"},
        {"the old PDP-11 was", "the old PDP-eleven was"},
        {"see JDK-8123456 for it", "see JDK-eight one two three four five six for it"},
        {"an SHA-256 sum", "an SHA-two hundred and fifty six sum"},
        {"read ChangeLog-2019 now", "read ChangeLog-twenty nineteen now"},
        {"the Release-1 tag", "the Release-one tag"},
        {"under GPL-3 only", "under GPL-three only"},
        {"the DEP-8 tests", "the DEP-eight tests"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("the F-16 jet", "en")), "the F sixteen jet");
}

// A package's name, a name with digits glued to its letters joined by hyphens to a word,
// stays as written on both routes and comes back; a glued name alone is still read.
TEST(GrammarRoute, KeepsPackageNamesWholeOnBothRoutes) {
    const char* const cases[] = {
        "Depends on python3-yaml now",
        "Build-Depends: libssl3-dev, zlib1g-dev",
        "needs (libsdl2-mixer) too",
        "drop at-spi2-core and libx11-dev.",
        "the qt6-base package",
        "Drop the old libpng16-16 package.",
        "Conflicts with libssh4-1 and libgnutls30-3.",
        "(libuuid1-2) was merged",
        "the libnl3-200 transition",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("use mp3 files", "en")), "use mp three files");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("the gcc-9-branch", "en")), "the gcc-nine-branch");
}

// A standard named with its part after a dot stays as written on both routes and comes back.
TEST(GrammarRoute, KeepsADottedStandardsNameAsWritten) {
    const char* const cases[] = {
        "conforming to POSIX.1-2008 here",
        "See POSIX.1-2001.",
        "(POSIX.1-2001)",
        "as POSIX.1-2017 says",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
}

// A book of the Bible's chapter and verse are said as a reader says them on both routes,
// and come back with their colon; a ratio or a clock time elsewhere is read as before.
TEST(GrammarRoute, ReadsChaptersAndVersesAfterABookAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"Read Romans 12:2 daily", "Read Romans twelve two daily"},
        {"as Psalm 119:105 says", "as Psalm one hundred nineteen one hundred five says"},
        {"see Genesis 1:1.", "see Genesis one one."},
        {"John 11:35 is short", "John eleven thirty five is short"},
        {"Proverbs, 16:18 warns", "Proverbs, sixteen eighteen warns"},
        {"Ecclesiastes 3:1-8 lists", "Ecclesiastes three one to eight lists"},
        {"in Isaiah 40:31 we", "in Isaiah forty thirty one we"},
        {"Matthew 7:12 (the rule)", "Matthew seven twelve (the rule)"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("the odds are 3:1 against", "en")), "the odds are three to one against");
    // Two words that say one number after a name are no chapter and verse.
    EXPECT_EQ(take(roro_normalize_sentence_lang("Peter twenty one", "en")), "Peter 21");
    EXPECT_EQ(take(roro_normalize_sentence_lang("see Psalm three one six", "en")), "see Psalm 316");
}

// A time zone's offset after a clock time, a year or the zone's name is said sign and
// digits ("plus zero two zero zero"), and the year or time before it stays itself.
TEST(GrammarRoute, ReadsTimeZoneOffsetsAsTheSentenceRouteDoesAndTheyComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"The call is at 15:00 UTC+1 on Monday.", "The call is at fifteen o'clock UTC plus one on Monday."},
        {"Servers run on GMT-5 now.", "Servers run on GMT minus five now."},
        {"Logged at 08:15 -0500 by cron.", "Logged at eight fifteen minus zero five zero zero by cron."},
        {"Released 2019 -0700 upstream.", "Released twenty nineteen minus zero seven zero zero upstream."},
        {"Built in 2018 +0100", "Built in twenty eighteen plus zero one zero zero"},
        // A zone's hours and the quarter hours past them.
        {"India is UTC+5:30 all year.", "India is UTC plus five thirty all year."},
        {"Nepal keeps UTC+5:45 all year.", "Nepal keeps UTC plus five forty five all year."},
        {"Newfoundland is UTC-3:30 in winter.", "Newfoundland is UTC minus three thirty in winter."},
        {"Adelaide is on GMT+10:30 in summer.", "Adelaide is on GMT plus ten thirty in summer."},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
    // No offset: hours past 14, minutes off the quarter hour, a number after the digits. The
    // sign is said as the sentence route says it.
    EXPECT_EQ(take(roro_tn_fst("at 10:00 +1500", "en")), "at ten o'clock plus one thousand five hundred");
    EXPECT_EQ(take(roro_tn_fst("at 10:00 +0510", "en")), "at ten o'clock plus zero five one zero");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("at 10:00 +1500", "en")), "at ten o'clock plus one thousand five hundred");
    EXPECT_EQ(take(roro_normalize_sentence_lang("call plus zero two zero zero one", "en")), "call +02 001");
}

// After a zone's offset "in" opens a time of year or a phrase, not inches; after a plain
// number it is still the unit.
TEST(GrammarRoute, ReadsInAfterAZoneOffsetAsTheWordAndItComesBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"Berlin is GMT+1 in winter.", "Berlin is GMT plus one in winter."},
        {"We use UTC+2 in summer.", "We use UTC plus two in summer."},
        {"It is GMT+10 in spring.", "It is GMT plus ten in spring."},
        {"Choose UTC-3 in practice.", "Choose UTC minus three in practice."},
        {"GMT+2 in daylight saving time", "GMT plus two in daylight saving time"},
        {"Use UTC+1 in winter and UTC+2 in summer.", "Use UTC plus one in winter and UTC plus two in summer."},
        {"Delhi is UTC+5:30 in winter.", "Delhi is UTC plus five thirty in winter."},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("Boards 5 in wide", "en")), "Boards five inches wide");
    EXPECT_EQ(take(roro_tn_fst("A 17 in screen", "en")), "A seventeen inches screen");
}

// A decimal with its thousands marked stays as written on the grammar route, as the
// sentence route keeps it: read in pieces it lost its first thousands ("1,234.56" was
// "twelve thirty four point five six", written back "46.56"). Money is still read.
TEST(GrammarRoute, KeepsDecimalsWithThousandsMarkedAsTheSentenceRouteDoes) {
    const char* const cases[] = {
        "The balance is 1,234.56 after the transfer.",
        "Opening balance: 12,345.67",
        "Interest paid (2,254.54) last year.",
        "A value of -1,500.25 was entered.",
        "The account holds EUR 3,141.59 now.",
        "Net worth 7,654,321.09 at year end.",
        "Total 1,000.5 units were shipped.",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
    EXPECT_EQ(take(roro_tn_fst("It costs $1,234.56 now.", "en")),
              "It costs one thousand two hundred and thirty four dollars fifty six cents now.");
    EXPECT_EQ(take(roro_tn_fst("There were 1,234 people.", "en")), "There were one thousand two hundred and thirty four people.");
    // With a unit or a percent sign after it the measure is read, as on the sentence route.
    const std::pair<const char*, const char*> measures[] = {
        {"The trail is 1,234.56 km long.", "The trail is one thousand two hundred and thirty four point five six kilometers long."},
        {"Growth was 1,234.56% last year.", "Growth was one thousand two hundred and thirty four point five six percent last year."},
        {"Prices rose 1,050.5 % overall.", "Prices rose one thousand fifty point five percent overall."},
        {"The disk has 4,096.25 GB free.", "The disk has four thousand ninety six point two five gigabytes free."},
    };
    verbalith::tests::expectSaidOnBothRoutes(measures);
}

// A row of decimals that commas join, as a spreadsheet exports it, stays as written on
// the grammar route as on the sentence route: the grammars read each decimal, and
// "zero point zero zero,six point eight eight" came back "zero .0 zero,six .8 eight".
TEST(GrammarRoute, KeepsRowsOfDecimalsJoinedByCommasAsWritten) {
    const char* const cases[] = {
        ",\"ktimetracker\",,,,6.88,8.70,6.88,9.83",
        "\"kde\",,,,,0.00,0.00,6.88,9.83",
        ",,,,,,,,0.00,,\"promo\"",
        "values 1.5,2.5,3.5 here",
        "Export gives \"a\",1.25,,2.50 per line.",
        "Totals (4.5,6.25) are shown.",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
    // Decimals a comma and a blank apart are still read.
    EXPECT_EQ(take(roro_tn_fst("Set 1.5, 2.5 and 3.5 apart.", "en")), "Set one point five, two point five and three point five apart.");
}

// Two small numbers a hyphen joins are said as the range reader says them on the
// grammar route too, and come back; the grammars kept the hyphen between the words
// ("ten-twenty"), which stayed words on the way back.
TEST(GrammarRoute, SaysSmallNumbersAHyphenJoinsAsTheSentenceRouteDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"Page 10-20 of the book", "Page ten - twenty of the book"},
        {"Read pages 5-10 today.", "Read pages five - ten today."},
        {"Tracks 3-7 are live.", "Tracks three - seven are live."},
        {"Use values 100-200 here", "Use values one hundred - two hundred here"},
        {"See (steps 4-6).", "See (steps four - six)."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
    EXPECT_EQ(take(roro_normalize_sentence_lang("Page ten - twenty of the book", "en")), "Page 10 - 20 of the book");
    EXPECT_EQ(take(roro_normalize_sentence_lang("See (steps four - six).", "en")), "See (steps 4 - 6).");
    // Years and a leading zero keep their readings.
    EXPECT_EQ(take(roro_tn_fst("From 1990-2000 on", "en")), take(roro_tn_normalize_sentence_lang("From 1990-2000 on", "en")));
}

// A street named by an ordinal comes back as it: "forty second" before "Street" was a
// house number and a name ("40 second Street"). A count of seconds stays one.
TEST(GrammarRoute, WritesStreetsNamedByOrdinalsBackAsOrdinals) {
    const std::pair<const char*, const char*> cases[] = {
        {"He lives on 42nd Street.", "He lives on forty second Street."},
        {"Take the train to 86th Street station.", "Take the train to eighty sixth Street station."},
        {"Turn left on 21st Avenue.", "Turn left on twenty first Avenue."},
        {"They met at 72nd Street and Broadway.", "They met at seventy second Street and Broadway."},
        {"The bakery on 23rd Lane closed.", "The bakery on twenty third Lane closed."},
        {"Our shop is at 12 42nd Street.", "Our shop is at twelve forty second Street."},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
    const std::pair<const char*, const char*> back[] = {
        {"he lives on sixty fourth avenue", "he lives on 64th avenue"},
        {"twelve forty second street", "12 42nd street"},
        {"one forty two baker street", "142 baker street"},
        {"wait a forty second delay", "wait a 40 second delay"},
    };
    for (const auto& [spoken, written] : back) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// A number in scientific notation is said on the grammar route as on the sentence route,
// with a unit after it in the plural; the grammars said its letter ("one e-five").
TEST(GrammarRoute, SaysScientificNotationAsTheSentenceRouteDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"Use 1e-5 as tolerance.", "Use one times ten to the power of minus five as tolerance."},
        {"Avogadro is 6.02e23 here.", "Avogadro is six point zero two times ten to the power of twenty three here."},
        {"Set 2.5E-3 now", "Set two point five times ten to the power of minus three now"},
        {"Enter (4.2e7) in the field.", "Enter (four point two times ten to the power of seven) in the field."},
        {"Choose 3.3e-2, then 7.1e-4.",
         "Choose three point three times ten to the power of minus two, then seven point one times ten to the power of minus four."},
        {"Set -2.5e-3 as the offset.", "Set minus two point five times ten to the power of minus three as the offset."},
        {"Mass 5.97e24 kg in total.", "Mass five point nine seven times ten to the power of twenty four kilograms in total."},
        // No point or sign: letters and digits, as on the sentence route.
        {"The limit is 1e10.", "The limit is one e ten."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
}

// A name whose letters run into digits stays as written on the grammar route, as the
// sentence route keeps it, and comes back; a number with its unit or currency glued
// after it is still read.
TEST(GrammarRoute, KeepsNamesWithDigitsAfterLettersAsWrittenInEuropeanLanguagesAndHindi) {
    const std::pair<const char*, const char*> names[] = {
        {"de", "Führen Sie resize2fs aus."},
        {"de", "Bibliotheken für x86_64 und (IPv6)"},
        {"de", "Der Typ uint16_t, das Paket python3-yaml"},
        {"es", "Con e2fsck y ext2/ext3 se comprueba."},
        {"es", "El programa gpg2 pide la contraseña."},
        {"es", "La versión USB3.0 del controlador iwl4965"},
        {"fr", "Les traductions sont dans l10n."},
        {"fr", "Le fichier file2.txt au format mp3"},
        {"fr", "La lecture de H264 est lente."},
        {"hi", "अनुवाद l10n निर्देशिका में हैं।"},
        {"hi", "पैकेज में x86_64 और arm64 के लिए"},
        // Quotes, no-break spaces and other letters glued to the name; "_" before its
        // digits; a hexadecimal number.
        {"de", "Das Programm »bzip2« und »str1«, ist da."},
        {"fr", "Voir rép1, d’e2fsprogs et l’IPv6."},
        {"fr", "« xx00 », « xx01 »,…"},
        {"de", "Register BPF_REG_1 mit 0xFF) und 0x1f,"},
    };
    for (const auto& [code, written] : names) {
        EXPECT_EQ(take(roro_tn_fst(written, code)), written) << code << " " << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(written, code)), written) << code << " " << written;
    }
    const std::tuple<const char*, const char*, const char*> read[] = {
        {"de", "Es wiegt 5kg und belegt 10GB.", "Es wiegt fuenf kilogramm und belegt zehn gigabyte."},
        {"es", "Cuesta 5€ y pesa 5kg.", "Cuesta cinco euros y pesa cinco kilogramos."},
        {"fr", "Il pèse 5kg (10GB)", "Il pèse cinq kilogrammes (dix gigaoctets)"},
        {"hi", "वजन 5kg है", "वजन paanch kilogram है"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_fst, read);
}

// Digits glued to marks no reader takes, in Spanish, German and French, or to Devanagari
// letters, in Hindi, stay as written on the grammar route, as the sentence route keeps
// them, and come back; a grouped number, a clock time, a score, a decimal, an ordinal, a
// measure, a date, a product and a German compound with a small letter ("64-bit") are
// still read.
TEST(GrammarRoute, KeepsDigitsGluedToMarksOrDevanagariLettersAsWritten) {
    const std::pair<const char*, const char*> kept[] = {
        {"es", "Consulte la Sección 5.1.1, “La resolución”."},
        {"es", "La versión 2.6.32 y el apartado 6.2.4.2."},
        {"es", "Codificación ISO-8859-1 o UTF-8."},
        {"es", "V:38, I:269"},
        {"es", "El servidor usa UTC+2 y GMT-03:00."},
        {"es", "Véase #12345 y #1:#2."},
        {"es", "El bloque dura 25:00 y el marcador 1:2:3."},
        {"es", "Compilado con C++11."},
        {"es", "Ponga PID=1, use 7-Zip y vea el apéndice A.4 de la versión 1.1-1."},
        {"es", "Redes 5G, espera de 0ms y vídeo 1080p (2D)."},
        {"de", "Die Kodierung ist UTF-16 oder ISO-8859-2."},
        {"de", "Der Server läuft mit UTC+1 und MEZ-2."},
        {"de", "Übersetzt mit C++17 und gestartet mit UID=0."},
        {"de", "Das Archiv mit 7-Zip entpacken, dann 4K und 720p wählen."},
        {"de", "Statistik: V:45, I:301"},
        {"de", "Die Dauer 99:00 und das Muster 2:3:4."},
        {"de", "Paket 2.4-1 mit 4-Kern und 5-Sterne."},
        {"fr", "L'encodage est UTF-16 ou ISO-8859-15."},
        {"fr", "Le rapport #54321 est fermé, voir #1."},
        {"fr", "Le serveur utilise UTC+1 et GMT-5."},
        {"fr", "Compilé avec C++14 et lancé avec GID=100."},
        {"fr", "Décompressez avec 7-Zip puis choisissez 4K ou 720p."},
        {"fr", "Statistiques : V:45, I:301"},
        {"fr", "La durée 99:00 et le motif 2:3:4."},
        {"fr", "Le paquet 3.2-1 et un système 64-bit."},
        {"fr", "Les 1\xC3\xA8res lignes et les 3\xC3\xA8mes places des 21\xC3\xA8mes rencontres."},
        {"hi", "3डी वस्तुओं को मिलाने के लिए:"},
        {"hi", "एक्सप्रेशन1 और एक्सप्रेशन2 भरें"},
        {"hi", "ओएस2विन तथा विन95 पर"},
    };
    for (const auto& [code, written] : kept) {
        const std::string spoken = take(roro_tn_fst(written, code));
        EXPECT_EQ(spoken, written) << code << " " << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), code)), written) << code << " " << written;
    }
    const std::tuple<const char*, const char*, const char*> read[] = {
        {"es", "Son 1.000.000 de casas.", "Son un millon de casas."},
        {"es", "a las 14:30 y 3:1", "a las catorce treinta y tres a uno"},
        {"es", "Sección 8.1", "Sección ocho punto uno"},
        {"es", "Pesa 5kg, ocupa 10GB y quedó 2º", "Pesa cinco kilogramos, ocupa diez gigabytes y quedó segundo"},
        {"de", "Am 29.12.2026 um 14:30 Uhr.",
         "Am neunundzwanzigster dezember zweitausendsechsundzwanzig um vierzehn uhr dreissig."},
        {"de", "Ein 64-bit System und die 10-jährige Frau.", "Ein vierundsechzig-bit System und die zehn-jährige Frau."},
        {"fr", "Le 29/12/2026 à 14h30, score 3:1.",
         "Le vingt-neuf decembre deux mille vingt-six à quatorze heures trente, score trois a un."},
        {"fr", "la 1\xC3\xA8re fois, 3\xC3\x97" "4 cases", "la premiere fois, trois \xC3\x97 quatre cases"},
        {"hi", "1ला समूह, वजन 5kg", "pehla समूह, वजन paanch kilogram"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_fst, read);
}

// An identifier's, a file's or a folder's name with digits after its letters and a "_",
// "/" or an extension in it, or digits before an extension, stays as written on the English grammar route and comes
// back; read by its runs it came out half said ("sha one.h", "BZ two_bzRead"). A
// version after a letter and a code without such a mark are still read.
TEST(GrammarRoute, KeepsEnglishFileAndIdentifierNamesWithDigitsAsWritten) {
    const char* const names[] = {
        "Include <nettle/sha1.h> in the source.",
        "Call 'BZ2_bzRead' in a loop.",
        ("The \xE2\x80\x98" "base64_decode_init\xE2\x80\x99 call starts it."),
        "The file lives in /etc/exim4/exim4.conf.d on the host.",
        "Put them in the m4/ folder.",
        "Link with lib32/ and go.",
        "The keys go to 'private-keys-v1.d/' at once.",
        "Read /usr/share/man/man8/ for the pages.",
        // Digits before an extension.
        "Run cat 1.txt to see it.",
        "Open hello-8.txt to see it.",
    };
    verbalith::tests::expectKeptByRouteAndBack(roro_tn_fst, names);
    const std::pair<const char*, const char*> read[] = {
        {"The v1.2.3 tag.", "The v one point two point three tag."},
        {"The B737 jet.", "The B seven three seven jet."},
        {"Run resize2fs now.", "Run resize two fs now."},
    };
    for (const auto& [written, spoken] : read) EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
}

// A name with digits after its letters in Japanese and Chinese, whose grammar routes join a
// Latin word to the kana or kanji after it: the name is kept and comes back unchanged.
TEST(GrammarRoute, KeepsNamesWithDigitsAfterLettersAsWrittenInJapaneseAndChinese) {
    const std::tuple<const char*, const char*, const char*> names[] = {
        {"ja", "amd64 用のパッケージ", "amd64用のパッケージ"},
        {"ja", "MD5 のチェックサムを確認する", "MD5のチェックサムを確認する"},
        {"ja", "IPv6 アドレスと x86_64 アーキテクチャ", "IPv6アドレスとx86_64アーキテクチャ"},
        {"ja", "python3 でスクリプトを実行", "python3でスクリプトを実行"},
        {"zh", "在 amd64 上安装软件包", "在 amd64 上安装软件包"},
        {"zh", "计算 MD5 校验和", "计算 MD5 校验和"},
        {"zh", "启用 IPv6 支持，使用 ext4 文件系统", "启用 IPv6 支持，使用 ext4 文件系统"},
        {"zh", "重启 exim4 服务", "重启 exim4 服务"},
        // A hyphen between the letters and the digits belongs to the name.
        {"ja", "ファイルを UTF-8 に変換する", "ファイルをUTF-8に変換する"},
        {"ja", "既定は ISO-8859-1 です", "既定はISO-8859-1です"},
        {"ja", "ロケールを ja_JP.UTF-8 に設定", "ロケールをja_JP.UTF-8に設定"},
        {"ja", "Windows-1252 のファイル", "Windows-1252のファイル"},
        {"zh", "使用 UTF-16 字符集", "使用 UTF-16 字符集"},
        {"zh", "设置为 zh_CN.UTF-8 语言环境", "设置为 zh_CN.UTF-8 语言环境"},
        {"zh", "支持 Latin-1 字符", "支持 Latin-1 字符"},
        {"zh", "找到 non-UTF-8 字符", "找到 non-UTF-8 字符"},
    };
    for (const auto& [code, written, spoken] : names) {
        EXPECT_EQ(take(roro_tn_fst(written, code)), spoken) << code << " " << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, code)), spoken) << code << " " << spoken;
    }
    // A number with its unit after it is still read.
    const std::tuple<const char*, const char*, const char*> read[] = {
        {"ja", "10GB の空き", "十ギガバイトの空き"},
        {"zh", "需要 10GB 空间", "需要 十吉字节 空间"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_tn_fst, read);
}

// A name's version glued on by a hyphen stays as written on the grammar route, as on the
// sentence route; glued to a letter it is said as a version. Either was read as a date
// ("v february sixth ten") or a subtraction, and both come back.
TEST(GrammarRoute, ReadsANamesGluedVersionAsNoDate) {
    const char* const kept[] = {
        "GIMP-2.10.0, released today.", "Tool-3.4.5 is out.",          "Get app-1.2.33 here.",
        "With GIMP-2.10, it works.",    "Since gnucash-1.8 it did.",
        "Python-3.9.1 works.",          "Try gtk+-2.24.33 instead.",   "Build libfoo2-1.2.3 early.",
        "The tarball inkscape-0.92.4 unpacks.", "Use lilypond-2.18.2 for it.", "Tag v2.6.10-rc1 was pushed.",
    };
    verbalith::tests::expectKeptByRouteAndBack(roro_tn_fst, kept);
    verbalith::tests::expectKeptByRouteAndBack(roro_tn_normalize_sentence_lang, kept);
    const std::pair<const char*, const char*> said[] = {
        {"GnuCash Guide v2.6.10 is here.", "GnuCash Guide v two point six point one zero is here."},
        {"See v1.2.3 now.", "See v one point two point three now."},
        {"Read v10.11.12 notes.", "Read v ten point one one point one two notes."},
        {"Tag V3.0.1 today.", "Tag V three point zero point one today."},
    };
    verbalith::tests::expectSaidByRouteAndBack(roro_tn_fst, said);
    // A version after a word and a blank is still said, and one letter glued to a word stays.
    EXPECT_EQ(take(roro_tn_fst("Upgrade to 10.2.1 now", "en")), "Upgrade to ten point two point one now");
    EXPECT_EQ(take(roro_normalize_sentence_lang("a dev two point six point one zero build", "en")), "a dev 2.6.10 build");
}

// A decimal after a hash (a Scheme value in LilyPond) stays as written on the grammar route,
// as on the sentence route: said, it came back "#zero .5".
TEST(GrammarRoute, KeepsADecimalAfterAHashAsWritten) {
    const char* const cases[] = {
        "\\override TextSpanner.dash-fraction = #0.5", "x = #2.5 y",
        "\\override Stem.length = #5.5",               "Set thickness to #1.25 now.",
        "\\override Hairpin.height = #0.4",            "Use #-1.5 for the offset.",
        "\\override NoteHead.font-size = #-2.5",       "The padding = #0.75 looks right.",
        "\\override Slur.ratio = #0.33",               "Try #3.0 instead.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    // A whole number after a hash is still said.
    EXPECT_EQ(take(roro_tn_fst("Use #5 now.", "en")), "Use number five now.");
}

// A shell's redirection of a numbered stream, a comparison with a number and a file
// pattern by an extension with digits stay as written, as the sentence route keeps
// them; the grammars said "two>/dev/null" and "*.mp three", which came back so.
TEST(GrammarRoute, KeepsRedirectionsComparisonsAndFilePatternsAsWritten) {
    const char* const cases[] = {
        "Run make 2>/dev/null to hide the noise.", "grep -r foo . 2>/dev/null | head",
        "cmd >out.log 2>err.log",                  "Use exec 3>&1 to save the descriptor.",
        "Redirect with 1>/dev/null and go.",       "if 13>22 then",
        "The filter is *.mp3 for music.",          "Select *.ogg *.mp3 *.m4a files.",
        "Match *.h264 files only.",                "Images (*.jpg *.png *.jp2)",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
}


// A number in typographic quotes keeps the quotes glued to it, as the input has them and
// as the sentence route says it; the grammars cut the quotes off and spaced them.
TEST(GrammarRoute, KeepsTypographicQuotesGluedToANumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"Set it to \u201C5\u201D now.", "Set it to \u201Cfive\u201D now."},
        {"Type \u201C12\u201D here.", "Type \u201Ctwelve\u201D here."},
        {"The \u20187\u2019 key.", "The \u2018seven\u2019 key."},
        {"Set it to \u00AB5\u00BB now.", "Set it to \u00ABfive\u00BB now."},
        {"Say \u201C 5 \u201D spaced.", "Say \u201C five \u201D spaced."},
        {"The \u201C3\u201D and \u201C4\u201D keys.", "The \u201Cthree\u201D and \u201Cfour\u201D keys."},
    };
    tests::expectSaidOnBothRoutesAndBack(cases);
}


// A sign said as its word ("-1": "minus one") leaves the text one hyphen short: the
// hyphens that stay are still matched to the input's by the text beside them, and keep
// its spacing; a space beside the sign matched it to the next hyphen, which lost one.
TEST(GrammarRoute, KeepsHyphensAsWrittenAfterASignSaidAsAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"or -1 to use day-start-hour", "or minus one to use day-start-hour"},
        {"set -5 and x-y-z", "set minus five and x-y-z"},
        {"set -5 and a - b here", "set minus five and a - b here"},
        {"use day-start-hour or -1", "use day-start-hour or minus one"},
    };
    tests::expectSaidByRouteAndBack(roro_tn_fst, cases);
}

}  // namespace
}  // namespace verbalith::fst
