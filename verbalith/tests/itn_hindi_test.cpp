// Spoken-to-written Hindi: the number-word reader and the ordinal, decimal and
// cardinal passes, alone and in the hi sequence.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/address.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/date.hpp"
#include "verbalith/itn/hi/decimal.hpp"
#include "verbalith/itn/hi/fraction.hpp"
#include "verbalith/itn/hi/measure.hpp"
#include "verbalith/itn/hi/money.hpp"
#include "verbalith/itn/hi/ordinal.hpp"
#include "verbalith/itn/hi/scaled_number.hpp"
#include "verbalith/itn/hi/telephone.hpp"
#include "verbalith/itn/hi/time.hpp"
#include "verbalith/itn/hi/whitelist.hpp"
#include "verbalith/itn/hi/word.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::hi {
namespace {

std::optional<std::int64_t> read(const char* text) {
    const std::vector<std::string_view> words = splitWords(text);
    return cardinal::words_to_number(words);
}

TEST(HindiNumberReader, ReadsCompoundsAndModifiers) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"दो लाख पचास हजार", 250'000},
        {"एक सौ बीस", 120},
        {"पाँच सौ सात", 507},
        {"दो सौ हजार", 200'000},  // split at the larger scale
        {"लाख", 100'000},
        {"शून्य", 0},
        {"छः", 6},
        {"अड़तीस", 38},
        {"नौ अरब सत्तासी करोड़ पैंसठ लाख तैंतालीस हज़ार दो सौ दस", 9'876'543'210},
        {"सवा सौ", 125},
        {"साढ़े तीन सौ", 350},
        {"पौने दो सौ", 175},
        {"डेढ़ हजार", 1'500},
        {"ढाई लाख", 250'000},
        {"सवा लाख", 125'000},
        {"साढ़े तीन", 3},  // without a scale word the fraction is lost
        {"सवा", std::nullopt},
        {"बीस पाँच", std::nullopt},
        {"दो सवा सौ", std::nullopt},
        {"दो किताब", std::nullopt},
        {"", std::nullopt},
        // A scale word comes back only after a larger one; a product past the signed 64-bit
        // range does not read.
        {"अरब अरब अरब", std::nullopt},
        {"सौ सौ", std::nullopt},
        {"हजार सौ हजार", std::nullopt},
        {"हजार सौ", 1'100},
        {"नौ सौ करोड़ अरब", 9'000'000'000'000'000'000},
        {"दस सौ करोड़ अरब", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(read(text), value) << text;
    EXPECT_EQ(cardinal::to_devanagari(-1203), "-१२०३");
    EXPECT_EQ(cardinal::to_devanagari(0), "०");
    EXPECT_EQ(cardinal::to_devanagari_str("a1-9"), "a१-९");
}

using Pass = std::string (*)(std::string_view);

struct PassCase {
    Pass pass;
    const char* spoken;
    const char* written;
};

TEST(HindiNumberPasses, RewriteRunsAndLeaveTheRest) {
    const PassCase cases[] = {
        {&cardinal::process, "एक सौ बीस रुपये", "१२० रुपये"},
        {&cardinal::process, "बीस पच्चीस", "२० २५"},
        {&cardinal::process, "हजार", "१०००"},
        // A lone "दो" ending a sentence is the verb give.
        {&cardinal::process, "मुझे पानी दो", "मुझे पानी दो"},
        {&cardinal::process, "मुझे दस मिनट दो?", "मुझे १० मिनट दो?"},
        {&cardinal::process, "इसे जाने दो", "इसे जाने दो"},
        // Alone, or after a word that a number labels, it is the number.
        {&cardinal::process, "दो", "२"},
        {&cardinal::process, "पृष्ठ दो", "पृष्ठ २"},
        {&cardinal::process, "यह संस्करण दो.", "यह संस्करण २."},
        {&cardinal::process, "अध्याय दो", "अध्याय २"},
        {&cardinal::process, "दो लोग आए", "२ लोग आए"},
        {&cardinal::process, "एक सौ दो", "१०२"},
        {&cardinal::process, "सवा", "सवा"},
        {&cardinal::process, "सवा सौ", "१२५"},
        {&cardinal::process, "पाँच,", "५,"},
        {&cardinal::process, "सौ.", "१००."},
        {&cardinal::process, "मैं दो सौ पचास", "मैं २५०"},
        {&cardinal::process, "एक  \nदो", "१ २"},
        // "एक" before a word is the article; beside a number or ending a clause, the number.
        {&cardinal::process, "आप एक अच्छा कूट-शब्द चुनें", "आप एक अच्छा कूट-शब्द चुनें"},
        {&cardinal::process, "एक नया फ़ोल्डर बनाएँ", "एक नया फ़ोल्डर बनाएँ"},
        {&cardinal::process, "किसी एक खाते में", "किसी एक खाते में"},
        {&cardinal::process, "केवल एक", "केवल १"},
        {&cardinal::process, "संख्या एक.", "संख्या १."},
        {&cardinal::process, "एक, दो और तीन", "१, २ और ३"},
        {&cardinal::process, "पाँच एक लोग", "५ १ लोग"},
        {&cardinal::process, "एक सौ फ़ाइलें", "१०० फ़ाइलें"},
        {&cardinal::process, "पाँच?!", "पाँच?!"},
        // Zero in prose is the word; beside a number, or said alone, the digit.
        {&cardinal::process, "शून्य से भाग देना संभव नहीं", "शून्य से भाग देना संभव नहीं"},
        {&cardinal::process, "अंत में शून्य जोड़ें", "अंत में शून्य जोड़ें"},
        {&cardinal::process, "शून्य का वर्गमूल शून्य है", "शून्य का वर्गमूल शून्य है"},
        {&cardinal::process, "शुन्य अंक हटाएँ", "शुन्य अंक हटाएँ"},
        {&cardinal::process, "शून्य या रिक्त छोड़ें", "शून्य या रिक्त छोड़ें"},
        {&cardinal::process, "ऋणात्मक शून्य", "ऋणात्मक शून्य"},
        {&cardinal::process, "शून्य", "०"},
        {&cardinal::process, "पाँच शून्य लोग", "५ ० लोग"},
        {&cardinal::process, "१ शून्य", "१ ०"},
        {&cardinal::process, "शून्य सात", "० ७"},
        {&cardinal::process, "शून्य से नौ तक", "० से ९ तक"},
        {&cardinal::process, "मान शून्य और एक सौ के बीच", "मान ० और १०० के बीच"},
        {&cardinal::process, "शून्य पर शून्य अपरिभाषित है", "शून्य पर शून्य अपरिभाषित है"},
        {&cardinal::process, "शून्य px", "० px"},
        // A large scale without its count is no number in prose; with one, or alone, it is.
        {&cardinal::process, "हजार विभाजक दिखाएँ", "हजार विभाजक दिखाएँ"},
        {&cardinal::process, "मैंने हजार बार कहा", "मैंने हजार बार कहा"},
        {&cardinal::process, "लाख कोशिशों के बाद", "लाख कोशिशों के बाद"},
        {&cardinal::process, "करोड़ों नहीं, करोड़ लोग", "करोड़ों नहीं, करोड़ लोग"},
        {&cardinal::process, "एक हजार लोग", "१००० लोग"},
        {&cardinal::process, "दो लाख लोग", "२००००० लोग"},
        {&cardinal::process, "हजार पाँच सौ", "१५००"},
        {&cardinal::process, "शून्य. पहली पंक्ति", "०. पहली पंक्ति"},
        {&cardinal::process, "दो, सौ", "२, १००"},  // a run ends at a mark
        // Brackets and the danda close a number as a mark does; an opening bracket starts one.
        {&cardinal::process, "देखें (बारह) पृष्ठ", "देखें (१२) पृष्ठ"},
        {&cardinal::process, "वर्ष (दो हज़ार चौबीस) में", "वर्ष (२०२४) में"},
        {&cardinal::process, "सूची [सात]।", "सूची [७]।"},
        {&cardinal::process, "पृष्ठ (पंद्रह), (सोलह)", "पृष्ठ (१५), (१६)"},
        {&cardinal::process, "कुल चालीस।", "कुल ४०।"},
        {&cardinal::process, "पाँच (छह", "५ (६"},
        {&cardinal::process, "मुझे पानी दो।", "मुझे पानी दो।"},
        {&cardinal::process, "(नमस्ते)", "(नमस्ते)"},
        {&cardinal::process, "एक एक एक एक एक एक एक एक एक एक एक एक एक एक एक एक",
         "१ १ १ १ १ १ १ १ १ १ १ १ १ १ १ १"},
        {&cardinal::process, "दस सौ करोड़ अरब", "१०००००००००० १०००००००००"},
        {&cardinal::process, " \t ", " \t "},
        {&ordinal::process, "पाँचवां", "५वां"},
        {&ordinal::process, "बीसवीं", "२०वीं"},
        {&ordinal::process, "एक सौ पाँचवीं", "१०५वीं"},
        {&ordinal::process, "सौवां", "१००वां"},
        {&ordinal::process, "हज़ारवें", "१०००वें"},
        {&ordinal::process, "पाँचवाँ", "पाँचवाँ"},
        {&ordinal::process, "पाँचवां,", "पाँचवां,"},
        {&ordinal::process, "वां", "वां"},
        {&ordinal::process, "वह   पाँचवां", "वह ५वां"},
        // Only the last ten number words can join the ordinal word.
        {&ordinal::process, "छह सौ एक अरब दो करोड़ तीन लाख चार हजार पाँच सौ पाँचवां", "छह सौ १०२०३०४५०५वां"},
        // A scale word comes back only after a larger one: "सौ सौ" is no number.
        {&ordinal::process, "सौ सौ सौ सौ सौ सौ सौ सौ सौ सौ सौ सौवां", "सौ सौ सौ सौ सौ सौ सौ सौ सौ सौ सौ १००वां"},
        {&cardinal::process, "सौ सौ", "१०० १००"},
        {&cardinal::process, "दो हजार तीन सौ हजार", "२३०० १०००"},
        {&cardinal::process, "एक लाख सौ सौ", "१००१०० १००"},
        {&decimal::process, "दो दशमलव पाँच", "२.५"},
        {&decimal::process, "एक सौ बीस दशमलव शून्य पाँच", "१२०.०५"},
        {&decimal::process, "तीन दशमलव एक चार", "३.१४"},
        {&decimal::process, "सवा सौ दशमलव पाँच", "१२५.५"},
        {&decimal::process, "दशमलव पाँच", "दशमलव पाँच"},
        {&decimal::process, "दो दशमलव", "दो दशमलव"},
        {&decimal::process, "दो दशमलव बीस", "दो दशमलव बीस"},
        {&decimal::process, "बीस पच्चीस दशमलव पाँच", "बीस पच्चीस दशमलव पाँच"},
        {&decimal::process, "एक दशमलव पाँच दशमलव दो", "१.५ दशमलव दो"},
        {&decimal::process, "कुल  दो दशमलव पाँच किलो", "कुल २.५ किलो"},
        // A number before a scale word, written in digits or with a decimal point, is said
        // as the one number it is.
        {&scaled_number::process, "3 करोड़ लोग", "तीन करोड़ लोग"},
        {&scaled_number::process, "कुल 2.5 करोड़, बस", "कुल दो करोड़ पचास लाख, बस"},
        {&scaled_number::process, "३ लाख रुपये", "तीन लाख रुपये"},
        {&scaled_number::process, "140 करोड़", "एक अरब चालीस करोड़"},
        {&scaled_number::process, "दो दशमलव पांच करोड़ रुपये", "दो करोड़ पचास लाख रुपये"},
        {&scaled_number::process, "1.0005 हजार", "1.0005 हजार"},  // no whole number
        {&scaled_number::process, "3, करोड़", "3, करोड़"},
        {&scaled_number::process, "2024  में  बीस दशमलव पांच", "2024  में  बीस दशमलव पांच"},
    };
    for (const auto& [pass, spoken, written] : cases) EXPECT_EQ(pass(spoken), written) << spoken;
    for (const std::int64_t value : {1LL, 99LL, 100LL, 105LL, 150'000LL, 25'000'000LL, 1'400'000'000LL, 123'456'789'012LL}) {
        const std::string words = scaled_number::to_words(value);
        EXPECT_EQ(read(words.c_str()), value) << words;
    }
}

TEST(HindiWordPass, GivesTheTextBackAsItIs) {
    // What the whitelist and cardinal passes would rewrite, and the spacing they would
    // make single, stays.
    for (const char* text : {"डॉक्टर  शर्मा के पास\tपाँच सौ रुपये हैं ", "आधा किलो", "", "  "}) {
        EXPECT_EQ(word::process(text), text) << text;
    }
}

TEST(HindiWordPasses, RewriteFractionsMoneyTitlesTelephonesAndAddresses) {
    const PassCase cases[] = {
        {&whitelist::process, "डॉक्टर शर्मा", "डॉ. शर्मा"},
        {&whitelist::process, "श्रीमती", "स्मि."},
        {&whitelist::process, "आधा  किलो", "१/२ किलो"},
        {&whitelist::process, "डॉक्टर,", "डॉक्टर,"},
        {&whitelist::process, "डॉक्टरों", "डॉक्टरों"},
        {&fraction::process, "तीन चौथाई", "३/४"},
        {&fraction::process, "दो तिहाई", "२/३"},
        {&fraction::process, "सौ चौथाई", "सौ चौथाई"},
        {&fraction::process, "तीन बटा चार", "३/४"},
        {&fraction::process, "एक सौ बटा दो सौ", "१००/२००"},
        {&fraction::process, "बटा चार", "बटा चार"},
        {&fraction::process, "तीन बटा", "तीन बटा"},
        {&fraction::process, "दो सही तीन बटा चार", "२ ३/४"},
        {&fraction::process, "दो सही तीन", "दो सही तीन"},
        {&fraction::process, "साढ़े तीन", "३ १/२"},
        {&fraction::process, "सवा दो", "२ १/४"},
        {&fraction::process, "पौने तीन", "२ ३/४"},
        {&fraction::process, "पौने एक", "० ३/४"},
        {&fraction::process, "साढ़े तीन सौ", "साढ़े तीन सौ"},
        {&fraction::process, "सवा लाख", "सवा लाख"},
        {&fraction::process, "ढाई", "२ १/२"},
        {&fraction::process, "ढाई बजे", "ढाई बजे"},
        {&fraction::process, "डेढ़ सौ", "डेढ़ सौ"},
        {&fraction::process, "सवा", "१/४"},
        {&fraction::process, "साढ़े किलो", "१/२ किलो"},
        {&fraction::process, "एक एक एक एक एक एक एक एक एक एक एक एक बटा चार",
         "एक एक एक एक एक एक एक एक एक एक एक १/४"},
        {&money::process, "पाँच डॉलर", "$५"},
        {&money::process, "बीस यूरो", "€२०"},
        {&money::process, "दस त्रिनिदाद और टोबैगो डॉलर", "tt$१०"},
        {&money::process, "पाँच रुपये पचास पैसे", "₹५.५०"},
        {&money::process, "पाँच रुपये और पचास पैसे", "₹५.५०"},
        {&money::process, "पाँच रुपये पाँच पैसे", "₹५.०५"},
        {&money::process, "पाँच रुपये", "₹५"},
        {&money::process, "पचास पैसे", "p५०"},
        {&money::process, "पाँच रुपये एक सौ पैसे", "₹५ p१००"},
        {&money::process, "ढाई लाख रुपये", "₹२५००००"},
        {&money::process, "साढ़े पाँच रुपये", "₹५"},
        {&money::process, "पाँच दशमलव पाँच रुपये", "₹५.५"},
        {&money::process, "पाँच दशमलव पाँच रुपये पचास पैसे", "₹५.५ p५०"},
        {&money::process, "पाँच दशमलव बीस रुपये", "पाँच दशमलव ₹२०"},
        {&money::process, "पाँच दशमलव रुपये", "पाँच दशमलव रुपये"},
        {&money::process, "मेरे पास पाँच डॉलर हैं", "मेरे पास $५ हैं"},
        {&money::process, "पाँच डॉलर।", "पाँच डॉलर।"},
        {&telephone::process, "९८७ ६५४ ३२१०", "९८७६५४३२१०"},
        {&telephone::process, "९ ८ ७", "९ ८ ७"},
        {&telephone::process, "+ ९१ ९८७६५ ४३२१०", "+९१ ९८७६५४३२१०"},
        {&telephone::process, "प्लस ९ १ ९ ८ ७ ६", "+९१ ९८७६"},
        {&telephone::process, "plus ९ १", "plus ९ १"},
        {&telephone::process, "nine eight seven six", "९८७६"},
        {&telephone::process, "nine eight seven", "nine eight seven"},
        {&telephone::process, "Nine eight seven six", "Nine eight seven six"},
        {&address::process, "९ ८ ७", "९८७"},
        {&address::process, "१२ हाइफ़न ४", "१२-४"},
        {&address::process, "१२ - ४", "१२-४"},
        {&address::process, "१२ बटा ४", "१२/४"},
        {&address::process, "१२ / ४", "१२/४"},
        {&address::process, "१२ हाइफ़न", "१२ हाइफ़न"},
        {&address::process, "१२, ३४", "१२, ३४"},
        {&address::process, "१ २ ३, गली", "१२३, गली"},
        // Two numbers said side by side stay two.
        {&address::process, "१२ ३४, गली", "१२ ३४, गली"},
        {&address::process, "२ ३ दिन", "२ ३ दिन"},
        {&address::process, "२० २५ लोग", "२० २५ लोग"},
        {&telephone::process, "२० २५ लोग", "२० २५ लोग"},
        {&telephone::process, "१०० १५० ९८७", "१०० १५० ९८७"},
        {&telephone::process, "९ ८ ७ ६", "९८७६"},
    };
    for (const auto& [pass, spoken, written] : cases) EXPECT_EQ(pass(spoken), written) << spoken;
}

TEST(HindiDateAndTimePasses, WriteDatesRangesErasAndClockTimes) {
    const PassCase cases[] = {
        {&date::process, "पंद्रह अगस्त", "१५ अगस्त"},
        {&date::process, "पंद्रह अगस्त उन्नीस सौ सैंतालीस", "१५ अगस्त, १९४७"},
        {&date::process, "मार्च पांच दो हज़ार बीस", "मार्च ५, २०२०"},
        {&date::process, "सौ सौ सौ मार्च", "सौ सौ १०० मार्च"},
        {&date::process, "जनवरी दो हज़ार बीस", "जनवरी २०२०"},
        {&date::process, "मार्च की पंद्रह", "मार्च १५"},
        {&date::process, "सन उन्नीस सौ सैंतालीस", "सन १९४७"},
        // A year said in two halves after a year word.
        {&date::process, "सन बीस पच्चीस में", "सन २०२५ में"},
        {&date::process, "वर्ष उन्नीस सैंतालीस", "वर्ष १९४७"},
        {&date::process, "सन बीस पच्चीस तीन", "सन बीस पच्चीस तीन"},
        {&date::process, "उन्नीस सौ सैंतालीस से उन्नीस सौ पचास तक", "१९४७-१९५० तक"},
        {&date::process, "तीन सौ से दो सौ ईसा पूर्व तक", "३००-२०० ई.पू. तक"},
        {&date::process, "पांच सौ ईसा पूर्व", "५०० ई.पू."},
        {&date::process, "पांच अगस्त दो सौ ईस्वी", "५ अगस्त, २०० ई."},
        // A day after the month is one word worth 1 to 31.
        {&date::process, "मार्च पचास दो हज़ार", "मार्च पचास दो हज़ार"},
        {&date::process, "मार्च चालीस दो हज़ार बीस ईस्वी", "मार्च चालीस २०२० ई."},
        {&date::process, "पंद्रह", "पंद्रह"},
        {&date::process, "कल मार्च", "कल मार्च"},
        {&date::process, "दो से कल", "दो से कल"},
        {&date::process, " \n ", " \n "},
        {&time::process, "पांच बजे", "५:००"},
        {&time::process, "पांच बजकर दस मिनट", "५:१०"},
        {&time::process, "पांच बजकर पांच मिनट", "५:०५"},
        {&time::process, "पांच बजकर दस मिनट तीस सेकंड", "५:१०:३०"},
        {&time::process, "दस मिनट तीस सेकंड", "००:१०:३०"},
        {&time::process, "दो घंटा पंद्रह मिनट", "२:१५"},
        {&time::process, "सवा पांच बजे", "५:१५"},
        {&time::process, "साढ़े तीन बजे", "३:३०"},
        // Without an o'clock word only a time of day before it makes a time.
        {&time::process, "साढ़े तीन", "साढ़े तीन"},
        {&time::process, "साढ़े तीन किलो", "साढ़े तीन किलो"},
        {&time::process, "शाम साढ़े सात", "शाम ७:३०"},
        {&time::process, "रात को पौने दस", "रात को ९:४५"},
        {&time::process, "साढ़े तीन सौ", "साढ़े तीन सौ"},
        {&time::process, "पौने चार बजे", "३:४५"},
        {&time::process, "पौने बारह बजे", "११:४५"},
        {&time::process, "पौने एक", "पौने एक"},
        {&time::process, "सवा पांच", "सवा पांच"},
        {&time::process, "ढाई बजे", "२:३०"},
        {&time::process, "दस पंद्रह", "दस पंद्रह"},
        {&time::process, "बीस पच्चीस", "बीस पच्चीस"},
        {&time::process, "सुबह दस पंद्रह", "सुबह १०:१५"},
        {&time::process, "सुबह के दस पंद्रह", "सुबह के १०:१५"},
        {&time::process, "दस पंद्रह किलोमीटर", "दस पंद्रह किलोमीटर"},
        {&time::process, "दस पांच", "दस पांच"},
        {&time::process, "दस मिनट", "दस मिनट"},
        {&time::process, "दो घंटा", "दो घंटा"},
        {&time::process, "एक दस पंद्रह", "एक दस पंद्रह"},
        {&time::process, "१० दस पंद्रह", "१० दस पंद्रह"},
    };
    for (const auto& [pass, spoken, written] : cases) EXPECT_EQ(pass(spoken), written) << spoken;
}

TEST(HindiMeasurePass, WritesNumbersWithUnitSymbols) {
    const PassCase cases[] = {
        {&measure::process, "पांच किलोमीटर", "५ km"},
        {&measure::process, "साठ किलोमीटर प्रति घंटा", "६० km/h"},
        {&measure::process, "तीन दशमलव पांच लीटर", "३.५ L"},
        {&measure::process, "साढ़े तीन मीटर", "३.५ m"},
        {&measure::process, "साढ़े तीन सौ ग्राम", "३५० g"},
        {&measure::process, "सवा दो लीटर", "२.२५ L"},
        {&measure::process, "पौने तीन मीटर", "२.७५ m"},
        {&measure::process, "पौने शून्य मीटर", "-०.२५ m"},
        {&measure::process, "डेढ़ सौ ग्राम", "१५० g"},
        {&measure::process, "डेढ़ ग्राम", "१.५ g"},
        {&measure::process, "ढाई किग्रा", "२.५ kg"},
        {&measure::process, "ढाई सौ ग्राम", "२५० g"},
        {&measure::process, "दस बाई बीस वर्ग सेंटीमीटर", "१०x२० cm²"},
        {&measure::process, "दस बाई बीस", "१०x२०"},
        {&measure::process, "दो घंटे", "२ h"},
        {&measure::process, "किलोमीटर", "किलोमीटर"},
        {&measure::process, "पांच", "पांच"},
        {&measure::process, "पांच बड़े किलोमीटर", "पांच बड़े किलोमीटर"},
        {&measure::process, "बीस पांच किलोमीटर", "बीस ५ km"},
        {&measure::process, "तीन दशमलव लीटर", "तीन दशमलव लीटर"},
        // Each start reads only its own window; the runs that do not read stay words.
        {&measure::process, "एक करोड़ एक लाख एक हजार एक सौ एक बाई दो", "एक करोड़ १०११०१x२"},
        {&measure::process, "एक एक एक एक एक एक एक एक एक एक एक एक एक एक एक सौ किलोमीटर",
         "एक एक एक एक एक एक एक एक एक एक एक एक एक एक १०० km"},
    };
    for (const auto& [pass, spoken, written] : cases) EXPECT_EQ(pass(spoken), written) << spoken;
}

using verbalith::tests::take;

TEST(HindiItnSequence, RunsOrdinalDecimalAndCardinalThroughTheCInterface) {
    const std::pair<const char*, const char*> cases[] = {
        {"दो दशमलव पाँच", "२.५"},
        {"एक सौ बीस दशमलव शून्य पाँच", "१२०.०५"},
        {"पाँचवां", "५वां"},
        {"दो लाख पचास हजार", "२५००००"},
        {"दो ह\xE0\xA5\x9B" "ार", "२०००"},  // the precomposed nukta letter U+095B
        // Words the passes copy keep the spelling of their nukta letters: precomposed
        // (U+095E, U+095C) where the text writes them so, decomposed where it does.
        {"\xE0\xA5\x9E" "ाइल खोलें", "\xE0\xA5\x9E" "ाइल खोलें"},
        {"ब\xE0\xA5\x9C" "ा बदलाव, दो ह\xE0\xA5\x9B" "ार \xE0\xA5\x9E" "ाइलें",
         "ब\xE0\xA5\x9C" "ा बदलाव, २००० \xE0\xA5\x9E" "ाइलें"},
        {"\xE0\xA4\xAB\xE0\xA4\xBC" "ाइल खोलें", "\xE0\xA4\xAB\xE0\xA4\xBC" "ाइल खोलें"},
        // A text that writes them both ways keeps each word's spelling: all came back decomposed.
        {"खि\xE0\xA5\x9C" "की का आकार (चौ\xE0\xA4\xA1\xE0\xA4\xBC" "ाई)",
         "खि\xE0\xA5\x9C" "की का आकार (चौ\xE0\xA4\xA1\xE0\xA4\xBC" "ाई)"},
        {"न\xE0\xA5\x98" "ल करें और छो\xE0\xA4\xA1\xE0\xA4\xBC" "ें", "न\xE0\xA5\x98" "ल करें और छो\xE0\xA4\xA1\xE0\xA4\xBC" "ें"},
        {"\xE0\xA5\x9E" "ाइल दो, \xE0\xA4\xAB\xE0\xA4\xBC" "ोल्डर एक", "\xE0\xA5\x9E" "ाइल २, \xE0\xA4\xAB\xE0\xA4\xBC" "ोल्डर १"},
        {"  मैं   दो सौ पचास  ", "मैं २५०"},
        {"एक ही फ़ाइल", "एक ही फ़ाइल"},
        {"यह एक वैकल्पिक सेटिंग है।", "यह एक वैकल्पिक सेटिंग है।"},
        {"एक हज़ार लोग", "१००० लोग"},
        {"एक सौ पाँचवीं और दो दशमलव पाँच", "१०५वीं और २.५"},
        {"पाँच डॉलर", "$५"},
        {"पाँच रुपये और पचास पैसे", "₹५.५०"},
        {"मेरे पास पाँच डॉलर हैं", "मेरे पास $५ हैं"},
        {"तीन बटा चार", "३/४"},
        {"ऋण एक दशमलव पाँच", "-१.५"},
        {"तापमान ऋण बीस, कल ऋण दस.", "तापमान -२०, कल -१०."},
        {"ऋण", "ऋण"},
        {"दो सही तीन बटा चार", "२ ३/४"},
        {"डॉक्टर शर्मा", "डॉ. शर्मा"},
        {"nine eight seven six", "९८७६"},
        {"प्लस नौ एक नौ आठ सात छह", "+९१ ९८७६"},
        {"मकान बारह हाइफ़न चार", "मकान १२-४"},
        {"पंद्रह अगस्त उन्नीस सौ सैंतालीस", "१५ अगस्त, १९४७"},
        {"उन्नीस सौ सैंतालीस से उन्नीस सौ पचास तक", "१९४७-१९५० तक"},
        {"पांच सौ ईसा पूर्व", "५०० ई.पू."},
        {"साढ़े तीन बजे", "३:३०"},
        {"पौने चार बजे", "३:४५"},
        {"पांच बजकर दस मिनट", "५:१०"},
        {"दस मिनट तीस सेकंड", "००:१०:३०"},
        {"तीन दशमलव पांच लीटर", "३.५ L"},
        {"सवा दो लीटर", "२.२५ L"},
        {"दस बाई बीस वर्ग सेंटीमीटर", "१०x२० cm²"},
        {"साढ़े तीन", "३ १/२"},
        {"साढ़े तीन किलो", "३ १/२ किलो"},
        // Two numbers side by side stay two, unless they are a year.
        {"बीस पच्चीस", "२० २५"},
        {"सन बीस पच्चीस में", "सन २०२५ में"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "hi");
}

}  // namespace
}  // namespace verbalith::itn::hi
