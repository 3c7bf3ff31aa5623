#include "verbalith/grammars/european_money.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unicode/whitespace.hpp"
#include "verbalith/grammars/language_grammars.hpp"
#include "verbalith/tn/de/ordinal.hpp"

namespace verbalith::grammars {

namespace {

std::vector<int> bytesOf(std::string_view chars) {
    return std::vector<int>(chars.begin(), chars.end());
}

const std::string digitChars = "0123456789";

Transducer digit() {
    return anyOf(digitBytes());
}

Transducer nonzero() {
    return anyOf(nonzeroDigitBytes());
}

// Digits without leading zeros worth 2 or more.
Transducer twoOrMore() {
    return unionOf({anyOf(bytesOf("23456789")), concat({nonzero(), plus(digit())})});
}

// Digits without leading zeros from 1 to `bound`.
Transducer upTo(const std::string& bound) {
    const auto digits = [](std::size_t count) {
        std::vector<Transducer> parts(count, digit());
        return parts.empty() ? accept("") : concat(std::move(parts));
    };
    std::vector<Transducer> forms = {accept(bound)};
    for (std::size_t length = 1; length < bound.size(); ++length) forms.push_back(concat({nonzero(), digits(length - 1)}));
    for (std::size_t i = 0; i < bound.size(); ++i) {
        std::vector<int> lower;
        for (char c = i == 0 ? '1' : '0'; c < bound[i]; ++c) lower.push_back(c);
        if (!lower.empty()) forms.push_back(concat({accept(bound.substr(0, i)), anyOf(lower), digits(bound.size() - i - 1)}));
    }
    return optimize(unionOf(std::move(forms)));
}

// The record of an amount is "a", the units' significant digits, ",", two digits of
// cents and the currency's letter ("a2,02e"); the record of a scaled amount is "s",
// the number ("2.5" or "2"), a blank, the scale word, a blank and the letter ("s2.5
// millionen e"). The classifier only moves digits; the verbalizer speaks them once
// for every currency.
struct CurrencyMark {
    const char* symbol;
    const char* letter;
    const tn::Currency* currency;
};

std::vector<CurrencyMark> marksOf(const tn::MoneyStyle& style) {
    return {{"$", "d", &style.dollar}, {"\xE2\x82\xAC", "e", &style.euro}, {"\xC2\xA3", "p", &style.pound}, {"\xC2\xA5", "y", &style.yen}};
}

// An amount as `read_money_amount` reads it: "a" units "," two digits of cents (one
// digit of a fraction is tens of cents), without the letter.
Transducer amountRecord() {
    std::vector<std::pair<std::string, std::string>> cents;
    for (int d = 0; d < 10; ++d) cents.emplace_back("," + std::string(1, char('0' + d)), "," + std::string(1, char('0' + d)) + "0");
    for (int v = 0; v < 100; ++v) cents.emplace_back("," + threeDigits(v).substr(1), "," + threeDigits(v).substr(1));
    const Transducer split = concat({plus(digit()), unionOf({insert(",00"), rewrites(cents)})});
    const Transducer blanks = star(erase(" "));
    // Cents have two digits: "$1,250" groups its digits with the comma.
    const Transducer commaGroups = concat({nonzero(), repeat(optional(digit()), 2), erase(","), repeat(digit(), 3), insert(",00")});
    return concat({insert("a"), blanks, unionOf({compose(europeanNumber(true, true), optimize(split)), commaGroups}), blanks});
}

// "2,5 millionen": a number part without blanks at its ends, then a scale word.
Transducer scaledRecord(const tn::MoneyStyle& style) {
    const Transducer number = compose(europeanNumber(true, true, false),
                                      optimize(concat({plus(digit()), optional(concat({cross(",", "."), plus(digit())}))})));
    std::vector<Transducer> words;
    for (const std::string_view word : *style.scaleWords) words.push_back(accept(std::string(word)));
    const Transducer blanks = star(erase(" "));
    return concat({insert("s"), blanks, number, blanks, insert(" "), unionOf(std::move(words)), insert(" ")});
}

}  // namespace

Transducer writtenMoney(const MoneyGrammar& money) {
    const Transducer amount = amountRecord();
    const Transducer scaled = scaledRecord(*money.style);
    std::vector<Transducer> forms;
    for (const CurrencyMark& mark : marksOf(*money.style)) {
        forms.push_back(concat({erase(mark.symbol), unionOf({amount, scaled}), insert(mark.letter)}));
    }
    forms.push_back(concat({amount, unionOf({erase("\xE2\x82\xAC"), erase("EUR")}), insert("e")}));
    Transducer any = optimize(unionOf(std::move(forms)));
    if (!money.negative.empty()) any = concat({optional(accept("-")), any});
    return concat({insert("money { value: \""), any, insert("\" }")});
}

Transducer spokenMoney(const MoneyGrammar& money) {
    const tn::MoneyStyle& style = *money.style;
    const auto format = [&](const tn::Currency& currency, int u, int c) { return " " + style.format(u, c, currency); };
    std::vector<Transducer> amounts;
    std::vector<Transducer> many[2];  // by the words of the units: the speller's, the masculine
    for (const CurrencyMark& mark : marksOf(style)) {
        const tn::Currency& currency = *mark.currency;
        std::vector<std::pair<std::string, std::string>> zero, one, tail;
        const std::string name = format(currency, 2, 0);
        for (int c = 0; c < 100; ++c) {
            const std::string cc = threeDigits(c).substr(1) + mark.letter;
            zero.emplace_back("0," + cc, format(currency, 0, c));
            one.emplace_back("1," + cc, format(currency, 1, c));
            tail.emplace_back("," + cc, " " + std::string(currency.majorPlural) + format(currency, 2, c).substr(name.size()));
        }
        amounts.push_back(rewrites(zero));
        amounts.push_back(rewrites(one));
        many[currency.feminine || !money.masculineUnits ? 0 : 1].push_back(rewrites(tail));
    }
    if (!many[0].empty()) amounts.push_back(concat({compose(twoOrMore(), money.numberWords), unionOf(many[0])}));
    if (!many[1].empty()) amounts.push_back(concat({compose(twoOrMore(), *money.masculineUnits), unionOf(many[1])}));

    std::vector<std::pair<std::string, std::string>> spelled;
    for (int d = 0; d < 10; ++d) spelled.emplace_back(std::string(1, char('0' + d)), " " + std::string(style.digits[d]));
    std::vector<Transducer> words, currencies;
    for (const std::string_view word : *style.scaleWords) words.push_back(accept(std::string(word)));
    for (const CurrencyMark& mark : marksOf(style)) {
        currencies.push_back(cross(std::string(" ") + mark.letter, std::string(style.ofWord) + std::string(mark.currency->majorPlural)));
    }
    const std::string point(platform::unicode::trimmingTrailingAscii(style.point, " "));
    const Transducer scaled = concat({money.numberWords, optional(concat({cross(".", point), plus(rewrites(spelled))})),
                                      accept(" "), unionOf(std::move(words)), unionOf(std::move(currencies))});
    const Transducer sign = money.negative.empty() ? accept("") : optional(cross("-", " " + money.negative));
    return concat({erase(" tokens {  money { value: \""), sign,
                   unionOf({concat({erase("a"), optimize(unionOf(std::move(amounts)))}), concat({erase("s"), optimize(scaled)})}),
                   erase("\"  }  } ")});
}

Transducer germanOrdinal(const Transducer& numberWords) {
    std::vector<std::pair<std::string, std::string>> small;
    for (int v = 1; v < 20; ++v) small.emplace_back(std::to_string(v), " " + tn::de::ordinal::ordinal_word_te(static_cast<std::uint32_t>(v)));
    const Transducer fromTwenty = compose(optimize(unionOf({concat({anyOf(bytesOf("23456789")), digit()}),
                                                           concat({nonzero(), digit(), plus(digit())})})),
                                          upTo("4294967295"));
    const Transducer large = concat({compose(fromTwenty, numberWords), insert("ste")});
    const Transducer number = concat({star(erase("0")), unionOf({rewrites(small), large}), erase(".")});
    return concat({insert("ordinal { value: \""), optimize(number), insert("\" }")});
}

Transducer frenchOrdinal(const Transducer& numberWords) {
    // The cardinal words with "ieme" formed from their end: "cinq" and "neuf" change
    // their last letter, a final "e" gives way.
    std::vector<int> letters = {' ', '-'};
    for (int b = 'a'; b <= 'z'; ++b) letters.push_back(b);
    std::vector<int> plain;
    for (const int b : letters) {
        if (b != 'q' && b != 'f' && b != 'e') plain.push_back(b);
    }
    const Transducer ending = concat({star(anyOf(letters)), unionOf({cross("q", "quieme"), cross("f", "vieme"), cross("e", "ieme"),
                                                                    concat({anyOf(plain), insert("ieme")})})});
    const Transducer ieme = compose(numberWords, optimize(ending));
    const auto endings = [](std::initializer_list<const char*> list) {
        std::vector<Transducer> out;
        for (const char* text : list) out.push_back(erase(text));
        return unionOf(std::move(out));
    };
    const Transducer feminine = endings({"\xC3\xA8re", "ere", "re", "nde"});
    const Transducer masculine = endings({"i\xC3\xA8me", "\xC3\xA8me", "ieme", "eme", "er", "nd", "e"});
    const Transducer any = unionOf({feminine, masculine});
    const Transducer fromThree = compose(optimize(unionOf({anyOf(bytesOf("3456789")), concat({nonzero(), plus(digit())})})),
                                         significantUpTo18());
    const Transducer number = concat({star(erase("0")), unionOf({
        concat({erase("1"), feminine, insert(" premiere")}),
        concat({erase("1"), masculine, insert(" premier")}),
        concat({erase("2"), erase("nd"), insert(" second")}),
        concat({erase("2"), erase("nde"), insert(" seconde")}),
        concat({compose(accept("2"), ieme), endings({"\xC3\xA8re", "ere", "re", "i\xC3\xA8me", "\xC3\xA8me", "ieme", "eme", "er", "e"})}),
        concat({compose(fromThree, ieme), any}),
    })});
    return concat({insert("ordinal { value: \""), optimize(number), insert("\" }")});
}

}  // namespace verbalith::grammars
