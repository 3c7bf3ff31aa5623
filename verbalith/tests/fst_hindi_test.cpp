// The Hindi grammar route: written forms spoken in Devanagari words, and read back
// by the Hindi spoken-to-written passes to the same written form.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith {
namespace {

using verbalith::tests::take;

bool hasDigit(const std::string& text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] >= '0' && text[k] <= '9') return true;
        // U+0966 to U+096F: E0 A5 A6..AF.
        if (k + 2 < text.size() && text[k] == '\xE0' && text[k + 1] == '\xA5' &&
            static_cast<unsigned char>(text[k + 2]) >= 0xA6 && static_cast<unsigned char>(text[k + 2]) <= 0xAF) {
            return true;
        }
    }
    return false;
}

TEST(HindiGrammarRoute, SpeaksNumbersFractionsOrdinalsAndTitles) {
    const std::pair<const char*, const char*> cases[] = {
        {"०", "शून्य"},
        {"5", "paanch"},
        {"१२०", "एक सौ बीस"},
        {"007", "saat"},
        {"2500", "do hazaar paanch sau"},
        {"२५००००", "दो लाख पचास हज़ार"},
        {"१२३४५६७८९", "बारह करोड़ चौंतीस लाख छप्पन हज़ार सात सौ नवासी"},
        {"123456789", "baarah crore chautees lakh chhappan hazaar saat sau navaasi"},
        {"१०००००००००००", "एक सौ अरब"},
        {"२.५", "दो दशमलव पाँच"},
        {"१२०.०५", "एक सौ बीस दशमलव शून्य पाँच"},
        {"120.05", "ek sau bees dashmlav shunya paanch"},
        {"३/४", "तीन बटा चार"},
        {"२ ३/४", "दो सही तीन बटा चार"},
        {"५वां", "पाँचवां"},
        {"१०५वीं", "एक सौ पाँचवीं"},
        {"डॉ. शर्मा", "डॉक्टर शर्मा"},
        {"कुल १५ किताबें", "कुल पंद्रह किताबें"},
        {"कुल 15 किताबें", "कुल pandrah किताबें"},
        {"$५", "पाँच डॉलर"},
        {"$5", "paanch dollar"},
        {"₹५.५०", "पाँच रुपये पचास पैसे"},
        {"₹५.५", "पाँच दशमलव पाँच रुपये"},
        {"tt$१०", "दस त्रिनिदाद और टोबैगो डॉलर"},
        {"१५ अगस्त", "पंद्रह अगस्त"},
        {"१५ अगस्त, १९४७", "पंद्रह अगस्त उन्नीस सौ सैंतालीस"},
        {"१९४७-१९५० तक", "उन्नीस सौ सैंतालीस से उन्नीस सौ पचास तक"},
        {"५०० ई.पू.", "पाँच सौ ईसा पूर्व"},
        {"१९४७ ई.", "उन्नीस सौ सैंतालीस ईसवी"},
        {"३००-२०० ई.पू.", "तीन सौ से दो सौ ईसा पूर्व"},
        {"मार्च ५, २०२०", "मार्च पाँच बीस सौ बीस"},
        {"मार्च 5, 2020", "मार्च paanch, do hazaar bees"},
        {"५:००", "पाँच बजे"},
        {"५:१०", "पाँच बजकर दस मिनट"},
        {"००:१०:३०", "दस मिनट तीस सेकंड"},
        {"३.५ L", "तीन दशमलव पाँच लीटर"},
        {"५km", "पाँच किलोमीटर"},
        {"5km", "paanch kilometre"},
        {"१०x२० cm²", "दस बाई बीस वर्ग सेंटीमीटर"},
        // A numbered placeholder keeps its digits; braces around letters or a bare number do not.
        {"इस {0} मुलाकात को", "इस {0} मुलाकात को"},
        {"'{0}' पर त्रुटि: {1}", "'{0}' पर त्रुटि: {1}"},
        {"\"{0}\" का \"{1}\"", "\"{0}\" का \"{1}\""},
        {"&quot;{0}&quot; नहीं मिला", "&quot;{0}&quot; नहीं मिला"},
        {"{12} फ़ाइलें", "{12} फ़ाइलें"},
        {"({0})", "({0})"},
        {"{2}/{3}", "{2}/{3}"},
        {"{x} और 3", "{x} और teen"},
        // Each number is said in the words of its own digits' script.
        {"पृष्ठ 4 और पृष्ठ ५ देखें", "पृष्ठ chaar और पृष्ठ पाँच देखें"},
        {"१० और 20 और ३०", "दस और bees और तीस"},
        // Digits a mark joins to a word, after "#", in a placeholder after no letter, or
        // led by a Devanagari zero stay as written; the way back would not restore them.
        {"परत-३ दिखाएँ", "परत-३ दिखाएँ"},
        {"चित्र_१२ सहेजें", "चित्र_१२ सहेजें"},
        {"स्तर/४ चुनें", "स्तर/४ चुनें"},
        {"(१६-बिट पूर्णांक)", "(१६-बिट पूर्णांक)"},
        {"गति=5 रखें", "गति=5 रखें"},
        {"अक्षर(२) चुनें", "अक्षर(२) चुनें"},
        {"UTF-16 कूटबंधन", "UTF-16 कूटबंधन"},
        {"रंग #4 भरें", "रंग #4 भरें"},
        {"परत घुमाएँ (&7)", "परत घुमाएँ (&7)"},
        {"%1 से %2 तक पृष्ठ", "%1 से %2 तक पृष्ठ"},
        {"<i>%2</i> नहीं मिला", "<i>%2</i> नहीं मिला"},
        {"(%4) आकार बदलें", "(%4) आकार बदलें"},
        {"कोड ०७ दर्ज करें", "कोड ०७ दर्ज करें"},
        {"ढाँचा (०६) लागू करें", "ढाँचा (०६) लागू करें"},
        {"पृष्ठ १०-२० पढ़ो", "पृष्ठ दस से बीस पढ़ो"},
        {"२x३ आकार", "दो बाई तीन आकार"},
        {"०.५ किलो", "शून्य दशमलव पाँच किलो"},
        // A day in digits with its leading zero is still a date, not a fraction and a "/".
        {"ऑर्डर 05/06/2026 को", "ऑर्डर paanch जून, do hazaar chhabees को"},
        {"रसीद 01/12/2023 की", "रसीद ek दिसंबर, do hazaar teis की"},
        {"छुट्टी 02/10/2025 को", "छुट्टी do अक्टूबर, do hazaar pachchees को"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written, "hi")), spoken) << written;
}

// Numbers in ASCII digits are said as the sentence route says them, in romanised words,
// which the way back writes in ASCII digits again (Devanagari words would come back in
// Devanagari digits).
TEST(HindiGrammarRoute, SaysAsciiDigitsAsTheSentenceRouteAndReadsThemBack) {
    const char* const cases[] = {
        "पृष्ठ 42 पर जाएँ", "कुल 3 परतें चुनी गईं", "संस्करण 2.4 उपलब्ध है", "अधिकतम 255 वर्ण", "कीमत ₹750 है",
        "शुल्क $12 लगेगा",  "मान 0 या 1 होना चाहिए", "26 जनवरी, 1950 को",   "स्तंभ 7 चुनें",      "कोण 90 से कम",
    };
    const auto withoutSpaces = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    for (const char* written : cases) {
        const std::string spoken = take(roro_tn_fst(written, "hi"));
        EXPECT_EQ(spoken, take(roro_tn_normalize_sentence_lang(written, "hi"))) << written;
        EXPECT_EQ(withoutSpaces(take(roro_normalize_sentence_lang(spoken.c_str(), "hi"))), withoutSpaces(written)) << spoken;
    }
}

// A clock's hour with its leading zero is a time on the grammar route too, said as the
// sentence route says it and written back as it stood; a ratio stays two numbers.
TEST(HindiGrammarRoute, SaysClockTimesWithALeadingZeroAndReadsThemBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"सूर्योदय: 07:15", "सूर्योदय: saat baj kar pandrah minat"},
        {"1 जनवरी 2007 00:00", "ek जनवरी do hazaar saat shunya baje"},
        {"चन्द्रास्त: 04:27", "चन्द्रास्त: chaar baj kar sattaees minat"},
        {"अलार्म 07:30 और 19:30", "अलार्म saat baj kar tees minat और unees baj kar tees minat"},
        {"उदय 00:45 पर", "उदय shunya baj kar paintaalees minat पर"},
    };
    tests::expectSaidOnBothRoutesAndBack(cases, "hi");
    EXPECT_EQ(take(roro_normalize_sentence_lang(take(roro_tn_fst("अनुपात 3:1 है", "hi")).c_str(), "hi")), "अनुपात 3:1 है");
    // In Devanagari digits the time is said in Devanagari words, no colon left between them.
    EXPECT_EQ(take(roro_tn_fst("समय ०७:१५ है", "hi")), "समय सात बजकर पंद्रह मिनट है");
}

// A name of digits glued to Latin letters stays as written on the grammar route, as on
// the sentence route; a unit glued to its number is still said.
TEST(HindiGrammarRoute, KeepsNamesOfDigitsAndLettersAsTheSentenceRoute) {
    const char* const kept[] = {"छवि (SN 2004dj) दिखाएँ", "फ़ाइल 3gp चलाएँ", "चित्र 1080p में", "वीडियो 4k है",
                                "कुल 64bit मशीन", "सुपरनोवा 1987A देखें"};
    tests::expectKeptOnEveryRoute(kept, "hi");
    EXPECT_EQ(take(roro_tn_fst("दूरी 5km है", "hi")), "दूरी paanch kilometre है");
}

// So do digits glued to Devanagari letters or to a plus after them: said, the letters or
// the sign stayed glued to the number's last word and it came back cut ("2000 das+").
TEST(HindiGrammarRoute, KeepsDigitsGluedToDevanagariOrAPlusAsTheSentenceRoute) {
    const char* const kept[] = {"कॉपीराइट 2010+ सभी", "संस्करण 3.0+ आवश्यक है", "उम्र 18+ के लिए",
                                "रात्रि समयः11:00 घंटे", "आरंभ समयः09:30 बजे", "30मीटर 1.3सेमी पर",
                                "दूरी 7.5किमी है", "वज़न 1.25किग्रा है"};
    tests::expectKeptOnEveryRoute(kept, "hi");
}

// A date written year first stays as written on both routes, in brackets and before a
// mark too: the grammar route read its three groups as a telephone number or as numbers.
TEST(HindiBothRoutes, KeepDatesWrittenYearFirst) {
    const char* const kept[] = {"अंतिम तिथि 2024-03-15 है", "बैकअप 2019-11-02 को बना", "रिपोर्ट (2022-06-01) देखें",
                                "समय सीमा 2025-01-31, सोमवार", "जन्म 1988-08-08"};
    tests::expectKeptOnEveryRoute(kept, "hi");
}

// An area code in brackets is the first group of the telephone number on both routes;
// the grammar route read it as a number and the rest as a range.
TEST(HindiBothRoutes, SayATelephoneNumberWithItsAreaCodeInBrackets) {
    const std::pair<const char*, const char*> cases[] = {
        {"फ़ोन (022) 2345-6789 पर करें", "फ़ोन shunya do do, do teen chaar paanch, chhah saat aath nau पर करें"},
        {"कॉल करें (080) 4567-8901", "कॉल करें shunya aath shunya, chaar paanch chhah saat, aath nau shunya ek"},
        {"फ़ोन (011) 2345 6789 पर करें", "फ़ोन shunya ek ek, do teen chaar paanch, chhah saat aath nau पर करें"},
    };
    tests::expectSaidOnBothRoutes(cases, "hi");
    EXPECT_EQ(take(roro_normalize_sentence_lang(cases[0].second, "hi")), "फ़ोन 022 2345 6789 पर करें");
}

// A range in ASCII digits is said with "se" on both routes, also from a lone zero and in
// brackets or before a mark, and comes back with its hyphen; a pair led by a zero is two
// numbers ("06-05", a score).
TEST(HindiBothRoutes, SayRangesWithSeAndWriteThemBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"मान (0-59) के बीच", "मान (shunya se unsath) के बीच"},
        {"सीमा 0-9 तक है", "सीमा shunya se nau तक है"},
        {"गुणवत्ता स्तर (1-127) चुनें", "गुणवत्ता स्तर (ek se ek sau sattaees) चुनें"},
        {"पृष्ठ 10-20 देखें", "पृष्ठ das se bees देखें"},
        {"अंतराल (5-8), सेकंड", "अंतराल (paanch se aath), सेकंड"},
        {"वर्ष 1990-1995 में", "वर्ष ek hazaar nau sau nabbe se ek hazaar nau sau pachaanbe में"},
        {"कोण [0-360]", "कोण [shunya se teen sau saath]"},
    };
    tests::expectSaidOnBothRoutesAndBack(cases, "hi");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("स्कोर 06-05 रहा", "hi")), "स्कोर chhah paanch रहा");
    // "se" beside words that are no number stays a word.
    EXPECT_EQ(take(roro_normalize_sentence_lang("das se bees minute", "hi")), "10-20 minute");
    EXPECT_EQ(take(roro_normalize_sentence_lang("यह se है, ek se", "hi")), "यह se है, ek se");
}

// A Fluent placeable is code: the digits of its arguments stay as written on both routes,
// while the numbers of the text around it are said.
TEST(HindiBothRoutes, KeepPlaceablesAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"कुल आकार: { NUMBER($size, maximumFractionDigits: 2) } MB", "कुल आकार: { NUMBER($size, maximumFractionDigits: 2) } MB"},
        {"{ NUMBER($percent, minimumIntegerDigits: 3) }% पूरा", "{ NUMBER($percent, minimumIntegerDigits: 3) }% पूरा"},
        {"कुल ({ NUMBER($count, minimumFractionDigits: 0) }) फ़ाइलें", "कुल ({ NUMBER($count, minimumFractionDigits: 0) }) फ़ाइलें"},
        {"{ $tab1 } और { -brand-short-name } के 5 टैब", "{ $tab1 } और { -brand-short-name } के paanch टैब"},
        {"{ NUMBER($kb, useGrouping: 0) } KB में से 3 बचे", "{ NUMBER($kb, useGrouping: 0) } KB में से teen बचे"},
        // A program's format field, also with its format after a colon.
        {"{0} में से {1} फ़ाइलें", "{0} में से {1} फ़ाइलें"},
        {"प्रगति: {0:.1%} पूरा, 3 बाकी", "प्रगति: {0:.1%} पूरा, teen बाकी"},
        {"{author_sort[0]} के अनुसार", "{author_sort[0]} के अनुसार"},
    };
    tests::expectSaidOnBothRoutesAndBack(cases, "hi");
    // A selector's variants are prose.
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("{ $n -> [one] 1 टैब }", "hi")), "{ $n -> [one] ek टैब }");
}

// A version of three parts is no number with group marks: it stays as written on both
// routes. Numbers listed with commas and no spaces are said one by one, the commas kept;
// commas that group digits, in the western or the Indian way, still make one number.
// A date of day, month and year joined by points stays as written on both routes, as a
// version does: the sentence route read "1.1.2025" as one number, the grammar route as
// a date that came back in words.
TEST(HindiBothRoutes, KeepDottedDates) {
    const char* const kept[] = {"तिथि 1.1.2025 से लागू", "दिनांक 15.08.1947 को", "नियम 01.04.2020 से लागू हुआ",
                                "सूचना (14.11.2010) देखें", "अद्यतन 30.06.2024, सोमवार", "तिथि: 9.9.2009"};
    tests::expectKeptOnEveryRoute(kept, "hi");
}

TEST(HindiBothRoutes, KeepVersionsAndSayListedNumbersOneByOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"यह फ़ाइल Audacity 2.3.0 या उससे पहले सहेजी गई थी.", "यह फ़ाइल Audacity 2.3.0 या उससे पहले सहेजी गई थी."},
        {"मानदंड 1.4.7 पर : असफल", "मानदंड 1.4.7 पर : असफल"},
        {"संस्करण 10.15.7 चाहिए", "संस्करण 10.15.7 चाहिए"},
        {"(संस्करण 0.9.8) जारी", "(संस्करण 0.9.8) जारी"},
        {"मान 1,2 या 3", "मान ek,do या teen"},
        {"चुनें 4,8,16 में से", "चुनें chaar,aath,solah में से"},
    };
    tests::expectSaidOnBothRoutesAndBack(cases, "hi");
    const std::pair<const char*, const char*> grouped[] = {
        {"मान 1,000 और 12,34,567", "मान ek hazaar और baarah lakh chautees hazaar paanch sau sarsath"},
    };
    tests::expectSaidOnBothRoutes(grouped, "hi");
}

// Commas that group a decimal's whole part are no list and no part of its digits: the
// sentence route said "123,456.78" as 12345678.
TEST(HindiBothRoutes, SayDecimalsWithGroupedWholePartsAtTheirValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"कुल 123,456.78 रुपये", "कुल ek lakh teis hazaar chaar sau chhappan dashmlav saat aath रुपये"},
        {"कुल 1,23,456.78 रुपये", "कुल ek lakh teis hazaar chaar sau chhappan dashmlav saat aath रुपये"},
        {"दूरी 1,000.25 मीटर", "दूरी ek hazaar dashmlav do paanch मीटर"},
        {"खर्च 9,87,65,432.10 है", "खर्च nau crore sataasi lakh painsath hazaar chaar sau battees dashmlav ek shunya है"},
    };
    tests::expectSaidOnBothRoutes(cases, "hi");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("तापमान -1,234.5 डिग्री", "hi")),
              "तापमान rhin ek hazaar do sau chautees dashmlav paanch डिग्री");
    // The value comes back, its commas not.
    EXPECT_EQ(take(roro_normalize_sentence_lang("कुल ek lakh teis hazaar chaar sau chhappan dashmlav saat aath रुपये", "hi")),
              "कुल 123456.78 रुपये");
}

// A negative number in ASCII digits is said with "rhin" on both routes, also in brackets and
// with its unit after it, and comes back with its minus.
TEST(HindiBothRoutes, SayNegativeNumbersWithTheirMinus) {
    const std::pair<const char*, const char*> cases[] = {
        {"डिफ़ॉल्ट रूप से (-1) रखेगा", "डिफ़ॉल्ट रूप से (rhin ek) रखेगा"},
        {"ऑफ़सेट -2.5 सेकंड", "ऑफ़सेट rhin do dashmlav paanch सेकंड"},
        {"मान (-1), (-2) या [-30]", "मान (rhin ek), (rhin do) या [rhin tees]"},
        {"बदलाव -10% रहा", "बदलाव rhin das pratishat रहा"},
    };
    tests::expectSaidOnBothRoutesAndBack(cases, "hi");
    EXPECT_EQ(take(roro_tn_fst("तापमान -5 km है", "hi")), "तापमान rhin paanch kilometre है");
}

// A percentage is said with its sign on both routes, and a dash between numbers is no
// minus; both come back.
TEST(HindiBothRoutes, SayPercentagesAndDashesBetweenNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"कुल 50% से अधिक", "कुल pachaas pratishat से अधिक"},
        {"मात्रा (25%)", "मात्रा (pachchees pratishat)"},
        {"दर 12.5% है", "दर baarah dashmlav paanch pratishat है"},
        {"मान 0 - 100 के बीच", "मान shunya - ek sau के बीच"},
        {"पृष्ठ 5 - 10 देखें", "पृष्ठ paanch - das देखें"},
    };
    tests::expectSaidOnBothRoutesAndBack(cases, "hi");
}

// A minus before Devanagari digits is said "ऋण" and comes back; a percent sign after them
// is said "प्रतिशत", which the way back keeps as the word.
TEST(HindiGrammarRoute, SaysTheSignsOfDevanagariNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"-१.५", "ऋण एक दशमलव पाँच"},
        {"तापमान -५ डिग्री", "तापमान ऋण पाँच डिग्री"},
        {"ऑफ़सेट -३.७५ और स्तर -४,", "ऑफ़सेट ऋण तीन दशमलव सात पाँच और स्तर ऋण चार,"},
    };
    tests::expectSaidByRouteAndBack(roro_tn_fst, cases, "hi");
    EXPECT_EQ(take(roro_tn_fst("बैटरी ५०% भरी", "hi")), "बैटरी पचास प्रतिशत भरी");
    EXPECT_EQ(take(roro_normalize_sentence_lang("बैटरी पचास प्रतिशत भरी", "hi")), "बैटरी ५० प्रतिशत भरी");
}

// A standard's name whose number follows a point is no decimal, on either route.
TEST(HindiBothRoutes, KeepStandardsNamesAsWritten) {
    const char* const cases[] = {"X.509 प्रमाणपत्र (PEM)", "H.264 में पाश फ़िल्टर", "रंग BT.601, h.265 कोडेक", "G.711 ऑडियो"};
    tests::expectKeptOnEveryRoute(cases, "hi");
}

// A key combination's digit is the key's name: the grammar route said "Ctrl+do", which
// the way back kept.
TEST(HindiBothRoutes, KeepKeyCombinationsAsWritten) {
    const char* const cases[] = {"वर्ग [Ctrl+2]", "टैब बदलने के लिए Alt+1 दबाएँ", "Ctrl+Shift+5 से खोलें",
                                 "(Ctrl+0) आकार पुनः सेट करता है", "Ctrl+1, Ctrl+2 या Ctrl+3", "मेनू Shift+F10 से खुलता है"};
    tests::expectKeptOnEveryRoute(cases, "hi");
}

// So is a time zone's offset after its city ("मास्को+02"): the grammar route said
// "मास्को+do", which lost the zero and did not come back.
TEST(HindiBothRoutes, KeepTimeZoneOffsetsAsWritten) {
    const char* const cases[] = {"मास्को+02 - उराल", "मास्को+00 - पश्चिम रूस", "(मास्को+03)", "समय क्षेत्र मास्को+10, व्लादिवोस्तोक",
                                 "ओम्स्क+6"};
    tests::expectKeptOnEveryRoute(cases, "hi");
}

// Code with a number and ASCII numbers a slash apart stay as written on every route, as
// the sentence route keeps them: the grammar route said "<do dashmlav do shunya dashmlav
// aath)" and "पाँच बटा छह", which came back in Devanagari digits.
TEST(HindiBothRoutes, KeepCodeAndNumbersASlashApartAsWritten) {
    const char* const cases[] = {"अपाचे पर जरूरत <2.2.8) करने से बचें", "संस्करण >=1.4 चाहिए", "मान >0 होना चाहिए",
                                 "आउटलुक एक्सप्रेस 5/6 निजी फ़ोल्डर", "विंडोज 95/98 पर", "सत्र 2005/2006 में",
                                 "श्रेणी 1..99 तक"};
    tests::expectKeptOnEveryRoute(cases, "hi");
}

// Digits glued to a unit's symbol or an ordinal's ending, or a symbol after a space: the
// grammar route read the digits alone and left "GB" or "nd" behind them.
TEST(HindiBothRoutes, SayDigitsGluedToLettersAlike) {
    const std::pair<const char*, const char*> cases[] = {
        {"4GB से बड़ी फ़ाइलें", "chaar gigabyte से बड़ी फ़ाइलें"},
        {"आकार 512MB है", "आकार paanch sau baarah megabyte है"},
        {"2TB डिस्क", "do terabyte डिस्क"},
        {"2nd पंक्ति चुनें", "doosra पंक्ति चुनें"},
        {"3rd भाग", "teesra भाग"},
        // A space between them: the grammar route said "ek hazaar chaubees KB".
        {"फ़ाइल का आकार 1024 KB है।", "फ़ाइल का आकार ek hazaar chaubees kilobyte है।"},
        {"2 TB की डिस्क", "do terabyte की डिस्क"},
        {"आकार (20 MB) से कम", "आकार (bees megabyte) से कम"},
        {"अधिकतम 4 GB, न्यूनतम 1 GB", "अधिकतम chaar gigabyte, न्यूनतम ek gigabyte"},
        // A word after the number that is no unit stays as written.
        {"कुल 3 items", "कुल teen items"},
    };
    tests::expectSaidOnBothRoutes(cases, "hi");
}

// Written forms that the passes write, and generated numbers, decimals, fractions and
// ordinals: spoken by the grammar, they read back as written.
TEST(HindiGrammarRoute, ReadsBackThroughTheHindiPasses) {
    std::vector<std::string> written = {
        "०", "१२०", "२५००००", "१०००", "१२५", "५०७", "२.५", "१२०.०५", "३.१४", "३/४", "१००/२००", "५वां", "२०वीं",
        "१०५वीं", "१००वां", "१०००वें", "डॉ.", "स्मि.", "श्री.", "मा.", "कु.", "$५", "€२०", "tt$१०", "₹५.५०", "₹५.०५",
        "₹५", "p५०", "₹२५००००", "₹५.५", "₹०.५०", "१५ अगस्त", "१५ अगस्त, १९४७", "मार्च ५, २०२०", "जनवरी २०२०",
        "मार्च १५", "सन १९४७", "१९४७-१९५० तक", "१९४७-१९५०", "५०० ई.पू.", "१९४७ ई.", "३००-२०० ई.पू. तक", "२:१५", "५:१५", "३:४५",
        "२:३०", "१०:१५", "५:००", "५:१०", "५:१०:३०", "००:१०:३०", "३:३०", "११:४५", "५ km", "६० km/h", "३.५ L",
        "२.२५ L", "१०x२० cm²", "१०x२०", "२ h", "१५० g", "२ ३/४",
    };
    std::mt19937_64 random(7);
    const auto number = [&](std::int64_t limit) {
        return std::uniform_int_distribution<std::int64_t>(0, limit)(random);
    };
    for (int k = 0; k < 60; ++k) {
        const std::int64_t limit = std::int64_t(10) << (k % 60);  // every length up to 18 digits
        const std::string n = itn::hi::cardinal::to_devanagari(number(std::min<std::int64_t>(limit, 999'999'999'999'999'999)));
        written.push_back(n);
        written.push_back(n + "." + itn::hi::cardinal::to_devanagari_str(std::to_string(number(999))));
        // The fraction pass reads at most eleven numerator words: numerators below 10^9.
        const std::string numerator = itn::hi::cardinal::to_devanagari(number(std::min<std::int64_t>(limit, 999'999'999)));
        written.push_back(numerator + "/" + itn::hi::cardinal::to_devanagari(1 + number(limit)));
        written.push_back(itn::hi::cardinal::to_devanagari(1 + number(9'999'999)) + "वें");
    }
    for (const std::string& w : written) {
        const std::string spoken = take(roro_tn_fst(w.c_str(), "hi"));
        EXPECT_FALSE(hasDigit(spoken)) << w << " -> " << spoken;
        // The cardinal pass reads runs of at most 15 words: a longer number (from about
        // 10^14 on) reads back as two numbers, which the telephone pass then joins.
        if (verbalith::splitWords(spoken).size() > 15) continue;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "hi")), w) << spoken;
    }
}

}  // namespace
}  // namespace verbalith
