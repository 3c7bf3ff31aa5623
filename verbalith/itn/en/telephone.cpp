#include "verbalith/itn/en/telephone.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/spoken_text.hpp"
#include "verbalith/itn/en/time.hpp"
#include "verbalith/itn/shared/digit_groups.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::telephone {

namespace {

bool isTeenWord(std::string_view word) {
    return number_value(word, {NumberWordKind::teen}).has_value();
}

bool isTensWord(std::string_view word) {
    return number_value(word, {NumberWordKind::tens}).has_value();
}

bool isScaleWord(std::string_view word) {
    return number_value(word, {NumberWordKind::hundred, NumberWordKind::scale}).has_value();
}

template <std::size_t N>
bool oneOf(const std::string_view (&words)[N], std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

std::optional<std::string> numberText(std::string_view words) {
    const std::optional<Int128> value = cardinal::words_to_number(words);
    if (!value) return std::nullopt;
    return decimalString(*value);
}

std::string pair(std::string_view a, std::string_view b) {
    return std::string(a) + " " + std::string(b);
}

// `dotted`: no "triple", and two words read together whenever they read; otherwise only a
// tens word and a unit are one number ("thirty one"), never a sum ("twenty twenty").
// `pieces`, when given, gets the length of each number as said, in order.
std::optional<std::string> digitSequence(const std::vector<std::string_view>& words, bool dotted,
                                         std::vector<std::size_t>* pieces = nullptr) {
    std::string digits;
    std::size_t pieceStart = 0;
    const auto closePiece = [&] {
        if (pieces && digits.size() > pieceStart) pieces->push_back(digits.size() - pieceStart);
        pieceStart = digits.size();
    };
    for (std::size_t i = 0; i < words.size(); closePiece()) {
        const std::string_view w = words[i];
        const bool hasNext = i + 1 < words.size();
        if (w == "double" && hasNext) {
            if (const std::optional<char> d = cardinal::single_digit_char(words[i + 1])) {
                digits.append(2, *d);
                i += 2;
                continue;
            }
            if (const std::optional<std::string> n = numberText(words[i + 1])) {
                digits += *n + *n;
                i += 2;
                continue;
            }
        }
        if (!dotted && w == "triple" && hasNext) {
            if (const std::optional<char> d = cardinal::single_digit_char(words[i + 1])) {
                digits.append(3, *d);
                i += 2;
                continue;
            }
        }
        if (const std::optional<char> d = cardinal::single_digit_char(w)) {
            digits.push_back(*d);
            ++i;
            continue;
        }
        const std::optional<std::string> n = numberText(w);
        if (!n) {
            ++i;
            continue;
        }
        if (hasNext) {
            const bool tensAndUnit = isTensWord(w) && number_value(words[i + 1], {NumberWordKind::unit});
            const std::optional<std::string> both = numberText(pair(w, words[i + 1]));
            if (both && (dotted || (tensAndUnit && *both != *n))) {
                digits += *both;
                i += 2;
                continue;
            }
        }
        digits += *n;
        ++i;
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}

// The hyphens and spaces of a telephone number of this many digits.
std::string telephoneLayout(const std::string& d) {
    const std::size_t length = d.size();
    if (length <= 3) return d;
    if (length <= 9) return d.substr(0, 3) + "-" + d.substr(3);
    if (length == 10) return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
    if (length == 11) return d.substr(0, 1) + " " + d.substr(1, 3) + "-" + d.substr(4, 3) + "-" + d.substr(7);
    return d.substr(0, 3) + " " + d.substr(3, 4) + " " + d.substr(7, length - 11) + " " + d.substr(length - 4);
}

// The digits grouped as a telephone number's when the groups keep the numbers as said:
// each group starts where a said number starts and holds single digits or pairs alone
// ("five five five twelve thirty four" is 555-1234); otherwise the digits as said, not
// regrouped ("thirty one forty five" is 3145, never 314-5).
std::string grouped(const std::string& d, const std::vector<std::size_t>& pieces) {
    const std::string text = telephoneLayout(d);
    std::size_t at = 0, piece = 0, pieceEnd = 0, groupPieceLength = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (at == pieceEnd) {
                if (piece == pieces.size()) return d;
                if (groupPieceLength != 0 && groupPieceLength != pieces[piece]) return d;
                groupPieceLength = pieces[piece];
                pieceEnd += pieces[piece++];
            }
            ++at;
            continue;
        }
        if (at != pieceEnd) return d;
        groupPieceLength = 0;
    }
    return text;
}

bool isDigitTeenOrTens(std::string_view word) {
    return cardinal::single_digit_char(word).has_value() || isTeenWord(word) || isTensWord(word);
}

bool isSingleLetter(std::string_view lower) {
    return lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z' && lower != "o";
}

std::string asciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Codes of single letters and numbers: "a b c one two three" is "abc 123".
std::optional<std::string> spelledCode(std::string_view span) {
    const std::vector<std::string_view> words = splitWords(span);
    std::vector<std::string> lower;
    for (const std::string_view word : words) lower.push_back(lowercase(word));
    if (words.size() < 2) return std::nullopt;
    const bool anyLetter = std::any_of(lower.begin(), lower.end(), [](const std::string& w) { return isSingleLetter(w); });
    const bool anyNumber = std::any_of(lower.begin(), lower.end(), [](const std::string& w) { return isDigitTeenOrTens(w); });
    if (!anyLetter || !anyNumber) return std::nullopt;
    const bool allCode = cardinal::single_digit_char(lower[0]).has_value() &&
                         std::all_of(lower.begin(), lower.end(),
                                     [](const std::string& w) { return isSingleLetter(w) || isDigitTeenOrTens(w); });

    std::string out, letters;
    bool lastNumber = false, lastWord = false;
    const auto flush = [&](bool spacing) {
        const bool spaced = spacing && !allCode && !lastNumber;
        if (spaced && !out.empty() && out.back() != ' ') out += ' ';
        out += should_uppercase_abbrev(letters) ? asciiUpper(letters) : letters;
        if (spaced && letters != "x") out += ' ';
        letters.clear();
        lastWord = false;
    };
    // A number after a plain word is set apart by a space ("and 2 cats").
    const auto appendNumber = [&](const std::string& digits) {
        if (lastWord && !out.empty() && out.back() != ' ') out += ' ';
        out += digits;
        lastNumber = true;
        lastWord = false;
    };
    for (std::size_t i = 0; i < words.size();) {
        const std::string& lw = lower[i];
        if (isSingleLetter(lw)) {
            letters += lw;
            ++i;
            continue;
        }
        if (!letters.empty()) flush(true);
        if (i + 1 < words.size()) {
            const std::string& next = lower[i + 1];
            const std::optional<std::int64_t> a = words_to_int64(lw), b = words_to_int64(next);
            if (isTensWord(lw) && isTensWord(next) && a && b) {
                appendNumber(std::to_string(*a / 10 * 1000 + *b));
                i += 2;
                continue;
            }
            if (isTeenWord(lw) && isTensWord(next) && a && b) {
                appendNumber(std::to_string(*a * 100 + *b));
                i += 2;
                continue;
            }
            if (isTensWord(lw) && a) {
                const std::optional<std::int64_t> both = words_to_int64(pair(lw, next));
                if (both && *both > *a) {
                    appendNumber(std::to_string(*both));
                    i += 2;
                    continue;
                }
            }
        }
        if (const std::optional<char> d = cardinal::single_digit_char(lw)) {
            appendNumber(std::string(1, *d));
        } else if (const std::optional<std::int64_t> n = words_to_int64(lw); n && *n >= 10 && *n <= 99) {
            appendNumber(std::to_string(*n));
        } else {
            if (!out.empty() && out.back() != ' ') out += ' ';
            out += words[i];
            lastNumber = false;
            lastWord = true;
        }
        ++i;
    }
    if (!letters.empty()) out += should_uppercase_abbrev(letters) ? asciiUpper(letters) : letters;
    if (out.empty() || out == span) return std::nullopt;
    return out;
}

}  // namespace

bool should_uppercase_abbrev(std::string_view letters) {
    static constexpr std::string_view abbreviations[] = {"rx", "duv", "gtx", "amd", "cpu", "gpu", "usb", "hdmi"};
    return oneOf(abbreviations, letters);
}

std::optional<std::string> parse_digit_sequence_with_double(std::string_view text) {
    return digitSequence(splitWords(text), false);
}

std::optional<std::string> parse_phone_number(std::string_view text) {
    std::string prefix;
    std::string_view rest = text;
    if (startsWith(text, "plus ")) {
        const std::vector<std::string_view> words = splitWords(text.substr(5));
        std::optional<std::string> code;
        std::size_t used = 0;
        if (words.size() >= 2 && isTensWord(words[0])) {
            const std::optional<std::int64_t> n = words_to_int64(pair(words[0], words[1]));
            if (n && *n >= 10 && *n <= 999) {
                code = std::to_string(*n);
                used = 2;
            }
        }
        if (!code && !words.empty() && cardinal::single_digit_char(words[0])) {
            code = std::string(1, *cardinal::single_digit_char(words[0]));
            used = 1;
            if (words.size() >= 2 && cardinal::single_digit_char(words[1])) {
                code->push_back(*cardinal::single_digit_char(words[1]));
                used = 2;
            }
        }
        if (!code && !words.empty() && isTensWord(words[0])) {
            const std::optional<std::int64_t> n = words_to_int64(words[0]);
            if (n && *n >= 10 && *n <= 99) {
                code = std::to_string(*n);
                used = 1;
            }
        }
        if (code) {
            prefix = "+" + *code;
            std::string remaining;
            for (std::size_t i = used; i < words.size(); ++i) remaining += (remaining.empty() ? "" : " ") + std::string(words[i]);
            const std::size_t at = remaining.empty() ? std::string_view::npos : text.find(remaining);
            rest = at == std::string_view::npos ? std::string_view() : text.substr(at);
        }
    }
    std::vector<std::size_t> pieces;
    const std::optional<std::string> digits = rest.empty() ? std::nullopt : digitSequence(splitWords(rest), false, &pieces);
    if (!digits) return std::nullopt;
    if (prefix.empty() && digits->size() < 3) return std::nullopt;
    // Two words of two digits each ("twenty twenty", "thirty forty") are a year's, a clock's
    // or a score's, not digits read out.
    if (prefix.empty() && pieces.size() == 2 && pieces[0] == 2 && pieces[1] == 2 && splitWords(rest).size() == 2) return std::nullopt;
    if (prefix.empty()) return grouped(*digits, pieces);
    return prefix + " " + grouped(*digits, pieces);
}

namespace {

// "plus zero one zero zero" after a clock time is the offset "+0100" of a time zone
// (a mail header's, a changelog's): hours up to 14, minutes on a quarter hour.
std::optional<std::string> timeZoneOffset(std::string_view lowered) {
    // "utc plus two": the zone and whole hours, up to 14.
    for (const std::string_view zone : {"utc ", "gmt "}) {
        if (!startsWith(lowered, zone)) continue;
        const std::string_view rest = lowered.substr(zone.size());
        const std::string_view name = zone == "utc " ? "UTC" : "GMT";
        // The zone of no offset as a system names it ("gmt zero" is GMT0).
        if (rest == "zero") return std::string(name) + "0";
        const char* sign = startsWith(rest, "plus ") ? "+" : startsWith(rest, "minus ") ? "-" : nullptr;
        if (!sign) return std::nullopt;
        const std::vector<std::string_view> words = splitWords(rest.substr(rest.find(' ') + 1));
        if (words.empty()) return std::nullopt;
        const std::optional<Int128> value = cardinal::words_to_number(words[0]);
        if (!value || *value < 0 || *value > 14) return std::nullopt;
        // The quarter hours past them ("utc plus five thirty" is UTC+5:30).
        std::string minutes;
        if (words.size() == 2 && words[1] == "fifteen") minutes = ":15";
        if (words.size() == 2 && words[1] == "thirty") minutes = ":30";
        if (words.size() == 3 && words[1] == "forty" && words[2] == "five") minutes = ":45";
        if (words.size() > 1 && minutes.empty()) return std::nullopt;
        return std::string(name) + sign + std::to_string(static_cast<int>(*value)) + minutes;
    }
    const char* sign = startsWith(lowered, "plus ") ? "+" : startsWith(lowered, "minus ") ? "-" : nullptr;
    if (!sign) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(lowered.substr(lowered.find(' ') + 1));
    if (words.size() != 4) return std::nullopt;
    std::string digits;
    for (const std::string_view word : words) {
        const std::optional<char> digit = cardinal::single_digit_char(word);
        if (!digit) return std::nullopt;
        digits.push_back(*digit);
    }
    const int hours = (digits[0] - '0') * 10 + (digits[1] - '0');
    const std::string_view minutes = std::string_view(digits).substr(2);
    if (hours > 14 || (minutes != "00" && minutes != "15" && minutes != "30" && minutes != "45")) return std::nullopt;
    return sign + digits;
}

bool isSignWord(std::string_view word) {
    return word == "plus" || word == "minus";
}

// Where the zone's own name starts in a word: after the folders of its path in the
// zone database ("etc/gmt"), else at 0.
std::size_t zoneNameStart(std::string_view lowered) {
    const std::size_t slash = lowered.rfind('/');
    return slash == std::string_view::npos || slash == 0 ? 0 : slash + 1;
}

}  // namespace

void join_zone_offsets(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    auto word = [&](std::size_t i) { return i < pretokens.size() ? asciiLowercase(pretokens[i].text) : std::string(); };
    auto offsetEnd = [&](std::size_t i) -> std::size_t {
        const std::string whole = word(i), name = whole.substr(zoneNameStart(whole));
        const bool zone = name == "utc" || name == "gmt";
        const std::string first = zone ? name : whole;
        const bool noOffset = zone && word(i + 1) == "zero";
        if ((!zone && !isSignWord(first)) || (zone && !isSignWord(word(i + 1)) && !noOffset)) return 0;
        const auto reads = [&](std::size_t n) {
            if (i + n > pretokens.size()) return false;
            std::string span = first;
            for (std::size_t k = i + 1; k < i + n; ++k) span += " " + word(k);
            return timeZoneOffset(span).has_value();
        };
        // After a zone the hours, and perhaps the quarter hours past them in one or two words.
        std::size_t length = noOffset ? 2 : 5;
        while (!reads(length) && zone && length > 3) --length;
        if (!reads(length)) return 0;
        // "plus zero two zero zero one" is a telephone number.
        if (!zone && cardinal::single_digit_char(word(i + length))) return 0;
        return i + length;
    };
    for (std::size_t i = 0; i < pretokens.size(); ++i) {
        const std::size_t end = offsetEnd(i);
        if (end == 0) continue;
        claim_run(runs, i, end);
        i = end - 1;
    }
}

namespace {

// The words that tell a telephone number follows: "call", "fax", "phone number is".
bool namesTelephone(std::string_view lowered) {
    static constexpr std::string_view words[] = {"call", "dial", "phone", "telephone", "tel", "fax", "mobile", "cell"};
    return oneOf(words, lowered);
}

// Words said digit by digit ("five five five", "double oh seven") to their digits; nothing
// when any other word stands among them.
std::optional<std::string> saidDigits(const std::vector<std::string_view>& words) {
    std::string digits;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = asciiLowercase(words[i]);
        std::size_t times = 1;
        if ((word == "double" || word == "triple") && i + 1 < words.size()) {
            times = word == "double" ? 2 : 3;
            ++i;
        }
        const std::optional<char> digit = cardinal::single_digit_char(times == 1 ? word : asciiLowercase(words[i]));
        if (!digit) return std::nullopt;
        digits.append(times, *digit);
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}

// Ten digits with an area code that cannot start with 0 or 1, or a 1 before them, are
// grouped as a telephone number wherever they stand; other lengths only after a
// telephone word.
bool hasTelephoneShape(const std::string& digits) {
    const auto areaCode = [&](std::size_t at) { return digits[at] >= '2' && digits[at] <= '9'; };
    return (digits.size() == 10 && areaCode(0)) || (digits.size() == 11 && digits[0] == '1' && areaCode(1));
}

constexpr std::size_t fewestTelephoneDigits = 7;
constexpr std::size_t lineDigits = 4;

// "phone number is", "call me at", "call us on".
bool isBetweenTelephoneWordAndNumber(std::string_view lowered) {
    static constexpr std::string_view words[] = {"number", "is", "me", "us", "at", "on"};
    return oneOf(words, lowered);
}
constexpr std::size_t wordsAfterTelephoneWord = 3;

// Digit groups a comma apart ("five five five, one two three, four five six seven"), the
// first one perhaps after "plus": the digits of each group, the sign's presence.
std::optional<std::vector<std::string>> commaGroups(std::string_view run, bool& plus) {
    std::vector<std::string> groups;
    std::size_t total = 0;
    plus = false;
    for (std::size_t begin = 0; begin <= run.size();) {
        const std::size_t comma = std::min(run.find(',', begin), run.size());
        std::vector<std::string_view> words = splitWords(run.substr(begin, comma - begin));
        if (groups.empty() && !words.empty() && asciiLowercase(words[0]) == "plus") {
            plus = true;
            words.erase(words.begin());
        }
        std::optional<std::string> digits = saidDigits(words);
        if (!digits) return std::nullopt;
        total += digits->size();
        groups.push_back(std::move(*digits));
        begin = comma + 1;
    }
    if (groups.size() < 2 || total < fewestTelephoneDigits || !groups_make_one_number(groups, plus)) return std::nullopt;
    return groups;
}

}  // namespace

std::optional<std::string> parse_in_sentence(std::string_view run) {
    const std::string_view trimmed = trim(run);
    if (trimmed.find(',') != std::string_view::npos) {
        bool plus = false;
        const std::optional<std::vector<std::string>> groups = commaGroups(trimmed, plus);
        if (!groups) return std::nullopt;
        std::string out = plus ? "+" : "";
        for (std::size_t g = 0; g < groups->size(); ++g) out += (g == 0 ? "" : plus ? " " : "-") + (*groups)[g];
        return out;
    }
    const std::vector<std::string_view> words = splitWords(trimmed);
    // "plus one two one two five five five ...": a 1 before ten digits with an area code is
    // North America's code, +1 212-555-1234; the code of two digits is for shorter numbers.
    // No code of two digits opens with 7: a 7 before ten digits is Russia's and
    // Kazakhstan's code, +7 495-123-4567.
    if (words.size() > 1 && asciiLowercase(words[0]) == "plus") {
        const std::optional<std::string> digits = saidDigits({words.begin() + 1, words.end()});
        if (digits && digits->size() == 11 && (hasTelephoneShape(*digits) || (*digits)[0] == '7')) {
            return "+" + digits->substr(0, 1) + " " + telephoneLayout(digits->substr(1));
        }
    }
    // "call", "phone number is", "call me at": the words before the digits stay as said.
    std::size_t first = 0;
    if (!words.empty() && namesTelephone(asciiLowercase(words[0]))) {
        first = 1;
        while (first < words.size() && first <= wordsAfterTelephoneWord && isBetweenTelephoneWordAndNumber(asciiLowercase(words[first]))) ++first;
    }
    const std::vector<std::string_view> said(words.begin() + static_cast<std::ptrdiff_t>(first), words.end());
    if (said.size() < 2) return std::nullopt;
    const std::optional<std::string> digits = saidDigits(said);
    if (!digits) return std::nullopt;
    if (first > 0) {
        const std::string number = digits->size() >= fewestTelephoneDigits ? telephoneLayout(*digits) : *digits;
        return joinWords(words, 0, first) + " " + number;
    }
    // "one oh five" is a clock time.
    if (time::parse(trimmed)) return std::nullopt;
    return hasTelephoneShape(*digits) ? telephoneLayout(*digits) : *digits;
}

void join_digit_groups(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto word = [&](std::size_t k) { return asciiLowercase(pretokens[k].text); };
    const auto digitCount = [&](const WholeRun& run) -> std::size_t {
        std::vector<std::string_view> words;
        for (std::size_t k = run.begin; k < run.end; ++k) {
            if (k > run.begin || word(k) != "plus") words.push_back(pretokens[k].text);
        }
        const std::optional<std::string> digits = saidDigits(words);
        return digits ? digits->size() : 0;
    };
    std::vector<std::pair<std::size_t, std::size_t>> joined;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::size_t total = digitCount(runs[r]);
        if (total == 0) continue;
        const bool plus = word(runs[r].begin) == "plus" || (runs[r].begin > 0 && word(runs[r].begin - 1) == "plus");
        std::size_t last = r;
        std::size_t lastGroup = total;
        while (last + 1 < runs.size() && runs[last].end < pretokens.size() && pretokens[runs[last].end].text == "," &&
               runs[last + 1].begin == runs[last].end + 1) {
            const std::size_t more = digitCount(runs[last + 1]);
            if (more == 0) break;
            // A number closed by its four-digit line before a three-digit group is one of a
            // list: "five five five, zero one five five, five five five, zero one six six".
            if (!plus && lastGroup == lineDigits && more == lineDigits - 1 && total >= fewestTelephoneDigits) break;
            total += more;
            lastGroup = more;
            ++last;
        }
        if (last > r && total >= fewestTelephoneDigits) {
            std::size_t begin = runs[r].begin;
            if (begin > 0 && word(begin - 1) == "plus") --begin;
            std::string text = pretokens[begin].text;
            for (std::size_t k = begin + 1; k < runs[last].end; ++k) text += pretokens[k].prefix + pretokens[k].text;
            bool plus = false;
            if (commaGroups(text, plus)) joined.emplace_back(begin, runs[last].end);
        }
        r = last;
    }
    for (const auto& [begin, end] : joined) claim_run(runs, begin, end);
    // "oh seven seven zero nine ...": an "oh" opens a number said digit by digit as its
    // zero, where the run alone would leave it as the interjection. Only before a long
    // string of digits ("oh two of them" keeps it).
    constexpr std::size_t fewestDigitsAfterOh = fewestTelephoneDigits - 1;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        WholeRun& run = runs[r];
        const std::size_t oh = run.begin - 1;
        if (run.begin == 0 || pretokens[run.begin].prefix.empty() || (word(oh) != "oh" && word(oh) != "o")) continue;
        if ((r > 0 && runs[r - 1].end > oh) || digitCount(run) < fewestDigitsAfterOh) continue;
        std::vector<std::string_view> words;
        for (std::size_t k = run.begin; k < run.end; ++k) words.push_back(pretokens[k].text);
        if (saidDigits(words)) run.begin = oh;
    }
    // A telephone word before a telephone number's digits said one by one joins them:
    // "call five five five one two three four". A number after "plus" has its own reading.
    for (std::size_t r = 0; r < runs.size(); ++r) {
        WholeRun& run = runs[r];
        if (word(run.begin) == "plus" || digitCount(run) < fewestTelephoneDigits) continue;
        std::size_t begin = run.begin;
        for (std::size_t back = 0; back < wordsAfterTelephoneWord && begin > 0 && isBetweenTelephoneWordAndNumber(word(begin - 1)); ++back) --begin;
        if (begin == 0 || !namesTelephone(word(begin - 1)) || (r > 0 && runs[r - 1].end >= begin)) continue;
        run.begin = begin - 1;
    }
}

std::optional<std::string> parse_zone_offset(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string lowered = lowercase(trimmed);
    // The folders of the zone's path keep their case ("Etc/GMT plus five" is Etc/GMT+5).
    const std::size_t name = zoneNameStart(std::string_view(lowered).substr(0, lowered.find(' ')));
    if (name > 0 && lowered.size() != trimmed.size()) return std::nullopt;
    const std::optional<std::string> offset = timeZoneOffset(std::string_view(lowered).substr(name));
    if (!offset || (name > 0 && !std::isalpha(static_cast<unsigned char>((*offset)[0])))) return std::nullopt;
    return std::string(trimmed.substr(0, name)) + *offset;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string t = lowercase(trimmed);
    if (t.find(',') != std::string::npos || t.find(" point ") != std::string::npos) return std::nullopt;
    if (std::optional<std::string> offset = timeZoneOffset(t)) return offset;

    if (t.find(" dot ") != std::string::npos) {
        std::string out;
        for (std::size_t begin = 0;;) {
            const std::size_t dot = t.find(" dot ", begin);
            const std::optional<std::string> digits =
                digitSequence(splitWords(std::string_view(t).substr(begin, dot == std::string::npos ? std::string::npos : dot - begin)), true);
            if (!digits) return std::nullopt;
            out += *digits;
            if (dot == std::string::npos) return out;
            out += '.';
            begin = dot + 5;
        }
    }

    if (const std::size_t k = t.find("ssn"); k != std::string::npos) {
        std::string_view rest = std::string_view(t).substr(k + 3);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        rest = trim(rest);
        if (startsWith(rest, "is ")) rest.remove_prefix(3);
        const std::optional<std::string> digits = parse_digit_sequence_with_double(rest);
        if (!digits || digits->size() < 9) return std::nullopt;
        const std::string number = digits->substr(0, 3) + "-" + digits->substr(3, 2) + "-" + digits->substr(5, 4);
        const std::optional<std::string> keyword = asWritten(trimmed, t, k, k + 3);
        if (!keyword) return std::nullopt;
        if (k == 0) return *keyword + " is " + number;
        return std::string(trim(std::string_view(t).substr(0, k))) + " " + *keyword + " is " + number;
    }

    if (std::optional<std::string> code = spelledCode(trimmed)) return code;

    bool phoneWord = false;
    for (const std::string_view word : splitWords(t)) {
        if (isScaleWord(word)) return std::nullopt;
        phoneWord = phoneWord || isDigitTeenOrTens(word) || word == "double" || word == "triple";
    }
    if (!phoneWord) return std::nullopt;
    return parse_phone_number(t);
}

}  // namespace verbalith::itn::en::telephone
