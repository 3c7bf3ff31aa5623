// The Hindi grammars: written forms to Devanagari words, the reverse of the Hindi
// spoken-to-written passes. Cardinals on the Indian scale, decimals with "दशमलव",
// fractions with "बटा" ("सही" after a whole number), ordinals with their ending,
// money, measures, dates with the year in hundreds (also in ranges and before an era
// mark), clock times and the whitelist's titles; ASCII and Devanagari digits are read alike. One spelling per value, the
// standard one; the passes read every spelling anyway.
#include "verbalith/grammars/language_grammars.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace verbalith::grammars {

namespace {

const char* const hindiWords[100] = {
    "शून्य",   "एक",      "दो",       "तीन",     "चार",     "पाँच",     "छह",      "सात",     "आठ",      "नौ",
    "दस",     "ग्यारह",   "बारह",     "तेरह",     "चौदह",    "पंद्रह",    "सोलह",    "सत्रह",    "अठारह",   "उन्नीस",
    "बीस",    "इक्कीस",   "बाईस",     "तेईस",    "चौबीस",   "पच्चीस",   "छब्बीस",  "सत्ताईस",  "अट्ठाईस",  "उनतीस",
    "तीस",    "इकतीस",   "बत्तीस",    "तैंतीस",   "चौंतीस",   "पैंतीस",    "छत्तीस",   "सैंतीस",   "अड़तीस",   "उनतालीस",
    "चालीस",  "इकतालीस", "बयालीस",   "तैंतालीस", "चौवालीस", "पैंतालीस",  "छियालीस", "सैंतालीस", "अड़तालीस", "उनचास",
    "पचास",   "इक्यावन",  "बावन",     "तिरपन",   "चौवन",    "पचपन",     "छप्पन",   "सत्तावन",  "अट्ठावन",  "उनसठ",
    "साठ",    "इकसठ",    "बासठ",     "तिरसठ",   "चौंसठ",    "पैंसठ",     "छियासठ",  "सड़सठ",   "अड़सठ",   "उनहत्तर",
    "सत्तर",   "इकहत्तर",  "बहत्तर",    "तिहत्तर",  "चौहत्तर",  "पचहत्तर",   "छिहत्तर",  "सतत्तर",  "अठहत्तर",  "उनासी",
    "अस्सी",   "इक्यासी",  "बयासी",    "तिरासी",  "चौरासी",   "पचासी",    "छियासी",  "सत्तासी",  "अठासी",   "नवासी",
    "नब्बे",   "इक्यानवे", "बानवे",    "तिरानवे", "चौरानवे",  "पंचानवे",   "छियानवे", "सत्तानवे", "अट्ठानवे", "निन्यानवे",
};

// Every piece below starts with a space; the driver trims and collapses them.
std::string below1000(int n) {
    if (n < 100) return std::string(" ") + hindiWords[n];
    std::string out = std::string(" ") + hindiWords[n / 100] + " सौ";
    if (n % 100 != 0) out += std::string(" ") + hindiWords[n % 100];
    return out;
}

// Two digits before a scale word: `full` reads "00" to "99" ("00" says nothing),
// otherwise "1" to "99".
Transducer pairWithScale(bool full, const std::string& scale) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q = full ? 0 : 1; q < 100; ++q) {
        const std::string digits = full && q < 10 ? "0" + std::to_string(q) : std::to_string(q);
        pairs.emplace_back(digits, q == 0 ? std::string() : std::string(" ") + hindiWords[q] + " " + scale);
    }
    return rewrites(pairs);
}

// Significant digits (at most 18) to words: groups of two digits before the last
// three, named हज़ार, लाख and करोड़; the count of अरब is itself a number below 10^9.
Transducer hindiNumberWords() {
    const Transducer lead = groupWords(false, [](int q) { return below1000(q); });
    const Transducer full = groupWords(true, [](int q) { return q == 0 ? std::string() : below1000(q); });
    const Transducer thousandsTail = concat({pairWithScale(true, "हज़ार"), full});
    const Transducer lakhTail = concat({pairWithScale(true, "लाख"), thousandsTail});
    const Transducer croreTail = concat({pairWithScale(true, "करोड़"), lakhTail});
    const Transducer count = optimize(unionOf({
        lead,
        concat({pairWithScale(false, "हज़ार"), full}),
        concat({pairWithScale(false, "लाख"), thousandsTail}),
        concat({pairWithScale(false, "करोड़"), lakhTail}),
    }));
    return optimize(unionOf({cross("0", " शून्य"), count, concat({count, insert(" अरब"), croreTail})}));
}

// ASCII or Devanagari digits, read as ASCII digits.
Transducer anyDigit() {
    std::vector<std::pair<std::string, std::string>> devanagari;
    for (int d = 0; d < 10; ++d) {
        devanagari.emplace_back(std::string{'\xE0', '\xA5', static_cast<char>(0xA6 + d)}, std::string(1, char('0' + d)));
    }
    return optimize(unionOf({anyOf(digitBytes()), rewrites(devanagari)}));
}

// One character of a word's letter runs: not an ASCII digit, white space or
// punctuation mark, and not a Devanagari digit (U+0966 to U+096F), which is a number.
Transducer letterCharacter() {
    std::vector<int> ascii, lead2, lead3, lead4, continuation, notDigitAfterA5;
    for (const int b : letterBytes()) {
        if (b < 0x80) ascii.push_back(b);
    }
    for (int b = 0xC2; b <= 0xDF; ++b) lead2.push_back(b);
    for (int b = 0xE1; b <= 0xEF; ++b) lead3.push_back(b);
    for (int b = 0xF0; b <= 0xF4; ++b) lead4.push_back(b);
    for (int b = 0x80; b <= 0xBF; ++b) {
        continuation.push_back(b);
        if (b < 0xA6 || b > 0xAF) notDigitAfterA5.push_back(b);
    }
    std::vector<int> afterE0 = continuation;
    afterE0.erase(std::find(afterE0.begin(), afterE0.end(), 0xA5));
    const Transducer cont = anyOf(continuation);
    return optimize(unionOf({
        anyOf(ascii),
        concat({anyOf(lead2), cont}),
        concat({accept("\xE0"), anyOf(afterE0), cont}),
        concat({accept("\xE0\xA5"), anyOf(notDigitAfterA5)}),
        concat({anyOf(lead3), cont, cont}),
        concat({anyOf(lead4), cont, cont, cont}),
    }));
}

Transducer significant(const Transducer& digit) {
    return compose(optimize(plus(digit)), significantUpTo18());
}

// Digits grouped with commas, in threes ("1,000,000") or in the Indian way, twos
// before the last three ("1,50,000"): the significant digits.
Transducer groupedNumber(const Transducer& digit) {
    const Transducer first = compose(digit, anyOf(nonzeroDigitBytes()));
    const Transducer comma = erase(",");
    const Transducer western = concat({first, repeat(optional(digit), 2), plus(concat({comma, repeat(digit, 3)}))});
    const Transducer indian = concat({first, optional(digit), plus(concat({comma, repeat(digit, 2)})), comma, repeat(digit, 3)});
    return compose(optimize(unionOf({western, indian})), significantUpTo18());
}

// "1ला", "2री", "4थे", "6ठा": the ordinals with endings of their own, to their words.
std::vector<std::pair<std::string, std::string>> ownOrdinals() {
    const std::pair<int, std::vector<std::pair<std::string, std::string>>> table[] = {
        {1, {{"ला", "पहला"}, {"ली", "पहली"}, {"ले", "पहले"}}},
        {2, {{"रा", "दूसरा"}, {"री", "दूसरी"}, {"रे", "दूसरे"}}},
        {3, {{"रा", "तीसरा"}, {"री", "तीसरी"}, {"रे", "तीसरे"}}},
        {4, {{"था", "चौथा"}, {"थी", "चौथी"}, {"थे", "चौथे"}}},
        {6, {{"ठा", "छठा"}, {"ठी", "छठी"}, {"ठे", "छठे"}}},
    };
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [digit, endings] : table) {
        for (const auto& [ending, word] : endings) {
            out.emplace_back(std::to_string(digit) + ending, word);
            out.emplace_back(std::string{'\xE0', '\xA5', static_cast<char>(0xA6 + digit)} + ending, word);
        }
    }
    return out;
}

const WhitelistEntries& titles() {
    static const WhitelistEntries entries = {
        {"श्री.", "श्रीमान"}, {"स्मि.", "श्रीमती"}, {"मा.", "मास्टर"}, {"डॉ.", "डॉक्टर"}, {"कु.", "कुमारी"},
    };
    return entries;
}

const std::vector<std::string>& ordinalEndings() {
    static const std::vector<std::string> endings = {"वां", "वीं", "वें", "वाँ"};
    return endings;
}

struct Currency {
    std::string symbol;
    std::string word;
};
// The money pass's currencies, one word each ("₺" is "लीरा").
const std::vector<Currency>& currencies() {
    static const std::vector<Currency> table = {
        {"\xD8\xAF\xD8\xAC", "अल्जीरियाई दिनार"}, {"br", "बेलारूसी रूबल"}, {"元", "चीनी युआन"},
        {"֏", "आर्मेनियाई ड्राम"}, {"ƒ", "अरूबान फ्लोरिन"}, {"tt$", "त्रिनिदाद और टोबैगो डॉलर"},
        {"ush", "युगांडा शिलिंग"}, {"₴", "यूक्रेनी ग्रिव्ना"}, {"bs.", "वेनेजुएलन बोलिवार"},
        {"cyp", "साइप्रस पाउंड"}, {".\xD8\xAF.\xD8\xA8", "बहरीन दिरहम"}, {"₼", "अजरबैजानी मनात"},
        {"fbu", "बुरुंडी फ्रैंक"}, {"ci$", "कैमन आइलैंड्स डॉलर"}, {"l", "लिलांगेनी"}, {"₿", "बिटकॉइन"},
        {"₩", "वॉन"}, {"₺", "लीरा"}, {"€", "यूरो"}, {"$", "डॉलर"}, {"₹", "रुपये"}, {"p", "पैसे"},
    };
    return table;
}

// The measure pass's unit symbols with their first spelling.
const std::vector<std::pair<std::string, std::string>>& units() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"cm\xC2\xB2", "वर्ग सेंटीमीटर"}, {"mm\xC2\xB3", "घन मिलीमीटर"}, {"\xC2\xB5m\xC2\xB2", "वर्ग माइक्रोमीटर"},
        {"ft\xC2\xB3", "घन फीट"}, {"km/h", "किलोमीटर प्रति घंटा"}, {"mi/h", "मील प्रति घंटा"}, {"t", "मीट्रिक टन"},
        {"mm", "मिलीमीटर"}, {"mg", "मिलिग्राम"}, {"\xC2\xB5m", "माइक्रॉन"}, {"\xC2\xB0" "C", "सेल्सियस"},
        {"dg", "डेसिग्राम"}, {"K", "कैल्विन"}, {"km", "किलोमीटर"}, {"ha", "हेक्टेयर"}, {"A", "ऐंपीयर"},
        {"gal", "गैलन"}, {"mo", "महीने"}, {"doz", "दर्जन"}, {"L", "लीटर"}, {"pt", "पिंट"}, {"g", "ग्राम"},
        {"in", "इंच"}, {"ft", "फुट"}, {"ac", "एकड़"}, {"kg", "किग्रा"}, {"m", "मीटर"}, {"yr", "वर्ष"}, {"h", "घंटे"},
    };
    return table;
}

const std::vector<std::string>& months() {
    static const std::vector<std::string> names = {"जनवरी", "फ़रवरी", "मार्च",  "अप्रैल",  "मई",    "जून",
                                                   "जुलाई",  "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
    return names;
}

// Exactly two digits "00" to "99" to the words of their value, with a word after.
Transducer twoDigits(const std::string& after, bool withZero) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q = withZero ? 0 : 1; q < 100; ++q) {
        pairs.emplace_back(threeDigits(q).substr(1), std::string(" ") + hindiWords[q] + after);
    }
    return rewrites(pairs);
}

// A year of four digits in hundreds, as the date pass reads it: 1947 is "उन्नीस सौ
// सैंतालीस".
Transducer yearWords() {
    std::vector<std::pair<std::string, std::string>> hundreds, rest = {{"00", ""}};
    for (int q = 10; q < 100; ++q) hundreds.emplace_back(std::to_string(q), std::string(" ") + hindiWords[q] + " सौ");
    for (int q = 1; q < 100; ++q) rest.emplace_back(threeDigits(q).substr(1), std::string(" ") + hindiWords[q]);
    return concat({rewrites(hundreds), rewrites(rest)});
}

Transducer record(const std::string& kind, const std::string& field, const Transducer& value) {
    return token(concat({insert(kind + " { " + field + ": \""), value, insert("\" }")}));
}

// A word whose ASCII digits touch Devanagari letters ("3डी", "एक्सप्रेशन1", "ओएस2विन"):
// the sentence route keeps it as written, and the way back would not join a number
// read out of it to its letters again.
Transducer gluedDevanagari() {
    std::vector<int> continuation, notDigitAfterA5;
    for (int b = 0x80; b <= 0xBF; ++b) {
        continuation.push_back(b);
        if (b < 0xA6 || b > 0xAF) notDigitAfterA5.push_back(b);
    }
    const Transducer devanagari = unionOf({concat({accept("\xE0\xA4"), anyOf(continuation)}),
                                           concat({accept("\xE0\xA5"), anyOf(notDigitAfterA5)})});
    const Transducer ascii = anyOf(digitBytes());
    const Transducer any = star(unionOf({letterCharacter(), ascii}));
    return optimize(unionOf({concat({any, devanagari, ascii, any}), concat({any, ascii, devanagari, any})}));
}

// A numbered placeholder ("{0}", "{12}") the program fills in: the sentence route keeps
// its digits, and the way back reads no number inside braces.
Transducer numberedPlaceholder() {
    return concat({accept("{"), plus(anyOf(digitBytes())), accept("}")});
}

Transducer spoken(const std::string& kind, const std::string& field, const Transducer& value) {
    return concat({erase(" tokens {  " + kind + " { " + field + ": \""), value, erase("\"  }  } ")});
}

}  // namespace

LanguageGrammars hindiGrammars() {
    const Transducer digit = anyDigit();
    const Transducer number = optimize(unionOf({significant(digit), groupedNumber(digit)}));
    // A range needs numbers without a leading zero: "06-05" is no range.
    const Transducer rangeNumber = compose(optimize(concat({compose(digit, anyOf(nonzeroDigitBytes())), star(digit)})), significantUpTo18());
    std::vector<Transducer> endings;
    for (const std::string& ending : ordinalEndings()) endings.push_back(accept(ending));
    const Transducer ending = optimize(unionOf(std::move(endings)));

    // A piece costs 1, a number less than the letters it is made of: the fewest pieces
    // win, and digits are read as numbers.
    std::vector<Transducer> pieces = {
        // A word with digits glued to its letters is one name too, left as written: it
        // costs less than a number and letters, more than an ordinal ("2री") or a measure.
        weighted(token(name(unionOf({plus(letterCharacter()), gluedName(), gluedDevanagari(), numberedPlaceholder()}))), 1.0f),
        weighted(token(name(anyOf(punctuationBytes()))), 1.0f),
        weighted(record("digits", "value", plus(digit)), 2.0f),  // too long for a number: digit by digit
        weighted(record("cardinal", "integer", number), 0.9f),
        weighted(record("ordinal", "value", concat({number, ending})), 0.85f),
        weighted(record("own_ordinal", "value", rewrites(ownOrdinals())), 0.85f),
        weighted(record("decimal", "value", concat({unionOf({insert("0"), number}), accept("."), plus(digit)})), 0.8f),
        weighted(record("fraction", "value", concat({number, accept("/"), number})), 0.8f),
    };
    // Money: a symbol, then the amount, recorded as the amount, a space and the symbol
    // so that one number reading serves every currency; rupees with two digits after
    // the point are recorded as rupees, the symbol and paise ("5 ₹ 50").
    std::vector<Transducer> moneyValues;
    const Transducer amount = concat({number, optional(concat({accept("."), plus(digit)}))});
    for (const Currency& c : currencies()) {
        const Transducer plain = concat({erase(c.symbol), amount, insert(" " + c.symbol)});
        if (c.symbol != "₹") {
            moneyValues.push_back(plain);
            continue;
        }
        // Paise before a reading with "दशमलव".
        moneyValues.push_back(weighted(plain, 0.05f));
        moneyValues.push_back(concat({erase(c.symbol), number, insert(" " + c.symbol + " "), erase("."), repeat(digit, 2)}));
    }
    pieces.push_back(weighted(record("money", "value", optimize(unionOf(moneyValues))), 0.8f));
    // Measures: a number, a space or none, a unit symbol; or a dimension "10x20".
    std::vector<Transducer> unitSymbols;
    for (const auto& unit : units()) unitSymbols.push_back(accept(unit.first));
    const Transducer unitSymbol = optimize(unionOf(unitSymbols));
    const Transducer decimalNumber = concat({number, optional(concat({accept("."), plus(digit)}))});
    const Transducer gap = unionOf({accept(" "), insert(" ")});
    const Transducer dimension = concat({number, accept("x"), number, optional(concat({gap, unitSymbol}))});
    // Dates: "15 अगस्त, 1947" and "मार्च 5, 2020" (day 1 to 31, four-digit year).
    std::vector<std::pair<std::string, std::string>> dayPairs;
    for (int day = 1; day <= 31; ++day) dayPairs.emplace_back(std::to_string(day), std::to_string(day));
    const Transducer day = compose(optimize(plus(digit)), rewrites(dayPairs));
    std::vector<Transducer> monthNames;
    for (const std::string& month : months()) monthNames.push_back(accept(month));
    const Transducer month = optimize(unionOf(monthNames));
    const Transducer year = compose(optimize(repeat(digit, 4)), optimize(concat({anyOf(nonzeroDigitBytes()), repeat(anyOf(digitBytes()), 3)})));
    const Transducer date = unionOf({concat({day, accept(" "), month, accept(", "), year}),
                                     concat({month, accept(" "), day, accept(", "), year})});
    // Ranges "1947-1950" and era marks "500 ई.पू.", "1947 ई." as the date pass writes them.
    const Transducer era = unionOf({accept(" ई.पू."), accept(" ई.")});
    // A range joins numbers of up to four digits; seven digits or more are a
    // telephone number, unless they are two years.
    const Transducer a = anyOf(digitBytes());
    std::vector<Transducer> rangeShapes;
    for (int first = 1; first <= 4; ++first) {
        for (int second = 1; second <= 4; ++second) {
            if (first + second < 7 || (first == 4 && second == 4)) rangeShapes.push_back(concat({repeat(a, first), accept("-"), repeat(a, second)}));
        }
    }
    const Transducer rangeShape = optimize(unionOf(std::move(rangeShapes)));
    const Transducer range = compose(concat({rangeNumber, accept("-"), rangeNumber}), rangeShape);
    const Transducer yearSpan = unionOf({concat({range, optional(era)}), concat({number, era})});
    // Day, month and year in digits: "15/08/1947", "15-8-1947", "15.08.1947".
    std::vector<std::pair<std::string, std::string>> monthNumbers;
    for (int m = 1; m <= 12; ++m) {
        monthNumbers.emplace_back(std::to_string(m), " " + months()[static_cast<std::size_t>(m - 1)] + ", ");
        if (m < 10) monthNumbers.emplace_back("0" + std::to_string(m), " " + months()[static_cast<std::size_t>(m - 1)] + ", ");
    }
    // In digits a day may carry a leading zero, "05/06/2026", which is not spoken.
    for (int d = 1; d <= 9; ++d) dayPairs.emplace_back("0" + std::to_string(d), std::to_string(d));
    const Transducer paddedDay = compose(optimize(plus(digit)), rewrites(dayPairs));
    std::vector<Transducer> numericDates;
    for (const char* separator : {"/", "-", "."}) {
        numericDates.push_back(concat({paddedDay, erase(separator), compose(optimize(plus(digit)), rewrites(monthNumbers)), erase(separator), year}));
    }
    const Transducer numericDate = optimize(unionOf(std::move(numericDates)));
    // Telephone numbers: seven digits or more in groups (spaces or hyphens), with a
    // leading "+", a group led by a zero, three groups or more, a group of five digits
    // or more, or two groups of three and four; read digit by digit, group by group,
    // zeros kept. Two groups of four are two years.
    const Transducer ascii = anyOf(digitBytes());
    const Transducer apart = anyOf({' ', '-'});
    const Transducer any = star(unionOf({ascii, apart}));
    const Transducer groups = concat({plus(ascii), plus(concat({apart, plus(ascii)}))});
    const Transducer sevenDigits = concat({repeat(concat({star(apart), ascii}), 7), any});
    const Transducer telltale = unionOf({
        concat({any, apart, accept("0"), any}),
        concat({accept("0"), any}),
        concat({plus(ascii), apart, plus(ascii), apart, plus(ascii), any}),
        concat({any, repeat(ascii, 5), any}),
        concat({repeat(ascii, 3), apart, repeat(ascii, 4)}),
        concat({repeat(ascii, 4), apart, repeat(ascii, 3)}),
    });
    const Transducer phoneShape = compose(compose(optimize(groups), optimize(sevenDigits)), optimize(telltale));
    const Transducer phoneDigits = compose(optimize(plus(unionOf({digit, anyOf({' ', '-'})}))), phoneShape);
    // An area code in brackets, "(022) 2345-6789", is read as its first group, as the
    // sentence route reads it: it was a number and a range.
    const Transducer bracketed = compose(concat({erase("("), plus(digit), erase(")"), accept(" "), plus(unionOf({digit, anyOf({' ', '-'})}))}),
                                         phoneShape);
    const Transducer telephone = unionOf({concat({accept("+"), phoneDigits}), phoneDigits, bracketed});
    // A date written year first, "2023-12-31", stays as written, as the sentence route
    // keeps it: its three groups were read as a telephone number.
    const Transducer isoDate = concat({year, accept("-"), anyOf({'0', '1'}), ascii, accept("-"), anyOf({'0', '1', '2', '3'}), ascii});
    pieces.push_back(weighted(token(name(isoDate)), 0.5f));  // in brackets or before a mark too
    // Times: "5:10", "5:10:30", "00:10:30", and a clock's hour with its leading zero ("07:15",
    // "00:00"), said as the hour alone: "00:" before minutes and seconds is a duration.
    std::vector<std::pair<std::string, std::string>> hourPairs, paddedHours;
    for (int hour = 0; hour <= 24; ++hour) hourPairs.emplace_back(std::to_string(hour), std::to_string(hour));
    for (int hour = 1; hour <= 9; ++hour) paddedHours.emplace_back("0" + std::to_string(hour), std::to_string(hour));
    const Transducer hour = unionOf({compose(optimize(plus(digit)), rewrites(hourPairs)),
                                     compose(optimize(repeat(digit, 2)), rewrites(paddedHours))});
    const Transducer sixty = compose(optimize(repeat(digit, 2)),
                                     optimize(concat({anyOf({'0', '1', '2', '3', '4', '5'}), anyOf(digitBytes())})));
    const Transducer time = unionOf({concat({hour, accept(":"), sixty, optional(concat({accept(":"), sixty}))}),
                                     concat({compose(optimize(repeat(digit, 2)), cross("00", "0")), accept(":"), sixty}),
                                     concat({unionOf({accept("00:"), cross("००:", "00:")}), sixty, accept(":"), sixty})});
    pieces.push_back(weighted(record("measure", "value", unionOf({concat({decimalNumber, gap, unitSymbol}), dimension})), 0.8f));
    const std::vector<Transducer> wholeWords = {
        weighted(token(whitelistKeys(titles())), 0.5f),
        // A whole number and a fraction: "2 3/4".
        weighted(record("fraction", "value", concat({number, accept(" "), number, accept("/"), number})), 0.7f),
        weighted(record("date", "value", date), 0.7f),
        weighted(record("date", "value", yearSpan), 0.7f),
        weighted(record("time", "value", time), 0.7f),
        // "10:30 बजे": the spoken time says बजे (or बजकर) itself.
        weighted(record("time", "value", concat({time, erase(" बजे")})), 0.7f),
        weighted(record("date", "value", numericDate), 0.7f),
        weighted(record("telephone", "value", telephone), 0.6f),
        weighted(token(name(isoDate)), 0.5f),
    };
    // A word holding printf conversions stays as written, as the sentence route keeps it.
    const Transducer conversionWord = weighted(printfWord(), 2.5f);
    std::vector<Transducer> readings = pieces;
    readings.insert(readings.end(), wholeWords.begin(), wholeWords.end());
    readings.push_back(conversionWord);
    std::vector<Transducer> words = {inputFirst(unionOf(wholeWords)), inputFirst(conversionWord)};
    words.push_back(wholeRuns(unionOf(std::move(pieces))));

    const Transducer numberWords = hindiNumberWords();
    std::vector<std::pair<std::string, std::string>> digitWords;
    for (int d = 0; d < 10; ++d) digitWords.emplace_back(std::string(1, char('0' + d)), std::string(" ") + hindiWords[d]);
    std::vector<Transducer> spokenParts = {
        verbalizeName(),
        spoken("cardinal", "integer", numberWords),
        spoken("ordinal", "value", concat({numberWords, ending})),
        spoken("decimal", "value", concat({numberWords, cross(".", " दशमलव"), plus(rewrites(digitWords))})),
        spoken("fraction", "value", concat({optional(concat({numberWords, cross(" ", " सही")})), numberWords,
                                             cross("/", " बटा"), numberWords})),
        concat({erase(" tokens {  whitelist { value: \""), whitelistSpoken(titles()), erase("\"  }  } ")}),
        spoken("digits", "value", plus(rewrites(digitWords))),
        spoken("own_ordinal", "value", rewrites([] {
                   std::vector<std::pair<std::string, std::string>> words;
                   for (const auto& entry : ownOrdinals()) words.emplace_back(entry.second, " " + entry.second);
                   return words;
               }())),
        spoken("telephone", "value", concat({optional(cross("+", " प्लस")), plus(rewrites(digitWords)),
                                              star(concat({plus(deleteAnyOf({' ', '-'})), insert(","), plus(rewrites(digitWords))}))})),
    };
    const Transducer pointDigits = concat({cross(".", " दशमलव"), plus(rewrites(digitWords))});
    std::vector<std::pair<std::string, std::string>> currencyWords;
    for (const Currency& c : currencies()) currencyWords.emplace_back(" " + c.symbol, " " + c.word);
    const Transducer paise = concat({erase(" "), twoDigits(" पैसे", true)});
    spokenParts.push_back(spoken("money", "value", concat({numberWords, optional(pointDigits), rewrites(currencyWords), optional(paise)})));
    std::vector<std::pair<std::string, std::string>> unitWords;
    for (const auto& unit : units()) unitWords.emplace_back(unit.first, " " + unit.second);
    const Transducer unitSpoken = rewrites(unitWords);
    const Transducer spokenGap = erase(" ");  // the tagger writes one space before the unit
    spokenParts.push_back(spoken("measure", "value", unionOf({
        concat({numberWords, optional(pointDigits), spokenGap, unitSpoken}),
        concat({numberWords, cross("x", " बाई"), numberWords, optional(concat({spokenGap, unitSpoken}))}),
    })));
    std::vector<std::pair<std::string, std::string>> monthPairs;
    for (const std::string& month : months()) monthPairs.emplace_back(month, " " + month);
    const Transducer monthSpoken = rewrites(monthPairs);
    // In a range or before an era mark a four-digit number is a year, said in hundreds.
    const Transducer d = anyOf(digitBytes());
    const Transducer notFourDigits = unionOf({repeat(d, 1), repeat(d, 2), repeat(d, 3), concat({repeat(d, 5), star(d)})});
    const Transducer yearOrNumber = unionOf({yearWords(), compose(notFourDigits, numberWords)});
    const Transducer eraSpoken = unionOf({cross(" ई.पू.", " ईसा पूर्व"), cross(" ई.", " ईसवी")});
    spokenParts.push_back(spoken("date", "value", unionOf({
        concat({numberWords, erase(" "), monthSpoken, erase(", "), yearWords()}),
        concat({monthSpoken, erase(" "), numberWords, erase(", "), yearWords()}),
        concat({yearOrNumber, cross("-", " से"), yearOrNumber, optional(eraSpoken)}),
        concat({yearOrNumber, eraSpoken}),
    })));
    const Transducer minutes = unionOf({cross("00", " बजे"), concat({insert(" बजकर"), twoDigits(" मिनट", false)})});
    const Transducer seconds = concat({erase(":"), twoDigits(" सेकंड", true)});
    spokenParts.push_back(spoken("time", "value", unionOf({
        concat({numberWords, erase(":"), minutes, optional(seconds)}),
        concat({erase("00:"), twoDigits(" मिनट", true), seconds}),
    })));
    return {sentence(unionOf(std::move(words))), optimize(unionOf(spokenParts)), identity(),
            optimize(unionOf(std::move(readings))), spokenParts};
}

}  // namespace verbalith::grammars
