// The Japanese grammar: written forms to kanji, the reverse of the Japanese
// spoken-to-written passes. Numbers with 十 百 千 万 億 兆 (no 一 before 十, 百 and
// 千), decimals with 点 and kanji digits, fractions with 分の (a whole part joined by
// と), マイナス for a minus sign, パーセント for a percent sign after a number, clock
// times with 時 and 分, numeric dates with 年 月 日, decades, English ordinals with 第,
// ranges with から, weekdays and amounts after a currency sign; everything else is
// copied. Tokens are joined with nothing between them, so each reading stands directly
// against the text around it ("3,500円" is "三千五百円"), and the speech front end gets
// kanji it reads, never Latin digits.
#include "verbalith/grammars/language_grammars.hpp"

#include <string>
#include <vector>

namespace verbalith::grammars {

namespace {

const char* const kanjiDigits[10] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// Up to this many significant digits have a reading: 9999兆9999億9999万9999.
constexpr int longestNumber = 16;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One digit in a place: 0 says nothing, 1 the unit alone ("十"; the ones place "一"),
// any other digit its kanji and the unit.
Transducer place(const std::string& unit, bool nonzero) {
    Pairs pairs;
    if (!nonzero) pairs.emplace_back("0", "");
    pairs.emplace_back("1", unit.empty() ? kanjiDigits[1] : unit);
    for (int d = 2; d < 10; ++d) pairs.emplace_back(std::string(1, char('0' + d)), kanjiDigits[d] + unit);
    return rewrites(pairs);
}

// Exactly `width` digits (1 to 4) of a group below 10,000; `nonzero`: the first is not 0.
Transducer group(int width, bool nonzero) {
    static const std::string units[] = {"", "十", "百", "千"};
    std::vector<Transducer> places = {place(units[width - 1], nonzero)};
    for (int k = width - 2; k >= 0; --k) places.push_back(place(units[k], false));
    return concat(std::move(places));
}

// Significant digits (at most 16, "0" alone for zero) to kanji.
Transducer kanjiNumber() {
    const Transducer lead = unionOf({group(1, true), group(2, true), group(3, true), group(4, true)});
    const Transducer full = group(4, false);
    const Transducer nonzeroFull = unionOf({group(4, true), concat({erase("0"), group(3, true)}),
                                            concat({erase("00"), group(2, true)}), concat({erase("000"), group(1, true)})});
    const auto counted = [&](const std::string& unit) {
        return unionOf({erase("0000"), concat({nonzeroFull, insert(unit)})});
    };
    return optimize(unionOf({
        cross("0", "〇"),
        lead,
        concat({lead, insert("万"), full}),
        concat({lead, insert("億"), counted("万"), full}),
        concat({lead, insert("兆"), counted("億"), counted("万"), full}),
    }));
}

Transducer digitKanji() {
    Pairs pairs;
    for (int d = 0; d < 10; ++d) pairs.emplace_back(std::string(1, char('0' + d)), kanjiDigits[d]);
    return rewrites(pairs);
}

Transducer upTo(const Transducer& part, int most) {
    std::vector<Transducer> lengths = {accept("")};
    for (int n = 1; n <= most; ++n) lengths.push_back(repeat(part, n));
    return optimize(unionOf(std::move(lengths)));
}

Transducer record(const std::string& kind, const std::string& field, const Transducer& value) {
    return token(concat({insert(kind + " { " + field + ": \""), value, insert("\" }")}));
}

Transducer spoken(const std::string& kind, const std::string& field, const Transducer& value) {
    return concat({erase(" tokens {  " + kind + " { " + field + ": \""), value, erase("\"  }  } ")});
}

// A name token the grammar writes itself: the unit after a number it read.
Transducer word(const std::string& text) {
    return token(name(insert(text)));
}

// Values 1 to `last`, with or without one leading zero, to their plain digits.
Transducer numberUpTo(int last) {
    Pairs pairs;
    for (int n = 1; n <= last; ++n) {
        pairs.emplace_back(std::to_string(n), std::to_string(n));
        if (n < 10) pairs.emplace_back("0" + std::to_string(n), std::to_string(n));
    }
    return rewrites(pairs);
}

struct Currency {
    std::string symbol;
    std::string word;
};
const std::vector<Currency>& currencies() {
    static const std::vector<Currency> table = {
        {"¥", "円"}, {"$", "ドル"}, {"€", "ユーロ"}, {"£", "ポンド"},
    };
    return table;
}

const Pairs& weekdays() {
    static const Pairs table = {
        {"(月)", "月曜日"}, {"(火)", "火曜日"}, {"(水)", "水曜日"}, {"(木)", "木曜日"},
        {"(金)", "金曜日"}, {"(土)", "土曜日"}, {"(日)", "日曜日"},
    };
    return table;
}

}  // namespace

LanguageGrammars japaneseGrammars() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    // Written numbers, as the records carry them: significant digits without commas.
    const Transducer plain = optimize(unionOf({accept("0"), concat({nonzero, upTo(digit, longestNumber - 1)})}));
    std::vector<Transducer> groupedForms;
    for (int lead = 1; lead <= 3; ++lead) {
        for (int groups = 1; lead + 3 * groups <= longestNumber; ++groups) {
            groupedForms.push_back(concat({nonzero, repeat(digit, lead - 1),
                                           repeat(concat({erase(","), repeat(digit, 3)}), groups)}));
        }
    }
    const Transducer number = optimize(unionOf({plain, unionOf(std::move(groupedForms))}));
    const Transducer decimalValue = concat({unionOf({number, insert("0")}), accept("."), plus(digit)});
    const Transducer cardinal = record("cardinal", "integer", number);
    const Transducer decimal = record("decimal", "value", concat({number, accept("."), plus(digit)}));
    // A decimal without its whole part (".5") only begins a word: after a name or a
    // number the dot joins what follows ("POSIX.1", "2.6.25").
    const Transducer bareDecimal = weighted(record("decimal", "value", concat({insert("0"), accept("."), plus(digit)})), 0.8f);
    const auto fraction = [&](bool negative) {
        return token(concat({insert("fraction { "), negative ? cross("-", "negative: \"-\" ") : accept(""),
                             optional(concat({insert("integer_part: \""), plain, insert("\" "), erase(" ")})),
                             insert("numerator: \""), plain, insert("\" denominator: \""), erase("/"), plain,
                             insert("\" }")}));
    };

    // A piece costs 1, a reading of digits less: the fewest pieces win, and digits are
    // read as numbers.
    const std::vector<Transducer> letters = {
        weighted(token(name(plus(anyOf(letterBytes())))), 1.0f),
        weighted(token(name(anyOf(punctuationBytes()))), 1.0f),
        weighted(token(name(rewrites(weekdays()))), 0.5f),
        // A printf conversion ("%2$s", "0x%08x") keeps its digits.
        weighted(printfPiece(), 0.5f),
        // A name with digits glued to its letters stays as written, as one piece.
        weighted(token(name(asciiGluedName())), 1.0f),
        // An address or a time stamp with seconds stays as written: a clock said with 時
        // and 分 comes back in characters, never with its colons.
        weighted(token(name(colonJoinedName(2))), 0.5f),
        // A time zone's offset stays as written: said with 時 it would be a time of day.
        weighted(token(name(utcOffsetName())), 0.5f),
        // Numbers joined by slashes that no date reads stay as written (dates cost less).
        weighted(token(name(slashJoinedNumbers())), 0.75f),
    };
    // Zeros in front or more digits than a number can have: read digit by digit.
    const Transducer spelled = unionOf({concat({accept("0"), plus(digit)}), concat({nonzero, repeat(digit, longestNumber), star(digit)})});
    const Transducer hour = rewrites([] {
        Pairs pairs;
        for (int h = 0; h < 24; ++h) {
            pairs.emplace_back(std::to_string(h), std::to_string(h));
            if (h < 10) pairs.emplace_back("0" + std::to_string(h), std::to_string(h));
        }
        return pairs;
    }());
    Pairs sixtyPairs;
    for (int m = 1; m < 60; ++m) sixtyPairs.emplace_back((m < 10 ? "0" : "") + std::to_string(m), std::to_string(m));
    const Transducer sixty = rewrites(sixtyPairs);
    const Transducer zero = cross("00", "0");
    const Transducer seconds = concat({erase(":"), record("cardinal", "integer", unionOf({sixty, zero})), word("秒")});
    const Transducer minutes = unionOf({
        erase(":00"),
        concat({erase(":"), record("cardinal", "integer", sixty), word("分"), optional(seconds)}),
        concat({erase(":"), record("cardinal", "integer", zero), word("分"), seconds}),
    });
    std::vector<Transducer> money;
    for (const Currency& c : currencies()) {
        money.push_back(concat({erase(c.symbol), optional(erase(" ")), unionOf({cardinal, decimal}), word(c.word)}));
    }
    const Transducer year = concat({nonzero, repeat(digit, 3)});
    std::vector<Transducer> dates;
    for (const std::string separator : {"/", "-"}) {
        dates.push_back(concat({record("cardinal", "integer", year), word("年"), erase(separator),
                                record("cardinal", "integer", numberUpTo(12)), word("月"), erase(separator),
                                record("cardinal", "integer", numberUpTo(31)), word("日")}));
    }
    const Transducer plainCardinal = record("cardinal", "integer", plain);
    // Telephone numbers: a leading zero, groups joined by "-", seven digits or more,
    // read digit by digit, group by group: "03-1234-5678" is "〇三、一二三四、五六七八".
    const Transducer sevenDigits = concat({repeat(concat({star(accept("-")), digit}), 7), star(unionOf({digit, accept("-")}))});
    const Transducer phoneShape = compose(optimize(concat({accept("0"), star(digit), plus(concat({accept("-"), plus(digit)}))})),
                                          optimize(sevenDigits));
    const std::vector<Transducer> numbers = {
        weighted(record("telephone", "value", phoneShape), 0.5f),
        weighted(cardinal, 0.9f),
        weighted(record("digits", "value", spelled), 0.9f),
        weighted(decimal, 0.8f),
        weighted(fraction(false), 0.8f),
        weighted(concat({record("cardinal", "integer", hour), word("時"), minutes}), 0.7f),
        weighted(optimize(unionOf(std::move(money))), 0.8f),
        weighted(unionOf(std::move(dates)), 0.7f),
        weighted(concat({plainCardinal, erase("〜"), word("から"), plainCardinal}), 0.8f),
        // Two years joined by "-" ("2004-2005") are a range, read as two numbers: apart, a
        // number and a code led by a zero cost less ("2" and "004-2005" read as a telephone
        // number, digit by digit).
        weighted(concat({record("cardinal", "integer", year), token(name(accept("-"))), record("cardinal", "integer", year)}), 1.2f),
        weighted(concat({word("第"), plainCardinal, unionOf({erase("st"), erase("nd"), erase("rd"), erase("th")})}), 0.8f),
        weighted(concat({record("cardinal", "integer", year), erase("s"), word("年代")}), 0.8f),
        weighted(concat({unionOf({cardinal, decimal}), erase("%"), word("パーセント")}), 0.8f),
    };
    // A minus sign is read only where no digit stands right before it ("3-5" is a
    // range of two numbers, not three and minus five).
    const std::vector<Transducer> signedNumbers = {
        weighted(record("cardinal", "integer", concat({accept("-"), number})), 0.8f),
        weighted(record("decimal", "value", concat({accept("-"), decimalValue})), 0.8f),
        weighted(fraction(true), 0.8f),
        weighted(concat({unionOf({record("cardinal", "integer", concat({accept("-"), number})),
                                  record("decimal", "value", concat({accept("-"), decimalValue}))}),
                         erase("%"), word("パーセント")}),
                 0.8f),
    };
    const Transducer letter = unionOf(letters);
    const Transducer signedNumber = unionOf(signedNumbers);
    // After kana, kanji or a mark a "-" before digits is a minus ("値は-1"); after a Latin
    // letter it joins a name to its number ("UTF-8", "MPEG-2").
    std::vector<int> lastBytesOfCharacters;
    for (int b = 0x80; b <= 0xBF; ++b) lastBytesOfCharacters.push_back(b);
    const Transducer beforeMinus = unionOf({
        weighted(token(name(concat({star(anyOf(letterBytes())), anyOf(lastBytesOfCharacters)}))), 1.0f),
        weighted(token(name(anyOf(punctuationBytes()))), 1.0f),
    });
    const Transducer piece = unionOf({unionOf(numbers), letter, concat({beforeMinus, signedNumber})});
    const Transducer written = unionOf({signedNumber, bareDecimal,
                                        concat({optional(unionOf({signedNumber, bareDecimal})), plus(inputFirst(piece))})});

    std::vector<Transducer> readings = letters;
    readings.push_back(bareDecimal);
    readings.insert(readings.end(), numbers.begin(), numbers.end());
    readings.insert(readings.end(), signedNumbers.begin(), signedNumbers.end());

    const Transducer kanji = kanjiNumber();
    const Transducer minus = optional(cross("-", "マイナス"));
    std::vector<Transducer> spokenParts = {
        verbalizeName(),
        spoken("cardinal", "integer", concat({minus, kanji})),
        spoken("digits", "value", plus(digitKanji())),
        spoken("telephone", "value", concat({plus(digitKanji()), plus(concat({cross("-", "、"), plus(digitKanji())}))})),
        spoken("decimal", "value", concat({minus, kanji, cross(".", "点"), plus(digitKanji())})),
        concat({erase(" tokens {  fraction { "), optional(cross("negative: \"-\" ", "マイナス")),
                optional(concat({erase("integer_part: \""), kanji, cross("\" ", "と")})), erase("denominator: \""), kanji,
                cross("\" numerator: \"", "分の"), kanji, erase("\"  }  } ")}),
    };
    return {sentence(written), optimize(unionOf(spokenParts)), std::nullopt, optimize(unionOf(std::move(readings))),
            spokenParts};
}

}  // namespace verbalith::grammars
