#include "verbalith/grammars/language_grammars.hpp"

#include <algorithm>
#include <fst/arcsort.h>
#include <fst/compose.h>

namespace verbalith::grammars {

namespace {

// The largest byte of well-formed UTF-8.
constexpr int largestByte = 244;

bool isAsciiWhiteSpace(int b) {
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

bool isAsciiPunctuation(int b) {
    return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E);
}

std::vector<int> bytesWhere(bool (*keep)(int)) {
    std::vector<int> out;
    for (int b = 1; b <= largestByte; ++b) {
        if (keep(b)) out.push_back(b);
    }
    return out;
}

}  // namespace

std::vector<int> letterBytes() {
    return bytesWhere([](int b) { return !isAsciiWhiteSpace(b) && !isAsciiPunctuation(b) && !(b >= '0' && b <= '9'); });
}

std::vector<int> punctuationBytes() {
    return bytesWhere(isAsciiPunctuation);
}

Transducer token(const Transducer& record) {
    return concat({insert("tokens { "), record, insert(" } ")});
}

Transducer name(const Transducer& value) {
    return concat({insert("name: \""), value, insert("\"")});
}

Transducer wholeRuns(const Transducer& piece) {
    // A label that no UTF-8 text holds (0xFF) marks the cuts: the pieces read it after
    // themselves, and `cuts` writes it only where no run goes on across it. A number's
    // mark between digits ("1.000", "2,5") holds its run together too.
    constexpr int cutMark = 0xFF;
    enum : int {
        other, letter, digit, digitMark,                  // the last byte read, no cut after it
        cutOther, cutLetter, cutDigit, cutDigitMark,      // a cut after it
        cutDigitThenMark,                                 // a cut after a digit, then "." or ","
        states
    };
    const auto kindOf = [](int b) {
        return b >= '0' && b <= '9' ? digit : isAsciiWhiteSpace(b) || isAsciiPunctuation(b) ? other : letter;
    };
    Transducer cuts;
    for (int s = 0; s < states; ++s) cuts.AddState();
    cuts.SetStart(other);
    for (int s = 0; s < states; ++s) {
        for (int b = 1; b <= largestByte; ++b) {
            const int kind = kindOf(b);
            const bool mark = b == '.' || b == ',';
            if ((s == cutLetter && kind == letter) || ((s == cutDigit || s == cutDigitMark || s == cutDigitThenMark) && kind == digit)) {
                continue;
            }
            int to = kind;
            if (mark && s == digit) to = digitMark;
            if (mark && s == cutDigit) to = cutDigitThenMark;
            cuts.AddArc(s, Arc(b, b, 0.0f, to));
        }
        if (s < cutOther) cuts.AddArc(s, Arc(0, cutMark, 0.0f, s + cutOther));
        if (s == cutDigitThenMark) cuts.AddArc(s, Arc(0, cutMark, 0.0f, cutDigitMark));
        if (s >= cutOther && s < cutDigitThenMark) cuts.SetFinal(s, 0.0f);
    }
    // Digits and marks that no piece reads whole ("1.2.3", "v2.0.1") are still read,
    // in the pieces they are made of, at a price above any whole reading.
    const Transducer d = anyOf(digitBytes());
    const Transducer numberRun = concat({plus(d), plus(concat({anyOf({'.', ','}), plus(d)}))});
    const Transducer brokenRun = weighted(compose(optimize(numberRun), optimize(plus(piece))), 5.0f);
    const Transducer marked = plus(concat({inputFirst(unionOf({piece, brokenRun})), erase(std::string(1, char(cutMark)))}));
    return compose(cuts, optimize(marked));
}

namespace {

// `hyphenated`: a hyphen between a letter and a digit glues them too ("UTF-8", "ISO-8859-1").
Transducer gluedName(bool hyphenated) {
    std::vector<int> letters;
    for (int b = 'A'; b <= 'Z'; ++b) letters.push_back(b);
    for (int b = 'a'; b <= 'z'; ++b) letters.push_back(b);
    // Its runs take the other letters too, and the quotes and no-break spaces that the
    // runs' cuts count with them ("»bzip2", "rép1", "l’IPv6").
    std::vector<int> alnum = letterBytes(), hex = digitBytes();
    alnum.insert(alnum.end(), hex.begin(), hex.end());
    for (const char c : std::string_view("abcdefABCDEF")) hex.push_back(c);
    const std::vector<int> joiners = {'_', '-', '.', '/'};
    std::vector<int> allowed = alnum;
    allowed.insert(allowed.end(), joiners.begin(), joiners.end());
    const Transducer run = plus(anyOf(alnum));
    const Transducer shape = concat({run, star(concat({anyOf(joiners), run}))});
    const Transducer digit = anyOf(digitBytes()), any = star(anyOf(allowed));
    // An ASCII letter or "_" right before a digit ("BPF_REG_1"), or a hexadecimal number
    // ("0xFF"): digits before letters alone are a number and its unit ("10GB"), which the
    // measure taggers read or leave to the number.
    std::vector<Transducer> glues = {concat({any, anyOf(letters), digit, any}), concat({any, accept("_"), digit, any}),
                                     concat({accept("0x"), plus(anyOf(hex)), any})};
    if (hyphenated) {
        // Not before a decimal, which is read ("kbd-0.94").
        std::vector<int> noPoint;
        for (const int b : allowed) {
            if (b != '.') noPoint.push_back(b);
        }
        glues.push_back(concat({any, anyOf(letters), accept("-"), digit, star(anyOf(noPoint))}));
    }
    return compose(optimize(shape), optimize(unionOf(glues)));
}

}  // namespace

Transducer gluedName() {
    return gluedName(false);
}

Transducer asciiGluedName() {
    std::vector<int> letters, allowed = digitBytes();
    for (int b = 'A'; b <= 'Z'; ++b) letters.push_back(b);
    for (int b = 'a'; b <= 'z'; ++b) letters.push_back(b);
    allowed.insert(allowed.end(), letters.begin(), letters.end());
    for (const int joiner : {'_', '-', '.', '/'}) allowed.push_back(joiner);
    std::vector<int> script, hex = digitBytes(), notHex, otherLetters;
    for (int b = 0x80; b <= 0xFF; ++b) script.push_back(b);
    for (const char c : std::string_view("abcdefABCDEF")) hex.push_back(c);
    for (const int b : allowed) {
        if (std::find(hex.begin(), hex.end(), b) == hex.end()) notHex.push_back(b);
    }
    for (const int b : letters) {
        if (b != 'x' && b != 'X') otherLetters.push_back(b);
    }
    // An "x" and hexadecimal digits only are the end of a hexadecimal number ("0x00aa").
    const Transducer rest = star(anyOf(allowed));
    const Transducer led = unionOf({concat({anyOf(otherLetters), rest}),
                                    concat({anyOf({'x', 'X'}), star(anyOf(hex)), anyOf(notHex), rest})});
    return compose(gluedName(true), optimize(concat({star(anyOf(script)), led})));
}

Transducer colonJoinedName(int leastColons) {
    std::vector<int> alnum = digitBytes();
    for (int b = 'A'; b <= 'Z'; ++b) alnum.push_back(b);
    for (int b = 'a'; b <= 'z'; ++b) alnum.push_back(b);
    const Transducer field = star(anyOf(alnum)), nextField = concat({accept(":"), field});
    const Transducer counted = concat({field, repeat(nextField, leastColons), star(nextField)});
    const Transducer withEmpty = concat({field, star(nextField), accept("::"), field, star(nextField)});
    return optimize(unionOf({counted, withEmpty}));
}

Transducer utcOffsetName() {
    const Transducer digit = anyOf(digitBytes());
    return optimize(concat({unionOf({accept("UTC"), accept("GMT")}), anyOf({'+', '-'}), digit, optional(digit), accept(":"),
                            repeat(digit, 2)}));
}

Transducer slashJoinedNumbers() {
    const Transducer number = plus(anyOf(digitBytes()));
    const Transducer next = concat({accept("/"), number});
    return optimize(concat({number, next, plus(next)}));
}

Transducer sentence(const Transducer& word) {
    const Transducer space = deleteAnyOf(bytesWhere(isAsciiWhiteSpace));
    const Transducer words = concat({word, star(concat({plus(space), word}))});
    return optimize(concat({star(space), words, star(space)}));
}

Transducer verbalizeName() {
    const Transducer value = plus(anyOf(bytesWhere([](int b) { return b != ' '; })));
    return concat({erase(" tokens { name: \""), value, erase("\"  } ")});
}

namespace {

// One conversion ("%d", "%5.2f", "%-8s", "%1$s", "%5<PRIi64>") or "%%".
Transducer conversionOnly() {
    const Transducer digits = plus(anyOf(digitBytes()));
    const Transducer width = unionOf({digits, accept("*")});
    std::vector<int> conversions;
    for (const char c : std::string_view("diouxXeEfFgGaAcCspSn")) conversions.push_back(c);
    // A catalogue writes a fixed-width integer's conversion by its macro's name: "%5<PRIi64>".
    const Transducer fixedWidth = concat({accept("<PRI"), anyOf({'d', 'i', 'o', 'u', 'x', 'X'}),
                                          unionOf({accept("8"), accept("16"), accept("32"), accept("64"), accept("MAX"), accept("PTR")}),
                                          accept(">")});
    const Transducer conversion = concat({accept("%"), optional(concat({digits, accept("$")})), star(anyOf({'-', '+', '#', '0'})),
                                          optional(width), optional(concat({accept("."), width})),
                                          unionOf({concat({optional(unionOf({accept("hh"), accept("h"), accept("ll"), accept("l"),
                                                                             accept("L"), accept("z"), accept("j"), accept("t"),
                                                                             accept("q")})),
                                                           anyOf(conversions)}),
                                                   fixedWidth})});
    return optimize(unionOf({conversion, accept("%%")}));
}

// A conversion, or one after the "0x" that a hexadecimal one is printed behind.
Transducer conversionUnit() {
    const Transducer conversion = conversionOnly();
    return optimize(unionOf({conversion, concat({accept("0x"), conversion})}));
}

}  // namespace

Transducer printfConversion() {
    return token(name(conversionOnly()));
}

Transducer printfPiece() {
    return token(name(conversionUnit()));
}

Transducer printfWord() {
    const Transducer unit = conversionUnit();
    const Transducer glue = anyOf(bytesWhere([](int b) { return !isAsciiWhiteSpace(b) && !(b >= '0' && b <= '9'); }));
    return token(name(optimize(concat({star(glue), unit, star(unionOf({glue, unit}))}))));
}

Transducer identity() {
    return optimize(plus(anyOf(bytesWhere([](int) { return true; }))));
}

std::vector<int> digitBytes() {
    return bytesWhere([](int b) { return b >= '0' && b <= '9'; });
}

std::vector<int> nonzeroDigitBytes() {
    return bytesWhere([](int b) { return b >= '1' && b <= '9'; });
}

std::string threeDigits(int value) {
    std::string s = std::to_string(value);
    return std::string(3 - s.size(), '0') + s;
}

Transducer repeat(const Transducer& part, int times) {
    std::vector<Transducer> parts(static_cast<std::size_t>(times), part);
    return concat(std::move(parts));
}

Transducer compose(const Transducer& a, const Transducer& b) {
    Transducer left = a, right = b;
    ::fst::ArcSort(&left, ::fst::OLabelCompare<Arc>());
    ::fst::ArcSort(&right, ::fst::ILabelCompare<Arc>());
    Transducer out;
    ::fst::Compose(left, right, &out);
    return optimize(out);
}

Transducer significantUpTo18() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    const Transducer stripZeros = unionOf({concat({star(erase("0")), nonzero, star(digit)}),
                                           concat({star(erase("0")), accept("0")})});
    Transducer upTo18 = digit;
    for (int i = 1; i < 18; ++i) upTo18 = unionOf({upTo18, repeat(digit, i + 1)});
    return compose(optimize(stripZeros), optimize(upTo18));
}

namespace {

// Digits led by one to three (the first not a zero), then groups of three after
// `mark`: at least `groups` marks. The marks are dropped.
Transducer groupedDigits(const Transducer& mark, int groups) {
    const Transducer digit = anyOf(digitBytes());
    const Transducer lead = concat({anyOf(nonzeroDigitBytes()), unionOf({accept(""), digit, repeat(digit, 2)})});
    const Transducer group = concat({mark, repeat(digit, 3)});
    std::vector<Transducer> parts = {lead};
    for (int k = 1; k < groups; ++k) parts.push_back(group);
    parts.push_back(plus(group));
    return optimize(concat(std::move(parts)));
}

Transducer spaceMark() {
    return unionOf({erase(" "), erase("\xC2\xA0"), erase("\xE2\x80\xAF")});
}

}  // namespace

Transducer europeanGroupedInteger(bool spaces) {
    std::vector<Transducer> forms = {groupedDigits(erase("."), 1)};
    if (spaces) forms.push_back(groupedDigits(spaceMark(), 1));
    return compose(optimize(unionOf(std::move(forms))), significantUpTo18());
}

Transducer europeanNumber(bool whole, bool decimal, bool emptyInteger, bool keepPoint) {
    const Transducer digit = anyOf(digitBytes());
    const Transducer ungrouped = plus(digit);
    const Transducer fullStops = groupedDigits(erase("."), 1), spaces = groupedDigits(spaceMark(), 1);
    const Transducer commas = groupedDigits(erase(","), 1);
    const auto significant = [](const Transducer& digits) { return compose(optimize(digits), significantUpTo18()); };
    std::vector<Transducer> forms;
    if (whole) forms.push_back(significant(unionOf({ungrouped, fullStops, spaces, groupedDigits(erase(","), 2)})));
    if (decimal) {
        const Transducer fraction = plus(digit);
        const Transducer upToTwo = unionOf({accept(""), digit, repeat(digit, 2)});
        const Transducer nonzeroLead = concat({anyOf(nonzeroDigitBytes()), upToTwo});
        const auto orEmpty = [&](const Transducer& integer) { return emptyInteger ? unionOf({insert("0"), integer}) : integer; };
        forms.push_back(concat({orEmpty(significant(unionOf({ungrouped, fullStops, spaces}))), accept(","), fraction}));
        // A full stop before exactly three digits after a group of one to three groups
        // them ("1.000"); before others, or after other digits, it is the point.
        const Transducer beforePoint = significant(unionOf({concat({repeat(digit, 4), star(digit)}),
                                                             concat({accept("0"), upToTwo}), commas, spaces}));
        const Transducer point = keepPoint ? accept(".") : cross(".", ",");
        forms.push_back(concat({orEmpty(beforePoint), point, fraction}));
        forms.push_back(concat({significant(nonzeroLead), point,
                                unionOf({digit, repeat(digit, 2), concat({repeat(digit, 4), star(digit)})})}));
    }
    return optimize(unionOf(std::move(forms)));
}

// A telephone number read digit by digit, group by group: at least seven digits, at
// least one group separator (space, "(", ")", "-", "."), nothing else but "+", which a
// group skips, and a digit or ")" at the end, but no lone full stop; a leading "+" is
// spoken `plusWord`. `telephone { number_part: "..." }`.
Transducer telephoneNumber(const std::array<std::string_view, 10>& words, const std::string& plusWord) {
    const std::vector<int> separatorBytes = {' ', '(', ')', '-', '.'};
    std::vector<int> allowedBytes = digitBytes();
    allowedBytes.insert(allowedBytes.end(), separatorBytes.begin(), separatorBytes.end());
    allowedBytes.push_back('+');
    std::vector<int> otherBytes = separatorBytes;
    otherBytes.push_back('+');
    const Transducer digit = anyOf(digitBytes()), allowed = anyOf(allowedBytes), other = anyOf(otherBytes);
    const Transducer atLeastSevenDigits = concat({repeat(concat({star(other), digit}), 7), star(allowed)});
    const Transducer someSeparator = concat({star(allowed), anyOf(separatorBytes), star(allowed)});
    const Transducer endsRight = concat({star(allowed), unionOf({digit, accept(")")})});
    // One full stop and no other separator is a decimal point ("3.141592"), also after a
    // minus sign ("-33.4488897").
    std::vector<int> noPointBytes = allowedBytes;
    noPointBytes.erase(std::find(noPointBytes.begin(), noPointBytes.end(), '.'));
    const Transducer notDecimal = unionOf({concat({star(allowed), anyOf({' ', '(', ')'}), star(allowed)}),
                                           concat({allowed, star(allowed), accept("-"), star(allowed)}),
                                           star(anyOf(noPointBytes)),
                                           concat({star(allowed), accept("."), star(allowed), accept("."), star(allowed)})});
    // It starts with a digit, "+", "(" or "-", and each ")" closes a "(" of its own (three
    // deep at most): other
    // marks around it are the sentence's ("(closes: 1001509)", "tel. 555 1234").
    std::vector<int> unbracketedBytes = digitBytes();
    unbracketedBytes.insert(unbracketedBytes.end(), {' ', '-', '.', '+'});
    const Transducer unbracketed = star(anyOf(unbracketedBytes));
    Transducer inner = unbracketed;
    for (int depth = 0; depth < 2; ++depth) {
        inner = concat({unbracketed, star(concat({accept("("), inner, accept(")"), unbracketed}))});
    }
    const Transducer bracketGroup = concat({accept("("), inner, accept(")")});
    const Transducer pairedRest = concat({unbracketed, star(concat({bracketGroup, unbracketed}))});
    // One pair of brackets around the whole number is the sentence's too ("(0207 946 0958)").
    const Transducer oneByte = anyOf(unbracketedBytes);
    const Transducer restAfterGroup = unionOf({concat({oneByte, pairedRest}), concat({bracketGroup, pairedRest})});
    const Transducer paired = unionOf({concat({oneByte, pairedRest}), concat({bracketGroup, restAfterGroup})});
    std::vector<int> startBytes = digitBytes();
    startBytes.insert(startBytes.end(), {'+', '(', '-'});
    const Transducer startsRight = concat({anyOf(startBytes), star(allowed)});
    // Two numbers that end in 0 around one hyphen, neither with a leading zero, are a
    // range ("800-1000", "750-1250"); "0800-1200" and "555-1200" stay numbers: so any
    // other mark, a second hyphen, or a side that is empty, starts with "0" or ends other
    // than "0", or holds fewer than three digits.
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    const Transducer notRound = unionOf({accept(""), digit, concat({digit, digit}), concat({accept("0"), star(digit)}),
                                            concat({star(digit), nonzero})});
    const Transducer notRoundRange =
        unionOf({concat({star(allowed), anyOf({' ', '(', ')', '.', '+'}), star(allowed)}),
                 concat({star(allowed), accept("-"), star(allowed), accept("-"), star(allowed)}),
                 concat({notRound, accept("-"), star(digit)}), concat({star(digit), accept("-"), notRound})});
    // A year-month-day date between spaces is a date of its own, not a group: a file
    // listing's "4096 2008-05-11" is a size and a day. Each space-free part is anything
    // but such a date, "[12][09]dd-[01]d-[0-3]d", told by a byte off its place's set.
    std::vector<int> groupBytes = allowedBytes;
    groupBytes.erase(std::find(groupBytes.begin(), groupBytes.end(), ' '));
    const Transducer groupByte = anyOf(groupBytes);
    // So is one in brackets: a release's "20.12 (2020-12-22)" is a version and its day.
    const auto notShaped = [&](const auto& places) {
        const int length = static_cast<int>(std::size(places));
        std::vector<Transducer> forms = {concat({repeat(groupByte, length + 1), star(groupByte)})};
        for (int shorter = 0; shorter < length; ++shorter) forms.push_back(repeat(groupByte, shorter));
        for (int at = 0; at < length; ++at) {
            std::vector<int> offPlace;
            for (const int b : groupBytes) {
                if (places[at].find(static_cast<char>(b)) == std::string_view::npos) offPlace.push_back(b);
            }
            forms.push_back(concat({repeat(groupByte, at), anyOf(offPlace), repeat(groupByte, length - 1 - at)}));
        }
        return optimize(unionOf(std::move(forms)));
    };
    const std::string_view datePlaces[] = {"12", "09", "0123456789", "0123456789", "-", "01", "0123456789",
                                           "-",  "0123", "0123456789"};
    const std::string_view bracketedDatePlaces[] = {"(", "12", "09", "0123456789", "0123456789", "-", "01", "0123456789",
                                                    "-",  "0123", "0123456789", ")"};
    const Transducer notDate = optimize(compose(notShaped(datePlaces), notShaped(bracketedDatePlaces)));
    const Transducer noDateGroup = concat({notDate, star(concat({accept(" "), notDate}))});
    // A listing's decimal column between spaces ("164 0.0 0.1 5416 2128", a load's "1.0
    // 0.6 0.5") is no group either: one full stop with one digit on a side of it. Each
    // space-free part is anything but such a decimal: it holds another mark, no full
    // stop, two of them, or digits on both sides of its one full stop that are none or
    // two and more.
    std::vector<int> markBytes = groupBytes, noStopBytes = groupBytes;
    markBytes.erase(std::remove_if(markBytes.begin(), markBytes.end(), [](int b) { return b == '.' || (b >= '0' && b <= '9'); }),
                    markBytes.end());
    noStopBytes.erase(std::find(noStopBytes.begin(), noStopBytes.end(), '.'));
    const Transducer twoOrMore = concat({digit, digit, star(digit)});
    const Transducer notShortDecimal = optimize(unionOf({
        concat({star(groupByte), anyOf(markBytes), star(groupByte)}),
        star(anyOf(noStopBytes)),
        concat({star(groupByte), accept("."), star(groupByte), accept("."), star(groupByte)}),
        concat({accept("."), star(digit)}),
        concat({star(digit), accept(".")}),
        concat({twoOrMore, accept("."), twoOrMore}),
    }));
    const Transducer noShortDecimalGroup = concat({notShortDecimal, star(concat({accept(" "), notShortDecimal}))});
    const Transducer shape =
        compose(compose(compose(compose(compose(compose(compose(optimize(atLeastSevenDigits), optimize(someSeparator)),
                                                        optimize(endsRight)),
                                                optimize(notDecimal)),
                                        optimize(paired)),
                                optimize(startsRight)),
                        optimize(notRoundRange)),
                optimize(compose(noDateGroup, noShortDecimalGroup)));

    std::vector<std::pair<std::string, std::string>> first, next;
    for (int d = 0; d < 10; ++d) {
        first.emplace_back(std::string(1, char('0' + d)), std::string(words[d]));
        next.emplace_back(std::string(1, char('0' + d)), " " + std::string(words[d]));
    }
    const Transducer skipPlus = star(erase("+"));
    const Transducer group = concat({rewrites(first), star(concat({skipPlus, rewrites(next)}))});
    const Transducer dropSeparator = deleteAnyOf(separatorBytes);
    const Transducer dropAny = star(unionOf({dropSeparator, erase("+")}));
    const Transducer between = concat({skipPlus, dropSeparator, dropAny, insert(", ")});
    const Transducer groups = concat({dropAny, group, star(concat({between, group})), dropAny});
    std::vector<int> firstBytes = digitBytes();
    firstBytes.insert(firstBytes.end(), separatorBytes.begin(), separatorBytes.end());
    const Transducer withoutPlus = compose(optimize(concat({anyOf(firstBytes), star(allowed)})), optimize(groups));
    const Transducer number = unionOf({concat({cross("+", plusWord), groups}), withoutPlus});
    return concat({insert("telephone { number_part: \""), compose(shape, optimize(number)), insert("\" }")});
}

Transducer spokenTelephone() {
    std::vector<int> bytes = {' ', ','};
    for (int b = 'a'; b <= 'z'; ++b) bytes.push_back(b);
    return concat({erase(" tokens {  telephone { number_part: \""), plus(anyOf(bytes)), erase("\"  }  } ")});
}

Transducer groupWords(bool full, const std::function<std::string(int)>& words) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q = full ? 0 : 1; q < 1000; ++q) pairs.emplace_back(full ? threeDigits(q) : std::to_string(q), words(q));
    return rewrites(pairs);
}

Transducer whitelistKeys(const WhitelistEntries& entries) {
    std::vector<Transducer> keys;
    for (const auto& entry : entries) keys.push_back(accept(entry.first));
    return concat({insert("whitelist { value: \""), optimize(unionOf(std::move(keys))), insert("\" }")});
}

Transducer whitelistSpoken(const WhitelistEntries& entries) {
    return rewrites(entries);
}

LanguageGrammars passThroughGrammars(bool withPost) {
    const Transducer word = token(name(plus(anyOf(bytesWhere([](int b) { return !isAsciiWhiteSpace(b); })))));
    LanguageGrammars grammars{sentence(word), optimize(verbalizeName()), std::nullopt, optimize(word), {verbalizeName()}};
    if (withPost) grammars.post = identity();
    return grammars;
}

}  // namespace verbalith::grammars
