// English written-to-spoken electronic addresses, ranges, mixed tokens, fractions,
// telephone numbers, codes and street addresses, and the telephone and address
// spelling steps the other languages share.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tests/tagger_cases.hpp"
#include "verbalith/tn/en/address.hpp"
#include "verbalith/tn/en/electronic.hpp"
#include "verbalith/tn/en/fraction.hpp"
#include "verbalith/tn/en/range.hpp"
#include "verbalith/tn/en/serial.hpp"
#include "verbalith/tn/en/telephone.hpp"
#include "verbalith/tn/en/word.hpp"
#include "verbalith/tn/shared/electronic_spelling.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::en {
namespace {

using verbalith::tests::take;

TEST(TnEnglishElectronic, ReadsAddressesLabelByLabel) {
    expectReadings(&electronic::parse, {
        {"first.last@example.com", "first dot last at example dot com"},
        {"earlyaccess@example.com", "early access at example dot com"},
        {"user_name+tag@mail.example.org", "user underscore name plus tag at mail dot example dot org"},
        {"me@example.xyz", "me at example dot XYZ"},
        {"INFO@EXAMPLE.COM", "info at example dot com"},
        {"a@b", "a at B"},
        {"zidedodeveloper@x.de", "ZIDEDO developer at x dot DE"},
        {"https://docs.example.com/dode-downloads",
         "HTTPS colon slash slash docs dot example dot com slash DODE dash downloads"},
        {"www.example.co.uk/index.html", "WWW dot example dot co dot UK slash index dot HTML"},
        {"file:///tmp/a.txt", "file colon slash slash slash tmp slash a dot txt"},
        {"http://", "HTTP colon slash slash"},
        {"docs.example.com", "docs dot example dot com"},
        {"example.xyz", "example dot xyz"},
        {"uk.example.com", "uk dot example dot com"},
        {"example.uk", "example dot UK"},
        {"photo.jpg", "photo dot jpeg"},
        {"index.html", "index dot html"},
        {"zidedo.com", "zidedo dot com"},
        {"192.168.0.1", "one nine two dot one six eight dot zero dot one"},
        {"999.1.1.1", "nine nine nine dot one dot one dot one"},
        {"Yes / No", "yes slash no"},
        // A host's letter case is folded, a path's kept.
        {"https://Wiki.Example.COM/Main_Page", "HTTPS colon slash slash wiki dot example dot com slash Main underscore Page"},
        {"www.Example.com/Docs/index.html", "WWW dot example dot com slash Docs slash index dot HTML"},
        {"HTTP://a.org/x/FAQ", "HTTP colon slash slash a dot org slash x slash FAQ"},
        {"file:///Users/A.txt", "file colon slash slash slash Users slash A dot txt"},
        {"Jo@Example.com/Inbox", "jo at example dot com slash Inbox"},
        {"TCP/IP", "tcp slash ip"},
        // A count over a span of time is a rate; any other pair stays two words.
        {"meters/second", "meters per second"},
        {"Pages/Minute", "pages per minute"},
        {"hours/day", "hours per day"},
        {"days/week", "days per week"},
        {"Month/Year", "month slash year"},
        {"yes/day", "yes slash day"},
        {"Status/Hour", "status slash hour"},
        {"hours / day", "hours slash day"},
        {"seconds/minutes", "seconds slash minutes"},
    });
}

// A dotted name in prose with no address's mark keeps its capitals, so that it is
// written back as it stood; an explicit address's host is still folded (above).
// A rate written with a slash is said "per" on both routes, in prose and in brackets; a
// pair of other words keeps its slash.
TEST(TnEnglishElectronic, SaysARateWithASlashPerOnBothRoutes) {
    const std::pair<const char*, const char*> cases[] = {
        {"The speed in meters/second is shown.", "The speed in meters per second is shown."},
        {"Print at 10 pages/minute now.", "Print at ten pages per minute now."},
        {"Work 8 hours/day, 5 days/week.", "Work eight hours per day, five days per week."},
        {"Choose Month/Year here.", "Choose Month slash Year here."},
        // A power found before a rate that stands ahead of it: both are read.
        {"Plot meters/second against x^2 here.", "Plot meters per second against x squared here."},
        {"From Oct 1 - Dec 31 plot e^x here.", "From october first to december thirty first plot e to the power of x here."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases);
}

TEST(TnEnglishElectronic, ANameInProseKeepsItsCapitalsAndComesBack) {
    const std::pair<const char*, const char*> sentences[] = {
        {"Download it from LibreOffice.org today.", "Download it from LibreOffice dot org today."},
        {"Open Settings.xcu in an editor.", "Open Settings dot xcu in an editor."},
        {"The KDE.org site has the news.", "The KDE dot org site has the news."},
        {"Write Document.Save before you close.", "Write Document dot Save before you close."},
        {"Launch Calc.exe from the menu.", "Launch Calc dot exe from the menu."},
        {"See GitHub.io pages for more.", "See GitHub dot io pages for more."},
        {"Call the FORECAST.ETS.ADD function.", "Call the FORECAST dot ETS dot ADD function."},
        {"The value of vProp.Name is shown.", "The value of vProp dot Name is shown."},
        {"Keep a copy of Photo.JPG here.", "Keep a copy of Photo dot JPG here."},
        {"Start SFDocuments.Form from a macro.", "Start SFDocuments dot Form from a macro."},
        // Lower case as before, a country's label still in capitals.
        {"Visit example.uk or docs.example.com now.", "Visit example dot UK or docs dot example dot com now."},
    };
    for (const auto& [written, spoken] : sentences) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, "en")), spoken) << written;
        if (std::string_view(written).find("example") == std::string_view::npos) {
            EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
        }
    }
}

TEST(TnEnglishElectronic, DeclinesWhatIsNoAddressOrCannotBeReadWhole) {
    expectReadings(&electronic::parse, {
        {"and/or", declines}, {"AND/OR", declines}, {"a1/b", declines}, {"big cat/dog", declines},
        {"a@b@c", declines}, {"@b.com", declines}, {"a@", declines}, {"http:", declines},
        {"3.14", declines}, {"1.5.com", declines}, {"e.g", declines}, {"St.Louis", declines}, {"", declines},
        // A character without a word makes the whole address decline.
        {"https://x.com/a?b=1", declines}, {"jos\xC3\xA9@x.com", declines}, {"a#b@x.com", declines},
        // A blank before the slash and none after opens a path: no pair of words.
        {"The /srv", declines}, {"see /etc", declines}, {"this/ opt", declines},
    });
}

// A path after a word is read on the sentence route as on the grammar route: the word
// keeps its capital, and both come back as written.
TEST(TnEnglishElectronic, APathAfterAWordKeepsTheWord) {
    const char* const cases[] = {
        "The /srv folder is empty.", "See /srv for data.",      "This /opt tree is big.",
        "Open /etc now.",            "Mount /mnt early.",        "Check /proc for it.",
        "Then /tmp fills up.",       "Back up /home weekly.",    "The /boot partition is small.",
        "The /var/log/syslog file grows.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
}

TEST(TnEnglishRange, JoinsTwoQuantities) {
    expectReadings(&range::parse, {
        {"5-10 km", "five to ten kilometers"},
        {"1990-2000", "nineteen ninety to two thousand"},
        {"2010-15", "twenty ten to fifteen"},
        {"1990-95", "nineteen ninety to ninety five"},
        {"3+4", "three plus four"},
        {"3x4", "three x four"},
        {"5-10", "five - ten"},
        {"5 - 10", "five - ten"},
        {"$5-$10", "five dollars to ten dollars"},
        {"1980s-1990s", "nineteen eighties to nineteen nineties"},
        {"55-1234", "fifty five - one thousand two hundred and thirty four"},
        {"1914-1918", "nineteen fourteen to nineteen eighteen"},
        // Round numbers on both sides are a range however many digits they have.
        {"600-1500", "six hundred - one thousand five hundred"},
        {"550-1200", "five hundred and fifty - one thousand two hundred"},
        {"750-1250", "seven hundred and fifty - one thousand two hundred and fifty"},
        {"3000-4000", "three thousand to four thousand"},
        {"mid-1990s", "mid nineteen nineties"},
    });
    expectReadings(&range::parse, {
        {"mid-air", declines}, {"3X4", declines}, {"1-800-555-1234", declines}, {"3+x", declines},
        {"2xl", declines}, {"-5", declines}, {"5-", declines}, {"$5-10", declines}, {"1990-2000s", declines},
        // Seven digits or more around one hyphen are a telephone number, unless both sides
        // are round numbers of three digits or more without a leading zero.
        {"555-1234", declines}, {"1234-5678", declines}, {"555-1200", declines}, {"0800-1200", declines},
        {"750-1251", declines},
    });
}

TEST(TnEnglishWord, ReadsTokensOfLettersDigitsAndSymbols) {
    expectReadings(&word::parse, {
        {"mp3", "mp three"}, {"AT&T", "AT and T"}, {"C#", "C hash"}, {"5g", "five g"}, {"abc123", "abc one two three"},
        {"iPhone15", "iPhone one five"}, {"#1", "hash one"}, {"a/b", "a slash b"}, {"50\xC2\xB0", "five zero degree"},
        {"&", "and"}, {"$", "dollar"}, {"\xE2\x84\xA2", "trademark"},
    });
    expectReadings(&word::parse, {
        {"hello", declines}, {"123", declines}, {"ABC123", declines}, {"R2D2", declines}, {"e.g.", declines},
        {"don't", declines}, {"x-ray", declines}, {"caf\xC3\xA9", declines}, {"hello world", declines},
        {"and/or", declines}, {"AND/OR", declines},
    });
}

TEST(TnEnglishFraction, ReadsFractionsAndMixedNumbers) {
    expectReadings(&fraction::parse, {
        {"1/2", "one half"}, {"1 1/2", "one and a half"}, {"3 1/2", "three and a half"}, {"2 3/4", "two and three quarters"},
        {"1 1/4", "one and one quarter"}, {"2/3", "two thirds"}, {"3/8", "three eighths"}, {"1/5", "one fifth"},
        {"1/100", "one one hundredth"}, {"1/4th", "one quarter"}, {"1/2ND", "one half"}, {"5/1", "five over one"},
        {"1/1", "one over one"}, {"2 5/1", "two and five over one"}, {"-1/2", "minus one halves"},
        {"0/4", "zero quarters"}, {"1 / 2", "one half"},
    });
    expectReadings(&fraction::parse, {
        {"3/8ths", declines}, {"1/2 cup", declines}, {"a 1/2", declines}, {"1.5", declines},
        {"1/99999999999999999999", declines}, {"x/2", declines},
    });
}

TEST(TnEnglishTelephone, ReadsDigitGroupsAndLetteredNumbers) {
    expectReadings(&telephone::parse, {
        {"(555) 123-4567", "five five five, one two three, four five six seven"},
        {"+44 20 7946 0958", "plus four four, two zero, seven nine four six, zero nine five eight"},
        {"555.123.4567", "five five five, one two three, four five six seven"},
        {"555-1234", "five five five, one two three four"},
        {"1-800-555-1234", "one, eight zero zero, five five five, one two three four"},
        {"1-800-GOT-JUNK", "one, eight hundred, GOT JUNK"},
        {"1-800-SAMPLES", "one, eight hundred, SAMPLES"},
        // An inner "+" joins the digits on its two sides.
        {"49 30 12+34567", "four nine, three zero, one two three four five six seven"},
    });
    expectReadings(&telephone::parse, {
        {"555-123", declines}, {"1-800-Samples", declines}, {"800-SAMPLES", declines}, {"5551234567", declines},
        {"+5551234567", declines}, {"555\t123 4567", declines}, {"555/123-4567", declines},
    });
}

TEST(TnEnglishSerial, ReadsCodes) {
    expectReadings(&serial::parse, {
        {"B737", "B seven three seven"}, {"A100", "A one hundred"}, {"PS5", "PS five"}, {"A3", "A three"},
        {"B12", "B twelve"}, {"A05", "A zero five"}, {"A120", "A one two zero"}, {"A200", "A two hundred"},
        {"0123", "zero one two three"}, {"12345", "one two three four five"}, {"1234-5678", "one thousand two hundred thirty four-five thousand six hundred seventy eight"},
        {"X-15", "X-fifteen"}, {"15-X", "fifteen-X"}, {"60/s", "sixty per S"}, {"60/sec", "sixty/sec"},
        {"#5", "hash five"}, {"5%A", "five percent A"}, {"\xE2\x82\xAC" "20X", "euro twenty X"},
    });
    expectReadings(&serial::parse, {
        {"A1", declines}, {"AB2", declines}, {"XYZ0", declines}, {"AB 12", declines}, {"A.12", declines},
        {"ABC", declines}, {"A-B", declines}, {"99999999999999999999/s", declines},
    });
}

TEST(TnEnglishAddress, ReadsStreetAddresses) {
    expectReadings(&address::parse, {
        {"123 N Main St, Springfield, IL 62704",
         "one twenty three North Main Street, Springfield, Illinois six two seven zero four"},
        {"1905 Elm Ave", "nineteen zero five Elm Avenue"},
        {"101 Oak Ln", "one zero one Oak Lane"},
        {"42 5th Ave", "forty two fifth Avenue"},
        {"123 St", "one twenty three Street"},
        {"123 Main ST", "one twenty three Main Street"},
        {"123 Main St,Springfield", "one twenty three Main Street, Springfield"},
        {"\u00a0 101 Oak Ln", "one zero one Oak Lane"},
        {"123 Main St, Springfield, il 62704-1234", "one twenty three Main Street, Springfield, il 62704-1234"},
    });
    expectReadings(&address::parse, {
        {"123 NE", declines}, {"123 Main Street", declines}, {"123 Main St NW", declines}, {"123, Main St", declines},
        {"A123 Main St", declines}, {"123 Main St.", declines}, {"123 Main St,", declines}, {"4294967296 Main St", declines},
    });
}

TEST(TnSharedTelephone, SplitsAndSpellsGroupsWithTheLanguagesWords) {
    const DigitWords german = {"null", "eins", "zwei", "drei", "vier", "fuenf", "sechs", "sieben", "acht", "neun"};
    EXPECT_EQ(read_phone_groups("+49 (30) 123-4567", german), "plus vier neun, drei null, eins zwei drei, vier fuenf sechs sieben");
    EXPECT_EQ(read_phone_groups("+ 49 30 1234567", german), "plus vier neun, drei null, eins zwei drei vier fuenf sechs sieben");
    EXPECT_EQ(read_phone_groups("(+49) 30 1234567", german), "vier neun, drei null, eins zwei drei vier fuenf sechs sieben");
    EXPECT_EQ(read_phone_groups("1.234.567", german), "eins, zwei drei vier, fuenf sechs sieben");
    EXPECT_EQ(read_phone_groups("030/1234567", german), std::nullopt);
    EXPECT_EQ(read_phone_groups("123-456", german), std::nullopt);
    EXPECT_EQ(split_phone_groups("(1)--2+3 4"), (std::vector<std::string>{"1", "23", "4"}));
}

TEST(TnSharedElectronic, SpellsPiecesAndReportsCharactersWithoutWords) {
    const DigitWords spanish = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    const ElectronicWords words{" punto ", "guion", "barra", "dos puntos", "guion bajo", "tilde", spanish};
    EXPECT_EQ(spell_electronic("Ab-1", words), "a b guion uno");
    EXPECT_EQ(spell_electronic("", words), "");
    EXPECT_EQ(spell_domain("ab-1.c_d", words), "a b guion uno punto c guion bajo d");
    EXPECT_EQ(spell_domain("a..b", words), "a punto  punto b");
    EXPECT_EQ(spell_domain("x:8/~", words), "x dos puntos ocho barra tilde");
    for (const char* text : {"ab+c", "jos\xC3\xA9", "a@b", "a b", "a?b"}) EXPECT_EQ(spell_domain(text, words), std::nullopt) << text;
}

TEST(TnEnglishChains, SentencesReachTheNewTaggers) {
    const std::pair<const char*, const char*> sentences[] = {
        {"1905 Elm Ave", "nineteen zero five Elm Avenue"},
        {"B737", "B seven three seven"},
        {"mp3", "mp three"},
        {"AT&T", "AT and T"},
        {"C#", "C hash"},
        {"mail me@example.xyz today", "mail me at example dot XYZ today"},
        {"call (555) 123-4567 now", "call five five five, one two three, four five six seven now"},
        {"add 1 1/2 cups", "add one and a half cups"},
    };
    for (const auto& [written, spoken] : sentences) EXPECT_EQ(take(roro_tn_normalize_sentence(written)), spoken) << written;
    // The whole-span chain has no word, serial or address tagger.
    EXPECT_EQ(take(roro_tn_normalize("mp3")), "mp3");
    EXPECT_EQ(take(roro_tn_normalize("3/8")), "three eighths");
    EXPECT_EQ(take(roro_tn_normalize("5-10 km")), "five to ten kilometers");
    EXPECT_EQ(take(roro_tn_normalize("1-800-GOT-JUNK")), "one, eight hundred, GOT JUNK");
}

}  // namespace
}  // namespace verbalith::tn::en
