#include "verbalith/itn/en/decimal.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/spoken_text.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::decimal {

namespace {

// Where " point " stands in the text from `from` on, as find gives it. Asked of every
// window: a space is in every other word, a "p" rarely, so the search goes by the "p".
std::size_t findPoint(std::string_view text, std::size_t from = 0) {
    for (std::size_t p = text.find('p', from + 1); p != std::string_view::npos; p = text.find('p', p + 1)) {
        if (text[p - 1] == ' ' && text.compare(p, 6, "point ") == 0) return p - 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> parse_decimal_digits(std::string_view text) {
    std::string digits;
    bool failed = false;
    forEachWord(text, [&](std::string_view word) {
        const std::optional<char> digit = cardinal::single_digit_char(word);
        if (!digit) failed = true;
        if (digit) digits.push_back(*digit);
    });
    if (failed) return std::nullopt;
    return digits;
}

namespace {

// "five thirteen": a digit said alone, then a teen or a ten. No number is said so; it is
// the last digit of one decimal of a row and the whole of the next.
bool isTeenOrTen(std::string_view word) {
    const std::optional<Int128> value = cardinal::words_to_number(word);
    return value && *value >= 10 && *value <= 99;
}

bool opensWithDigitThenTens(std::string_view words) {
    const std::size_t space = words.find(' ');
    if (space == std::string_view::npos || !cardinal::single_digit_char(words.substr(0, space))) return false;
    return isTeenOrTen(words.substr(space + 1, words.find(' ', space + 1) - space - 1));
}

// "0.33 25.51.2": the words of a row of decimals read as a version after a decimal. Each
// inner group's last digit is the whole part of the next decimal: "25.5 1.2". A version
// that stood in the spoken text as written stays.
std::string splitVersionsAfterDecimal(const std::string& sentence, std::string_view spoken) {
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto isDecimal = [&](std::string_view word) {
        if (word.starts_with('-')) word.remove_prefix(1);
        const std::size_t point = word.find('.');
        return point != std::string_view::npos && digits(word.substr(0, point)) && digits(word.substr(point + 1));
    };
    std::string out;
    out.reserve(sentence.size() + 8);
    bool afterDecimal = false;
    std::size_t at = 0;
    while (at <= sentence.size()) {
        std::size_t end = sentence.find(' ', at);
        if (end == std::string::npos) end = sentence.size();
        const std::string_view word = std::string_view(sentence).substr(at, end - at);
        std::string_view core = word;
        while (!core.empty() && (core.back() == '.' || core.back() == ',' || core.back() == ';' || core.back() == ')'))
            core.remove_suffix(1);
        const std::vector<std::string_view> groups = splitAt(core, '.');
        bool split = afterDecimal && groups.size() >= 3 && digits(groups.front()) && digits(groups.back()) &&
                     spoken.find(core) == std::string_view::npos;
        for (std::size_t g = 1; split && g + 1 < groups.size(); ++g) split = digits(groups[g]) && groups[g].size() >= 2;
        if (!out.empty() || at > 0) out += ' ';
        if (split) {
            std::string piece(groups.front());
            for (std::size_t g = 1; g + 1 < groups.size(); ++g) {
                out += piece + "." + std::string(groups[g].substr(0, groups[g].size() - 1)) + " ";
                piece = std::string(1, groups[g].back());
            }
            out += piece + "." + std::string(groups.back()) + std::string(word.substr(core.size()));
        } else {
            out += word;
        }
        afterDecimal = word.size() == core.size() && (isDecimal(core) || split);
        at = end + 1;
    }
    return out;
}

}  // namespace

std::optional<std::string> parse_point_decimal(std::string_view text) {
    std::string sign;
    if (text.size() >= 6 && startsWith(text, "minus ")) {
        sign = "-";
        text.remove_prefix(6);
    } else if (startsWith(text, "negative ")) {
        sign = "-";
        text.remove_prefix(9);
    }
    std::string whole;
    std::string_view fractionWords;
    if (text.size() >= 6 && startsWith(text, "point ")) {
        fractionWords = text.substr(6);
    } else {
        const std::size_t point = findPoint(text);
        if (point == std::string_view::npos) return std::nullopt;
        const std::string_view wholeWords = text.substr(0, point);
        if (!wholeWords.empty()) {
            const std::optional<Int128> value = cardinal::words_to_number(wholeWords);
            if (!value) return std::nullopt;
            whole = decimalString(*value);
        }
        fractionWords = text.substr(point + 7);
    }
    std::string fraction;
    bool failed = false;
    bool digitWords = false;
    forEachWord(fractionWords, [&](std::string_view word) {
        if (const std::optional<char> digit = cardinal::single_digit_char(word)) {
            fraction.push_back(*digit);
            digitWords = true;
        } else if (const std::optional<Int128> value = cardinal::words_to_number(word); value && !digitWords) {
            // After digits said one by one, "thirteen" is the next number of a row
            // ("twelve point five thirteen point seven five"), not more digits.
            fraction += decimalString(*value);
        } else {
            failed = true;
        }
    });
    if (failed || fraction.empty()) return std::nullopt;
    return sign + whole + "." + fraction;
}

namespace {

// A number of its own: digit words one by one, or number words.
std::optional<std::string> versionPart(std::string_view part) {
    // The grammars say a part without "and": in "... two four nine and later" or "...-two
    // and five point one" the "and" is the sentence's.
    if (part == "and" || part.ends_with(" and") || part.starts_with("and ") || part.find(" and ") != std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> digits = parse_decimal_digits(part);
    if (digits && !digits->empty()) return digits;
    if (const std::optional<std::int64_t> hundreds = spoken_numbers::hundreds_said_in_pairs(part)) return std::to_string(*hundreds);
    if (!spoken_numbers::is_well_formed(part)) {
        // "twenty twenty" is 2020 as the digits after a point are read, word by word; no sum.
        std::string pairs;
        bool eachTwoDigits = true;
        forEachWord(part, [&](std::string_view word) {
            const std::optional<Int128> value = cardinal::words_to_number(word);
            if (!value || *value < 10 || *value > 99) eachTwoDigits = false;
            if (eachTwoDigits) pairs += decimalString(*value);
        });
        if (!eachTwoDigits || pairs.empty()) return std::nullopt;
        return pairs;
    }
    const std::optional<Int128> value = cardinal::words_to_number(part);
    if (!value || *value < 0) return std::nullopt;
    return decimalString(*value);
}

// "four point two point one": a version number, each part a number of its own; a
// package's revision may follow the last part after a hyphen, as the grammars say
// "3.34.0-2": "three point three four point zero-two".
std::optional<std::string> parse_version(std::string_view text);

// "two point one eight point two two point one nine point one five": two versions of one
// program side by side, each of three parts or more, said as one row. A part said digit by
// digit with two points before it and two after is where they meet when its last digit
// opens a version of the same major number ("2.18.2 2.19.15"); "2.13.90.0.18" is one.
std::optional<std::string> versionsSideBySide(std::string_view text) {
    constexpr std::string_view point = " point ";
    std::vector<std::size_t> points;
    for (std::size_t at = findPoint(text); at != std::string_view::npos; at = findPoint(text, at + point.size())) {
        points.push_back(at);
    }
    for (std::size_t p = 2; p + 1 < points.size(); ++p) {
        const std::size_t begin = points[p - 1] + point.size();
        const std::string_view said = text.substr(begin, points[p] - begin);
        const std::size_t lastSpace = said.rfind(' ');
        if (lastSpace == std::string_view::npos) continue;
        const std::optional<std::string> digits = parse_decimal_digits(said);
        if (!digits || digits->size() < 2) continue;
        const std::optional<std::string> left = parse_version(text.substr(0, begin + lastSpace));
        if (!left) return std::nullopt;
        const std::optional<std::string> right = parse_version(text.substr(begin + lastSpace + 1));
        if (!right) return std::nullopt;
        const std::string_view major = std::string_view(*left).substr(0, left->find('.'));
        if (!right->starts_with(major) || (*right)[major.size()] != '.') return std::nullopt;
        return *left + " " + *right;
    }
    return std::nullopt;
}

std::optional<std::string> parse_version(std::string_view text) {
    constexpr std::string_view point = " point ";
    const std::size_t first = findPoint(text);
    if (first == std::string_view::npos) return std::nullopt;
    if (std::optional<std::string> versions = versionsSideBySide(text)) return versions;
    std::string revision;
    if (const std::size_t dash = text.rfind('-'); dash != std::string_view::npos && dash > text.rfind(point)) {
        const std::optional<std::string> digits = versionPart(text.substr(dash + 1));
        if (!digits || dash == 0 || text[dash - 1] == ' ') return std::nullopt;
        revision = "-" + *digits;
        text = text.substr(0, dash);
    }
    if (revision.empty() && findPoint(text, first + point.size()) == std::string_view::npos) return std::nullopt;
    std::string out;
    std::size_t parts = 0;
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = findPoint(text, begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view said = text.substr(begin, end - begin);
        // After the first, versions say a part digit by digit or as one number.
        if (parts > 0 && opensWithDigitThenTens(said)) return std::nullopt;
        std::optional<std::string> digits = versionPart(said);
        const bool manyWords = parts == 0 && digits && digits->size() > 1 && said.find(' ') != std::string_view::npos;
        // No version's major is said "two hundred three": "two hundred three point seven six
        // four point five" is a row of decimals, 203.76 and 4.5. A Debian revision after it
        // ("two hundred fifty two point five-two", 252.5-2) makes it a package version.
        if (manyWords && revision.empty() &&
            (said.find("hundred") != std::string_view::npos || said.find("thousand") != std::string_view::npos)) {
            return std::nullopt;
        }
        // A major is said as one number, never digit by digit: in "three one point zero point
        // zero" the "three" is a count of its own before version 1.0.0.
        if (manyWords && parse_decimal_digits(said)) digits.reset();
        if (!digits && parts == 0) {
            // A name's number before the version ("XFree eighty six four point three point
            // zero"): the words before the first point are two numbers, written apart.
            const std::string_view head = text.substr(0, end);
            const std::size_t space = head.rfind(' ');
            if (space != std::string_view::npos && spoken_numbers::is_well_formed(head.substr(0, space))) {
                const std::optional<std::string> before = versionPart(head.substr(0, space));
                const std::optional<std::string> whole = versionPart(head.substr(space + 1));
                if (before && whole) digits = *before + " " + *whole;
            }
        }
        if (!digits) return std::nullopt;
        out += (parts++ == 0 ? "" : ".") + *digits;
        begin = end + point.size();
    }
    constexpr std::size_t fewestParts = 3;
    if (parts < fewestParts && revision.empty()) return std::nullopt;
    return out + revision;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string text = lowercase(trimmed);
    if (std::optional<std::string> version = parse_version(text)) return version;
    for (int power = largestWrittenScalePower; power > 0; --power) {
        const std::string_view scale = short_scale_word(power);
        if (!endsWith(text, scale)) continue;
        const std::optional<std::string> written = asWritten(trimmed, text, text.size() - scale.size(), text.size());
        const std::string_view number = trim(std::string_view(text).substr(0, text.size() - scale.size()));
        if (!written || holdsScaleFrom(number, scale)) break;
        if (findPoint(number) != std::string_view::npos) {
            if (const std::optional<std::string> d = parse_point_decimal(number)) return *d + " " + *written;
        } else if (!spoken_numbers::is_well_formed(number)) {
            // "twenty nineteen five thousand" is a year and a count, not 44 thousand.
            break;
        } else if (const std::optional<Int128> n = cardinal::words_to_number(number)) {
            return decimalString(*n) + " " + *written;
        }
        break;
    }
    return parse_point_decimal(text);
}

std::string split_written_rows(std::string sentence, std::string_view spoken) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool rowGoesOn = false;  // the decimal before was split off a signed one
    for (std::size_t at = sentence.find(" ."); at != std::string::npos; at = sentence.find(" .", at + 1)) {
        if (at + 2 >= sentence.size() || !digit(sentence[at + 2])) {
            rowGoesOn = false;
            continue;
        }
        std::size_t start = at;
        while (start > 0 && sentence[start - 1] != ' ') --start;
        const std::string_view before = std::string_view(sentence).substr(start, at - start);
        const std::size_t point = before.find('.');
        const bool signed_ = before.starts_with('-');
        const std::string_view whole = before.substr(signed_ ? 1 : 0, point == std::string_view::npos ? 0 : point - (signed_ ? 1 : 0));
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : before.substr(point + 1);
        const bool decimal = !whole.empty() && std::all_of(whole.begin(), whole.end(), digit) && fraction.size() >= 2 &&
                             std::all_of(fraction.begin(), fraction.end(), digit);
        // Hundreds or more before the point are no version's major either (203.76 4.5).
        const bool noVersion = signed_ || (whole.size() >= 3 && whole[0] != '0');
        if (!decimal || !(noVersion || rowGoesOn)) {
            rowGoesOn = false;
            continue;
        }
        // "-2.53 .5" is "-2.5 3.5": the last digit moves across the blank.
        const char moved = sentence[at - 1];
        sentence.erase(at - 1, 1);
        sentence.insert(at, 1, moved);
        rowGoesOn = true;
    }
    // Most sentences hold no word with two points between digits: nothing to split.
    int innerPoints = 0;
    for (std::size_t k = 1; k + 1 < sentence.size() && innerPoints < 2; ++k) {
        if (sentence[k] == ' ') innerPoints = 0;
        else if (sentence[k] == '.' && digit(sentence[k - 1]) && digit(sentence[k + 1])) ++innerPoints;
    }
    return innerPoints < 2 ? sentence : splitVersionsAfterDecimal(sentence, spoken);
}

void split_rows_of_decimals(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto isPoint = [&](std::size_t k) { return equalsIgnoringAsciiCase(pretokens[k].text, "point"); };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t begin = runs[r].begin;
        // After "point" and its digits; "point" may stand inside the run or just before it.
        bool fraction = begin > 0 && isPoint(begin - 1);
        if (!fraction) {
            std::size_t k = begin;
            while (k < runs[r].end && !isPoint(k)) ++k;
            if (k == runs[r].end) continue;
        }
        std::size_t digits = 0;
        for (std::size_t k = begin; k < runs[r].end; ++k) {
            const std::string word = lowercase(pretokens[k].text);
            if (word == "point") {
                fraction = true;
                digits = 0;
            } else if (fraction && cardinal::single_digit_char(word)) {
                ++digits;
            } else if (fraction && digits > 0 && isTeenOrTen(word)) {
                claim_run(runs, runs[r].begin, k);
                break;
            } else if (fraction && digits > 1 && (word == "hundred" || (word == "thousand" && k + 1 < runs[r].end))) {
                // "point five seven two hundred three": the last digit counts the hundreds of
                // the next number. "one point two five thousand" ends there and stays one number.
                claim_run(runs, runs[r].begin, k - 1);
                break;
            } else {
                fraction = false;
            }
        }
    }
}

}  // namespace verbalith::itn::en::decimal
