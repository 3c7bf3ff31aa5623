// The Chinese grammars: written forms to hanzi, the reverse of the Chinese spoken-to-
// written passes. Numbers by groups of ten thousand with 十 百 千 万 亿 and 零 where the
// reader expects it (up to 16 digits; longer runs digit by digit), decimals with 点,
// negatives with 负 at the start of a word, fractions with 分之 (a whole part with 又),
// percentages with 百分之, clock times with 点 分 秒, years digit by digit before 年,
// numeric dates as 年 月 日, ordinals with 第, amounts before their currency word and the
// whitelist's abbreviations spelled out. Everything else is copied, spaces included:
// the driver joins Chinese tokens with nothing between them.
#include "verbalith/grammars/language_grammars.hpp"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::grammars {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

const char* const hanziDigits[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// A group below ten thousand in hanzi: the pinyin reading word by word, so both
// routes put 零 and the bare 十 in the same places.
std::string groupHanzi(int n) {
    static const std::map<std::string, std::string> hanzi = {
        {"ling", "零"}, {"yi", "一"}, {"er", "二"},   {"san", "三"}, {"si", "四"},   {"wu", "五"},  {"liu", "六"},
        {"qi", "七"},   {"ba", "八"}, {"jiu", "九"}, {"shi", "十"}, {"bai", "百"}, {"qian", "千"},
    };
    std::istringstream words(tn::zh::wan_group_to_words(static_cast<std::uint64_t>(n)));
    std::string out, word;
    while (words >> word) out += hanzi.at(word);
    return out;
}

Transducer digitHanzi() {
    Pairs pairs;
    for (int d = 0; d < 10; ++d) pairs.emplace_back(std::string(1, char('0' + d)), hanziDigits[d]);
    return rewrites(pairs);
}

// One nonzero digit (from `lowest` on) to its hanzi, then `place`.
Transducer nonzeroHanzi(const std::string& place = "", int lowest = 1) {
    Pairs pairs;
    for (int d = lowest; d < 10; ++d) pairs.emplace_back(std::string(1, char('0' + d)), hanziDigits[d] + place);
    return rewrites(pairs);
}

// The number words below, digit by digit (a table of every group would be thousands
// of times larger). Each reads a fixed count of digits and says what the group says.
struct GroupWords {
    Transducer zero = cross("0", "");
    Transducer unit = unionOf({cross("0", ""), nonzeroHanzi()});
    // "cd" after 百: 00 says nothing, 05 is 零五, 15 is 一十五.
    Transducer afterHundred = unionOf({cross("00", ""), concat({nonzeroHanzi("十"), unit}),
                                       concat({zero, insert("零"), nonzeroHanzi()})});
    // "bcd" after 千: 零 once for missing hundreds before what remains.
    Transducer afterThousand = unionOf({
        concat({nonzeroHanzi("百"), afterHundred}),
        cross("000", ""),
        concat({zero, insert("零"), nonzeroHanzi("十"), unit}),
        concat({zero, zero, insert("零"), nonzeroHanzi()}),
    });
    // 10 to 99 as a whole group: the bare 十 for 10 to 19.
    Transducer tens = unionOf({concat({cross("1", "十"), unit}), concat({nonzeroHanzi("十", 2), unit})});
    // "bcd" worth 1 to 999, leading zeros said as nothing.
    Transducer belowThousand = unionOf({concat({nonzeroHanzi("百"), afterHundred}), concat({zero, tens}),
                                        concat({zero, zero, nonzeroHanzi()})});
    // "abcd" worth 1 to 9999.
    Transducer nonzeroFour = unionOf({concat({nonzeroHanzi("千"), afterThousand}), concat({zero, belowThousand})});
    // One to four digits without a leading zero.
    Transducer lead = unionOf({nonzeroHanzi(), tens, concat({nonzeroHanzi("百"), afterHundred}),
                               concat({nonzeroHanzi("千"), afterThousand})});
    // The last four digits after a scale: 零 before a remainder below 1000.
    Transducer rest = unionOf({cross("0000", ""), concat({nonzeroHanzi("千"), afterThousand}),
                               concat({zero, insert("零"), belowThousand})});
    // The four digits before 万 after a 亿: no 零 between two scales.
    Transducer wans = unionOf({cross("0000", ""), concat({nonzeroFour, insert("万")})});
};

// Significant digits, 1 to 16 of them, to hanzi: a leading group of one to four
// digits, then the scales 万 and 亿 (万亿 above 10^12). 零 stands before a last group
// below 1000 that follows a scale, never between two scale groups.
Transducer chineseNumberWords() {
    const GroupWords g;
    return optimize(unionOf({
        cross("0", "零"),
        g.lead,
        concat({g.lead, insert("万"), g.rest}),
        concat({g.lead, insert("亿"), g.wans, g.rest}),
        concat({g.lead, insert("万"), g.rest, insert("亿"), g.wans, g.rest}),
    }));
}

struct Currency {
    std::string sign;
    std::string word;
};
// "US$" and "JPY¥" before "$" and "¥": the longer sign is one piece.
const std::vector<Currency>& currencies() {
    static const std::vector<Currency> table = {
        {"US$", "美元"}, {"$", "美元"}, {"€", "欧元"}, {"£", "英镑"}, {"JPY¥", "日元"},
        {"¥", "元"},     {"₩", "韩元"}, {"₹", "印度卢布"},
    };
    return table;
}

// The names of devices, formats and protocols (USB, URL, PDF, GPS, IP, VPN, LED, DVD, CD) are left
// as written: Chinese says them by their letters, and a listener hears 通用串行总线 as another word.
const WhitelistEntries& abbreviations() {
    static const WhitelistEntries entries = {
        {"GMAT", "研究生管理专业入学考试"}, {"GRE", "美国研究生入学考试"}, {"SNS", "社会性网络服务"},
        {"DNA", "脱氧核糖核酸"}, {"GPA", "平均学分绩点"}, {"ATM", "自动取款机"}, {"CEO", "首席执行官"},
        {"HR", "人力资源"}, {"RNA", "核糖核酸"}, {"POS机", "刷卡机"}, {"PhD", "博士"},
    };
    return entries;
}

bool isAsciiLetter(int b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

bool isAsciiWhiteSpace(int b) {
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

std::vector<int> bytes(bool (*keep)(int)) {
    std::vector<int> out;
    for (int b = 1; b <= 244; ++b) {
        if (keep(b)) out.push_back(b);
    }
    return out;
}

Transducer field(const std::string& name, const Transducer& value) {
    return concat({insert(name + ": \""), value, insert("\" ")});
}

Transducer record(const std::string& kind, const Transducer& fields) {
    return token(concat({insert(kind + " { "), fields, insert("}")}));
}

Transducer valueRecord(const std::string& kind, const Transducer& value) {
    return record(kind, field("value", value));
}

// A serialized record as the driver writes it, with its fields in this order.
Transducer spokenRecord(const std::string& kind, const std::vector<std::pair<std::string, Transducer>>& fields) {
    std::vector<Transducer> parts = {erase(" tokens {  " + kind + " { ")};
    for (const auto& [name, value] : fields) parts.push_back(concat({erase(name + ": \""), value, erase("\" ")}));
    parts.push_back(erase(" }  } "));
    return concat(std::move(parts));
}

}  // namespace

LanguageGrammars chineseGrammars() {
    const Transducer digit = anyOf(digitBytes());
    // Digits, or digits grouped by "," in threes, to at most 16 significant digits.
    const Transducer grouped =
        concat({anyOf(nonzeroDigitBytes()), optional(digit), optional(digit), plus(concat({erase(","), repeat(digit, 3)}))});
    Transducer upTo16 = digit;
    for (int i = 1; i < 16; ++i) upTo16 = unionOf({upTo16, repeat(digit, i + 1)});
    const Transducer significant16 = compose(significantUpTo18(), optimize(upTo16));
    // A digit string led by a zero ("007", the "00" of "0x00aa") is no number: it is
    // read digit by digit, so its zeros come back.
    const Transducer noLeadingZero = unionOf({accept("0"), concat({anyOf(nonzeroDigitBytes()), star(digit)})});
    const Transducer number =
        optimize(unionOf({compose(optimize(noLeadingZero), significant16), compose(optimize(grouped), significant16)}));
    const Transducer decimal = concat({number, accept("."), plus(digit)});
    const Transducer largeUnit = unionOf({accept("万"), accept("亿")});
    const Transducer fourDigitYear = repeat(digit, 4);
    const Transducer rangeYear = concat({anyOf(nonzeroDigitBytes()), repeat(digit, 3)});
    Pairs monthPairs, dayPairs, hourPairs;
    for (int v = 1; v <= 31; ++v) {
        std::vector<std::string> spellings = {std::to_string(v)};
        if (v < 10) spellings.push_back("0" + std::to_string(v));
        for (const std::string& written : spellings) {
            if (v <= 12) monthPairs.emplace_back(written, written);
            dayPairs.emplace_back(written, written);
        }
    }
    for (int h = 0; h <= 24; ++h) {
        hourPairs.emplace_back(std::to_string(h), std::to_string(h));
        if (h < 10) hourPairs.emplace_back("0" + std::to_string(h), "0" + std::to_string(h));
    }
    const Transducer month = rewrites(monthPairs), day = rewrites(dayPairs), hour = rewrites(hourPairs);
    const Transducer sixty = concat({anyOf({'0', '1', '2', '3', '4', '5'}), digit});

    // A piece costs 1, a reading less than the pieces it would otherwise be: the
    // fewest pieces win, and every digit is read. A reading that ends in a sign ("¥",
    // "%") costs less than the bare number, which could leave that sign to the
    // neighbouring piece for free.
    const Transducer spaceToken =
        weighted(token(name(concat({plus(deleteAnyOf(bytes(isAsciiWhiteSpace))), insert(" ")}))), 1.0f);
    const auto isOther = [](int b) { return !isAsciiLetter(b) && !isAsciiWhiteSpace(b) && !(b >= '0' && b <= '9'); };
    std::vector<Transducer> moneyValues;
    const Transducer amount = concat({number, optional(concat({accept("."), plus(digit)})), optional(largeUnit)});
    for (const Currency& c : currencies()) moneyValues.push_back(concat({erase(c.sign), amount, insert(" " + c.sign)}));
    const auto dateWith = [&](const std::string& separator) {
        return unionOf({
            concat({field("year", fourDigitYear), erase(separator), field("month", month), erase(separator), field("day", day)}),
            concat({field("day", day), erase(separator), field("month", month), erase(separator), field("year", fourDigitYear)}),
        });
    };
    const Transducer fractionFields = concat({field("numerator", number), erase("/"), field("denominator", number)});
    // Telephone numbers, read digit by digit: groups joined by "-" with seven digits or
    // more, the first group led by a zero or not of four digits (a year); or a mobile
    // number of eleven digits, "1" and "3" to "9" first.
    const Transducer sevenDigits = concat({repeat(concat({star(accept("-")), digit}), 7), star(unionOf({digit, accept("-")}))});
    const Transducer firstGroup = unionOf({concat({accept("0"), star(digit)}), digit, repeat(digit, 2), repeat(digit, 3),
                                           concat({repeat(digit, 5), star(digit)})});
    const Transducer phoneGroups = compose(optimize(concat({firstGroup, plus(concat({accept("-"), plus(digit)}))})), optimize(sevenDigits));
    const Transducer mobile = concat({accept("1"), anyOf({'3', '4', '5', '6', '7', '8', '9'}), repeat(digit, 9)});
    std::vector<Transducer> pieces = {
        spaceToken,
        weighted(token(name(plus(anyOf(bytes(isAsciiLetter))))), 1.0f),
        weighted(token(name(plus(anyOf(bytes(isOther))))), 1.0f),
        // A printf conversion ("%2$s", "0x%08x") keeps its digits.
        weighted(printfPiece(), 0.5f),
        // A name with digits glued to its letters stays as written, as one piece.
        weighted(token(name(asciiGluedName())), 1.0f),
        // An address stays as written; a clock time with its seconds is still read.
        weighted(token(name(colonJoinedName(3))), 0.5f),
        weighted(token(name(utcOffsetName())), 0.5f),
        // Numbers joined by slashes that no date reads stay as written (dates cost less).
        weighted(token(name(slashJoinedNumbers())), 0.75f),
        weighted(valueRecord("digits", plus(digit)), 1.5f),  // too long for a number, or led by a zero
        weighted(valueRecord("cardinal", number), 0.9f),
        // Two years joined by "-" ("2014-2017") are a range, read as two numbers: apart, a
        // number and the rest read as a telephone number ("2" and "014-2017") cost less.
        weighted(concat({valueRecord("cardinal", rangeYear), token(name(accept("-"))), valueRecord("cardinal", rangeYear)}), 1.2f),
        weighted(valueRecord("decimal", decimal), 0.8f),
        weighted(valueRecord("percent", concat({unionOf({number, decimal}), accept("%")})), 0.75f),
        weighted(valueRecord("ordinal", concat({number, unionOf({erase("st"), erase("nd"), erase("rd"), erase("th")})})), 0.85f),
        weighted(valueRecord("year", concat({plus(digit), erase("年")})), 0.85f),
        weighted(valueRecord("time", concat({hour, accept(":"), sixty, optional(concat({accept(":"), sixty}))})), 0.8f),
        weighted(record("fraction", unionOf({fractionFields, concat({field("integer_part", number), erase("又"), fractionFields})})), 0.8f),
        weighted(valueRecord("money", optimize(unionOf(std::move(moneyValues)))), 0.7f),
        weighted(record("date", unionOf({dateWith("-"), dateWith("/")})), 0.7f),
        weighted(token(whitelistKeys(abbreviations())), 0.9f),
        weighted(valueRecord("telephone", unionOf({phoneGroups, mobile})), 0.6f),
        // "90年代" is a decade, said as a number.
        weighted(valueRecord("decade", concat({anyOf(nonzeroDigitBytes()), accept("0"), erase("年代")})), 0.8f),
    };
    // A minus sign makes a number negative only at the start of a word: "138-1234" is
    // two numbers.
    const Transducer negative = unionOf({
        weighted(valueRecord("cardinal", concat({accept("-"), number})), 0.9f),
        weighted(valueRecord("decimal", concat({accept("-"), decimal})), 0.8f),
        weighted(valueRecord("percent", concat({accept("-"), unionOf({number, decimal}), accept("%")})), 0.75f),
    });
    std::vector<Transducer> readings = pieces;
    readings.push_back(negative);
    std::vector<Transducer> steps = pieces;
    steps.push_back(concat({spaceToken, negative}));
    const Transducer classify = optimize(concat({optional(negative), star(inputFirst(unionOf(std::move(steps))))}));

    const Transducer numberWords = chineseNumberWords();
    const Transducer digits = plus(digitHanzi());
    const Transducer minus = optional(cross("-", "负"));
    const Transducer point = cross(".", "点");
    Pairs monthWords, dayWords, hourWords, sixtyWords, currencyWords;
    for (const auto& [written, value] : monthPairs) monthWords.emplace_back(written, groupHanzi(std::stoi(value)) + "月");
    for (const auto& [written, value] : dayPairs) dayWords.emplace_back(written, groupHanzi(std::stoi(value)) + "日");
    for (const auto& [written, value] : hourPairs) {
        const int h = std::stoi(value);
        hourWords.emplace_back(written, (h == 0 ? std::string("零") : groupHanzi(h)) + "点");
    }
    for (int m = 0; m < 60; ++m) {
        sixtyWords.emplace_back(threeDigits(m).substr(1), m == 0 ? "零" : m < 10 ? "零" + groupHanzi(m) : groupHanzi(m));
    }
    for (const Currency& c : currencies()) currencyWords.emplace_back(" " + c.sign, c.word);
    const Transducer sixtySpoken = rewrites(sixtyWords);
    const Transducer anyByte = anyOf(bytes([](int) { return true; }));
    const std::vector<Transducer> spokenParts = {
        concat({erase(" tokens { name: \""), plus(anyByte), erase("\"  } ")}),
        spokenRecord("digits", {{"value", digits}}),
        spokenRecord("cardinal", {{"value", concat({minus, numberWords})}}),
        spokenRecord("decimal", {{"value", concat({minus, numberWords, point, digits})}}),
        spokenRecord("percent",
                     {{"value", concat({minus, insert("百分之"), numberWords, optional(concat({point, digits})), erase("%")})}}),
        spokenRecord("ordinal", {{"value", concat({insert("第"), numberWords})}}),
        spokenRecord("year", {{"value", concat({digits, insert("年")})}}),
        spokenRecord("time", {{"value", concat({rewrites(hourWords), erase(":"), sixtySpoken, insert("分"),
                                                optional(concat({erase(":"), sixtySpoken, insert("秒")}))})}}),
        spokenRecord("fraction", {{"denominator", concat({numberWords, insert("分之")})}, {"numerator", numberWords}}),
        spokenRecord("fraction", {{"integer_part", concat({numberWords, insert("又")})},
                                  {"denominator", concat({numberWords, insert("分之")})},
                                  {"numerator", numberWords}}),
        spokenRecord("money", {{"value", concat({numberWords, optional(concat({point, digits})), optional(largeUnit),
                                                 rewrites(currencyWords)})}}),
        spokenRecord("date", {{"year", concat({digits, insert("年")})}, {"month", rewrites(monthWords)}, {"day", rewrites(dayWords)}}),
        concat({erase(" tokens {  whitelist { value: \""), whitelistSpoken(abbreviations()), erase("\"  }  } ")}),
        spokenRecord("telephone", {{"value", concat({digits, star(concat({cross("-", "，"), digits}))})}}),
        spokenRecord("decade", {{"value", concat({numberWords, insert("年代")})}}),
    };
    return {classify, optimize(unionOf(spokenParts)), std::nullopt, optimize(unionOf(std::move(readings))), spokenParts};
}

}  // namespace verbalith::grammars
