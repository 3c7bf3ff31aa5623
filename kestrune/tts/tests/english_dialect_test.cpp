// Numeric dates and units in the two Englishes, through the English front ends' normalizers:
// Kokoro's and StyleTTS2's (Verbalith's grammar after our own passes) and LuxTts's.
#include <gtest/gtest.h>

#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"
#include "kestrune/tts/shared/english_text_normalizer.hpp"

namespace kestrune::tts {
namespace {

struct DialectCase {
    const char* text;
    const char* american;  // what the text's reading holds, in each dialect
    const char* british;
};

// Runs of spaces as one, as the phonemizers read them.
std::string squeezed(std::string text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    return out;
}

// Each text's reading in both dialects holds the case's words.
template <std::size_t Size>
void expectReadings(const DialectCase (&cases)[Size]) {
    for (const auto& [text, american, british] : cases) {
        const std::string us = squeezed(EnglishTextNormalizer::normalizeForFrontend(text, EnglishDialect::american));
        const std::string gb = squeezed(EnglishTextNormalizer::normalizeForFrontend(text, EnglishDialect::british));
        EXPECT_NE(us.find(american), std::string::npos) << text << " -> " << us;
        EXPECT_NE(gb.find(british), std::string::npos) << text << " -> " << gb;
    }
}

TEST(EnglishDialect, NumericDatesAreReadInTheDialectsOrder) {
    const DialectCase cases[] = {
        {"Term starts on 03/09/2025.", "March ninth twenty twenty five", "the third of September twenty twenty five"},
        // Where only the other order makes a date, that order in the dialect's words.
        {"Payment is due 28/02/2024.", "February twenty eighth twenty twenty four",
         "the twenty eighth of February twenty twenty four"},
        {"It was sent 12/25/2023 by post.", "December twenty fifth twenty twenty three",
         "the twenty fifth of December twenty twenty three"},
        {"Stamped 01/02/99 at the desk.", "January second ninety nine", "the first of February ninety nine"},
        {"The shop shuts on 4/7 for the day.", "April seventh", "the fourth of July"},
        {"See you Monday 6/1 at nine.", "Monday June first", "Monday the sixth of January"},
        {"Closed from 24/12 until 2/1 each winter.", "December twenty fourth until February first",
         "the twenty fourth of December until the second of January"},
        {"We meet Thursday, 1/12 again.", "Thursday, January twelfth", "Thursday, the first of December"},
        // A part of two digits led by zero is no fraction's: a date after any word, or none.
        {"Her birthday is 07/09.", "is July ninth", "is the seventh of September"},
        {"Signed 11/05 in Leeds.", "Signed November fifth in", "Signed the eleventh of May in"},
        {"05/11 was the day.", "May eleventh was", "the fifth of November was"},
        // A weekday written short before a day and a month is named, as change logs sign entries.
        {"-- Jo Bloggs  Mon, 12 May 2025 17:26:59 +0200", "Monday, the twelfth of", "Monday, the twelfth of"},
        {"Sent Thu, 3 Jul 2025 by post.", "Thursday, the third of", "Thursday, the third of"},
        {"Sat, sun and sea.", "Sat, sun and sea.", "Sat, sun and sea."},
        // Fractions stay fractions: in a sum, after a number word, with no word asking for a date.
        {"Add 3/4 cup of milk.", "three quarters cup", "three quarters cup"},
        {"Then 1/2 + 1/4 is 3/4.", "is three quarters", "is three quarters"},
        {"It takes two 3/4 turns.", "two three quarters", "two three quarters"},
    };
    expectReadings(cases);
}

TEST(EnglishDialect, DatesAfterForAndOfAreReadInTheDialectsOrder) {
    const DialectCase cases[] = {
        {"Book the room for 12/03 please.", "for December third", "for the twelfth of March"},
        {"The minutes of 09/10 were read.", "of September tenth", "of the ninth of October"},
        {"A table for 24/12 at eight.", "for December twenty fourth", "for the twenty fourth of December"},
        {"Tickets for 3/06 are gone.", "for March sixth", "for the third of June"},
        {"The rota of 02/07 is out.", "of February seventh", "of the second of July"},
        {"Book a table for 3/4 and bring the papers.", "for March fourth and", "for the third of April and"},
        {"Reserve a room for 2/5, please.", "for February fifth,", "for the second of May,"},
        // A fraction before "of" or a noun.
        {"You can buy it for 3/4 of the price.", "for three quarters of the price", "for three quarters of the price"},
        {"Get it for 1/2 price.", "for one half price", "for one half price"},
        // After "is" a date before a time or a span, a fraction else.
        {"The meeting is 12/11 at noon.", "is December eleventh at", "is the twelfth of November at"},
        {"The share was 3/04 until May.", "was March fourth until", "was the third of April until"},
        {"The answer is 12/11 of the total.", "is twelve elevenths of", "is twelve elevenths of"},
    };
    expectReadings(cases);
}

// Three numbers with dots or hyphens are a date after a word that asks for one, and a version,
// range or score otherwise; slashes and years of four digits stay dates.
TEST(EnglishDialect, VersionsAndRangesAreNotReadAsDates) {
    const DialectCase cases[] = {
        {"Install version 2.11.14 today.", "version two point eleven point fourteen",
         "version two point eleven point fourteen"},
        {"Upgrade to v3.04.10 first.", "version three point zero four point ten",
         "version three point zero four point ten"},
        {"It shipped as 4.1.09 last week.", "four point one point zero nine", "four point one point zero nine"},
        {"Read pages 11-12-13 again.", "pages eleven-twelve-thirteen", "pages eleven-twelve-thirteen"},
        {"The score was 6-10-11 at the end.", "six-ten-eleven", "six-ten-eleven"},
        {"It opened on 5.06.21 in town.", "on June fifth twenty one", "on the fifth of June twenty one"},  // points: day first
        {"Dated 07-03-19 in ink.", "July third nineteen", "the seventh of March nineteen"},
        {"We moved 11-05-2026 at last.", "November fifth twenty twenty six", "the eleventh of May twenty twenty six"},
    };
    expectReadings(cases);
}

TEST(EnglishDialect, LengthsWithAPowerAreSaidWithTheDialectsSpelling) {
    const DialectCase cases[] = {
        {"A 45 m² flat.", "forty five square meters", "forty five square metres"},
        {"Some 300 km² of forest.", "three hundred square kilometers", "three hundred square kilometres"},
        {"It holds 2 m³ of water.", "two cubic meters", "two cubic metres"},
        {"One 1 m² tile.", "one square meter", "one square metre"},
        {"A 12 cm² patch.", "twelve square centimeters", "twelve square centimetres"},
        {"A 10 ft² mat.", "ten square feet", "ten square feet"},
        {"A 5 km run.", "five kilometers", "five kilometres"},
        {"Add 2 L of stock.", "two liters", "two litres"},
        // A meter that counts nothing keeps its spelling.
        {"The parking meter broke.", "parking meter", "parking meter"},
    };
    expectReadings(cases);
}

// The letter Z alone or among spelled capitals is zed in British English; in a word or against a
// digit it is no letter.
TEST(EnglishDialect, TheLetterZIsZedInBritishEnglish) {
    const DialectCase cases[] = {
        {"Press Ctrl+Shift+Z to redo.", "Shift+Z to", "Shift+Zed to"},
        {"Sort the list from A to Z.", "to Z.", "to Zed."},
        {"Rotate it around the z axis.", "the z axis", "the zed axis"},
        {"Set x, y and z first.", "and z first", "and zed first"},
        {"Use Z (zoom) here.", "Use Z", "Use Zed"},
        // Among capitals spelled as letters it is zed too; capitals said as a word keep it.
        {"Import the KMZ map file.", "the KMZ map", "the K M Zed map"},
        {"Save the points as XYZ text.", "as XYZ text", "as X Y Zed text"},
        {"Set the TZ variable first.", "the TZ variable", "the T Zed variable"},
        {"Create a ZFS pool here.", "a ZFS pool", "a Zed F S pool"},
        {"Use LZMA or the KMZ's own packing.", "Use LZMA or the KMZ's", "Use L Zed M A or the K M Zed's"},
        {"Enter the ZIP code or ZERO.", "the ZIP code or ZERO", "the ZIP code or ZERO"},
        {"Zip the KMZ file at 12:00Z.", "Zip the KMZ file", "Zip the K M Zed file"},
        {"Pack it in AZ1 or GZip.", "in AZ one or GZip", "in AZ one or GZip"},
    };
    expectReadings(cases);
}

// LuxTts reads its own numbers, but dates and powers of units as the other front ends do.
TEST(EnglishDialect, LuxTtsReadsNumericDatesAndPowersOfUnits) {
    const std::pair<const char*, const char*> cases[] = {
        {"The meeting is on 11/05/2026 at noon.", "November fifth twenty twenty six"},
        {"See you on Friday 7/8 then.", "Friday July eighth"},
        {"Closed from 24/12 until 2/1 again.", "December twenty fourth until February first"},
        {"The flat is 45 m² in all.", "forty-five square meters"},
        {"It holds 2 m³ of water.", "two cubic meters"},
        {"Add 3/4 cup of milk.", "three quarters cup"},
        {"Get it for 1/2 price.", "for one half price"},
    };
    for (const auto& [text, reading] : cases) {
        const std::string out = squeezed(LuxTtsEnglishNormalizer::normalize(text));
        EXPECT_NE(out.find(reading), std::string::npos) << text << " -> " << out;
    }
}

}  // namespace
}  // namespace kestrune::tts
