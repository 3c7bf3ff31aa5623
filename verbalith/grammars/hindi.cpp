// The Hindi grammars: written forms to Devanagari words, the reverse of the Hindi
// spoken-to-written passes. Cardinals on the Indian scale, decimals with "दशमलव",
// fractions with "बटा", ordinals with their ending and the whitelist's titles; ASCII
// and Devanagari digits are read alike. One spelling per value, the standard one;
// the passes read every spelling anyway.
#include "verbalith/grammars/language_grammars.hpp"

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

Transducer significant(const Transducer& digit) {
    return compose(optimize(plus(digit)), significantUpTo18());
}

const WhitelistEntries& titles() {
    static const WhitelistEntries entries = {
        {"श्री.", "श्रीमान"}, {"स्मि.", "श्रीमती"}, {"मा.", "मास्टर"}, {"डॉ.", "डॉक्टर"}, {"कु.", "कुमारी"},
    };
    return entries;
}

const std::vector<std::string>& ordinalEndings() {
    static const std::vector<std::string> endings = {"वां", "वीं", "वें"};
    return endings;
}

Transducer record(const std::string& kind, const std::string& field, const Transducer& value) {
    return token(concat({insert(kind + " { " + field + ": \""), value, insert("\" }")}));
}

Transducer spoken(const std::string& kind, const std::string& field, const Transducer& value) {
    return concat({erase(" tokens {  " + kind + " { " + field + ": \""), value, erase("\"  }  } ")});
}

}  // namespace

LanguageGrammars hindiGrammars() {
    const Transducer digit = anyDigit();
    const Transducer number = significant(digit);
    std::vector<Transducer> endings;
    for (const std::string& ending : ordinalEndings()) endings.push_back(accept(ending));
    const Transducer ending = optimize(unionOf(std::move(endings)));

    // A piece costs 1, a number less than the letters it is made of: the fewest pieces
    // win, and digits are read as numbers.
    std::vector<Transducer> pieces = {
        weighted(token(name(plus(anyOf(letterBytes())))), 1.0f),
        weighted(token(name(anyOf(punctuationBytes()))), 1.0f),
        weighted(token(name(plus(anyOf(digitBytes())))), 2.0f),  // too long for a number
        weighted(record("cardinal", "integer", number), 0.9f),
        weighted(record("ordinal", "value", concat({number, ending})), 0.85f),
        weighted(record("decimal", "value", concat({unionOf({insert("0"), number}), accept("."), plus(digit)})), 0.8f),
        weighted(record("fraction", "value", concat({number, accept("/"), number})), 0.8f),
    };
    const std::vector<Transducer> wholeWords = {weighted(token(whitelistKeys(titles())), 0.5f)};
    std::vector<Transducer> readings = pieces;
    readings.insert(readings.end(), wholeWords.begin(), wholeWords.end());
    std::vector<Transducer> words = wholeWords;
    words.push_back(plus(unionOf(std::move(pieces))));

    const Transducer numberWords = hindiNumberWords();
    std::vector<std::pair<std::string, std::string>> digitWords;
    for (int d = 0; d < 10; ++d) digitWords.emplace_back(std::string(1, char('0' + d)), std::string(" ") + hindiWords[d]);
    std::vector<Transducer> spokenParts = {
        verbalizeName(),
        spoken("cardinal", "integer", numberWords),
        spoken("ordinal", "value", concat({numberWords, ending})),
        spoken("decimal", "value", concat({numberWords, cross(".", " दशमलव"), plus(rewrites(digitWords))})),
        spoken("fraction", "value", concat({numberWords, cross("/", " बटा"), numberWords})),
        concat({erase(" tokens {  whitelist { value: \""), whitelistSpoken(titles()), erase("\"  }  } ")}),
    };
    return {sentence(unionOf(std::move(words))), optimize(unionOf(spokenParts)), identity(),
            optimize(unionOf(std::move(readings))), spokenParts};
}

}  // namespace verbalith::grammars
