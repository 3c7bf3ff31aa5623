#include "verbalith/tn/shared/telephone_groups.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn {

namespace {

bool isGroupSeparator(char c) {
    return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.';
}

// Every ")" closes a "(" of the span and none stays open (three deep at most): a bracket
// that is not the number's own ("(closes: 1001509)") belongs to the sentence, which keeps it.
// The "(" that opens the span closes at its end.
bool wrappedInBrackets(std::string_view s) {
    if (s.front() != '(') return false;
    int open = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++open;
        if (s[i] == ')' && --open == 0) return i + 1 == s.size();
    }
    return false;
}

bool bracketsPaired(std::string_view s) {
    int open = 0;
    for (const char c : s) {
        if (c == '(' && ++open > 3) return false;
        if (c == ')' && --open < 0) return false;
    }
    return open == 0;
}

bool roundTens(std::string_view digits) {
    return digits.size() >= 3 && digits.front() != '0' && isAsciiDigits(digits) && digits.back() == '0';
}

// Whether a piece of `s` between spaces is one `holds` says.
template <class Holds>
bool anyPieceBetweenSpaces(std::string_view s, Holds holds) {
    for (std::size_t begin = 0; begin < s.size();) {
        const std::size_t end = std::min(s.find(' ', begin), s.size());
        if (holds(s.substr(begin, end - begin))) return true;
        begin = end + 1;
    }
    return false;
}

// A date between spaces, year first ("[12][09]dd-[01]d-[0-3]d") or day first, in
// brackets or not, is a date of its own, not a group: a file listing's "4096 2008-05-11"
// is a size and a day, as the grammars read it, and "16.08 (2016-07-25)" a version and
// its release day.
bool holdsDayBetweenSpaces(std::string_view s) {
    static constexpr std::string_view yearFirst[] = {"12", "09", "0123456789", "0123456789", "-", "01", "0123456789", "-", "0123", "0123456789"};
    static constexpr std::string_view dayFirst[] = {"0123", "0123456789", "-", "01", "0123456789", "-", "12", "09", "0123456789", "0123456789"};
    const auto fits = [](std::string_view piece, const std::string_view(&places)[10]) {
        if (piece.size() != std::size(places)) return false;
        std::size_t at = 0;
        while (at < std::size(places) && places[at].find(piece[at]) != std::string_view::npos) ++at;
        return at == std::size(places);
    };
    return anyPieceBetweenSpaces(s, [&fits](std::string_view piece) {
        if (piece.size() == 12 && piece.front() == '(' && piece.back() == ')') return fits(piece.substr(1, 10), yearFirst) || fits(piece.substr(1, 10), dayFirst);
        return fits(piece, yearFirst);
    });
}

// A piece between spaces with one full stop and one digit on a side of it ("0.0", "0.2",
// "12.5") is a decimal: a listing's columns ("164 0.0 0.1 5416 2128", a load's
// "1.0 0.6 0.5"), never the groups of a telephone number ("555.123.4567", "+1 555.1234").
bool holdsShortDecimalBetweenSpaces(std::string_view s) {
    if (s.find(' ') == std::string_view::npos) return false;
    return anyPieceBetweenSpaces(s, [](std::string_view piece) {
        const std::size_t point = piece.find('.');
        return point != std::string_view::npos && point > 0 && point + 1 < piece.size() &&
               piece.find('.', point + 1) == std::string_view::npos && isAsciiDigits(piece.substr(0, point)) &&
               isAsciiDigits(piece.substr(point + 1)) && (point == 1 || piece.size() - point - 1 == 1);
    });
}

bool holdsVersionWithRevision(std::string_view s) {
    return anyPieceBetweenSpaces(s, [](std::string_view piece) { return is_version_with_revision(piece); });
}

}  // namespace

bool is_version_with_revision(std::string_view word) {
    const std::size_t dash = word.find('-');
    if (dash == std::string_view::npos || dash + 1 == word.size() || !isAsciiDigits(word.substr(dash + 1))) return false;
    const std::string_view numbers = word.substr(0, dash);
    std::size_t points = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == '.') {
            if (i == 0 || i + 1 == numbers.size() || numbers[i + 1] == '.') return false;
            ++points;
        } else if (!isAsciiDigit(numbers[i])) {
            return false;
        }
    }
    return points > 0;
}

bool is_round_tens_range(std::string_view span) {
    const std::size_t hyphen = span.find('-');
    return hyphen != std::string_view::npos && roundTens(span.substr(0, hyphen)) && roundTens(span.substr(hyphen + 1));
}

bool is_spaced_range(std::string_view span) {
    const std::string_view s = trim(span);
    const std::size_t hyphen = s.find('-');
    if (hyphen == std::string_view::npos || s.find('-', hyphen + 1) != std::string_view::npos) return false;
    const std::string_view first = trim(s.substr(0, hyphen)), last = trim(s.substr(hyphen + 1));
    const auto digits = [](std::string_view run) { return !run.empty() && std::all_of(run.begin(), run.end(), isAsciiDigit); };
    return digits(first) && digits(last) && first.size() < hyphen && last.size() < s.size() - hyphen - 1;
}

std::vector<std::string> split_phone_groups(std::string_view text) {
    std::vector<std::string> groups;
    std::string current;
    for (const char c : text) {
        if (isAsciiDigit(c)) {
            current.push_back(c);
        } else if (isGroupSeparator(c) && !current.empty()) {
            groups.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) groups.push_back(std::move(current));
    return groups;
}

std::optional<std::string> read_phone_groups(std::string_view span, const DigitWords& digits, std::string_view plus) {
    const std::string_view s = trim(span);
    std::size_t digitCount = 0;
    bool separator = false;
    for (const char c : s) {
        if (isAsciiDigit(c)) {
            ++digitCount;
        } else if (isGroupSeparator(c)) {
            separator = true;
        } else if (c != '+') {
            return std::nullopt;
        }
    }
    if (digitCount < 7 || !separator) return std::nullopt;
    // A number starts with its digits, its "+", its bracket or a dash: a full stop or a
    // closing bracket before it is the sentence's ("tel. 555 1234").
    if (!isAsciiDigit(s.front()) && s.front() != '+' && s.front() != '(' && s.front() != '-') return std::nullopt;
    if (!bracketsPaired(s)) return std::nullopt;
    // One pair of brackets around the whole number is the sentence's too ("(0207 946 0958)").
    if (wrappedInBrackets(s)) return std::nullopt;
    // One full stop and no other separator is a decimal point ("3.141592", "-33.4488897").
    if (std::count(s.begin(), s.end(), '.') == 1 && s.find_first_of(" ()-", s.front() == '-' ? 1 : 0) == std::string_view::npos)
        return std::nullopt;
    // A full stop or dash after the last digit is the sentence's ("Call 555-1234567.").
    if (!isAsciiDigit(s.back()) && s.back() != ')') return std::nullopt;
    if (is_round_tens_range(s) || holdsDayBetweenSpaces(s) || holdsShortDecimalBetweenSpaces(s) ||
        holdsVersionWithRevision(s))
        return std::nullopt;
    const bool international = s.front() == '+';
    const std::vector<std::string> groups = split_phone_groups(international ? trim(s.substr(1)) : s);
    if (groups.empty()) return std::nullopt;
    std::string out = international ? std::string(plus) : std::string();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) out += ", ";
        out += spell_digits_with(groups[i], digits);
    }
    return out;
}

}  // namespace verbalith::tn
