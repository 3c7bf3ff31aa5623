#include "verbalith/tn/shared/european_number.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn {

namespace {

enum class Mark { none, fullStop, comma, space };

// The mark at the front of `text`, and its length in bytes.
std::pair<Mark, std::size_t> markAt(std::string_view text) {
    if (text.starts_with('.')) return {Mark::fullStop, 1};
    if (text.starts_with(',')) return {Mark::comma, 1};
    if (text.starts_with(' ')) return {Mark::space, 1};
    if (text.starts_with("\xC2\xA0")) return {Mark::space, 2};
    if (text.starts_with("\xE2\x80\xAF")) return {Mark::space, 3};
    return {Mark::none, 0};
}

char markChar(Mark mark) {
    switch (mark) {
    case Mark::fullStop: return '.';
    case Mark::comma: return ',';
    case Mark::space: return ' ';
    case Mark::none: break;
    }
    return 0;
}

// Digits grouped by one kind of mark, or not at all; `groups` counts the marks.
struct Integer {
    std::string digits;
    Mark mark = Mark::none;
    std::size_t groups = 0;
};

std::optional<Integer> readInteger(std::string_view text) {
    Integer out;
    std::vector<std::size_t> lengths{0};
    while (!text.empty()) {
        if (isAsciiDigit(text.front())) {
            out.digits.push_back(text.front());
            ++lengths.back();
            text.remove_prefix(1);
            continue;
        }
        const auto [mark, size] = markAt(text);
        if (mark == Mark::none || (out.mark != Mark::none && mark != out.mark)) return std::nullopt;
        out.mark = mark;
        ++out.groups;
        lengths.push_back(0);
        text.remove_prefix(size);
    }
    if (out.groups > 0) {
        if (lengths.front() < 1 || lengths.front() > 3 || out.digits.front() == '0') return std::nullopt;
        for (std::size_t k = 1; k < lengths.size(); ++k) {
            if (lengths[k] != 3) return std::nullopt;
        }
    }
    return out;
}

// `integer`, the decimal point `point`, then `fraction` digits: the integer may be
// empty or grouped by any mark but the point's. ("1.000" never comes here: it is a
// whole number.)
std::optional<EuropeanNumber> decimalNumber(std::string_view integer, Mark point, std::string_view fraction) {
    if (fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
    const std::optional<Integer> whole = readInteger(integer);
    if (!whole || whole->mark == point) return std::nullopt;
    return EuropeanNumber{false, whole->digits, std::string(fraction), markChar(whole->mark)};
}

}  // namespace

std::optional<EuropeanNumber> read_european_number(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::optional<EuropeanNumber> out;
    if (const std::optional<Integer> whole = readInteger(text);
        whole && !whole->digits.empty() && !(whole->mark == Mark::comma && whole->groups < 2)) {
        out = EuropeanNumber{false, whole->digits, std::nullopt, markChar(whole->mark)};
    } else {
        const std::size_t comma = text.rfind(','), fullStop = text.rfind('.');
        const bool commaLast = comma != std::string_view::npos && (fullStop == std::string_view::npos || comma > fullStop);
        const std::size_t point = commaLast ? comma : fullStop;
        if (point == std::string_view::npos) return std::nullopt;
        out = decimalNumber(text.substr(0, point), commaLast ? Mark::comma : Mark::fullStop, text.substr(point + 1));
    }
    if (out) out->negative = negative;
    return out;
}

bool is_grouped_number(std::string_view span, bool spacesGroup) {
    const std::optional<EuropeanNumber> number = read_european_number(trim(span));
    if (!number || number->fraction) return false;
    return number->groupedBy == '.' || (spacesGroup && number->groupedBy == ' ');
}

namespace {

// A whole number as the range's side: plain or grouped, no sign, no fraction.
std::optional<std::string> wholeSide(std::string_view text) {
    if (text.empty() || text.front() == '-') return std::nullopt;
    const std::optional<EuropeanNumber> number = read_european_number(text);
    if (!number || number->negative || number->fraction || number->integer.empty()) return std::nullopt;
    return number->integer;
}

}  // namespace

std::optional<NumberRange> read_number_range(std::string_view text) {
    const std::size_t hyphen = text.find('-');
    if (hyphen == std::string_view::npos || hyphen == 0) return std::nullopt;
    std::optional<std::string> first = wholeSide(text.substr(0, hyphen));
    if (!first) return std::nullopt;
    const std::string_view rest = text.substr(hyphen + 1);
    if (rest.empty()) {
        if (first->size() != 4 || !(first->starts_with("1") || first->starts_with("20"))) return std::nullopt;
        return NumberRange{std::move(*first), std::nullopt};
    }
    std::optional<std::string> last = wholeSide(rest);
    if (!last) return std::nullopt;
    return NumberRange{std::move(*first), std::move(last)};
}

bool is_year_range(std::string_view span) {
    std::string_view text = trim(span);
    // Its brackets too, as the telephone reading would take them ("(1749-1832)").
    if (text.starts_with('(')) text.remove_prefix(1);
    if (text.ends_with(')')) text.remove_suffix(1);
    const auto isYear = [](std::string_view year) {
        return year.size() == 4 && std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
               (year.starts_with("1") || year.starts_with("20"));
    };
    // Also with a space either side of the hyphen ("2011 - 2022").
    if (text.size() == 11 && text.substr(4, 3) == " - ") return isYear(text.substr(0, 4)) && isYear(text.substr(7));
    return text.size() == 9 && text[4] == '-' && isYear(text.substr(0, 4)) && isYear(text.substr(5));
}

bool is_spaced_number_range(std::string_view span) {
    // Two numbers of four or five digits: 11 or 13 bytes with " - " in the middle. The
    // lengths first: every window of a sentence asks.
    if (span.size() < 11) return false;
    const std::string_view text = trim(span);
    if (text.size() != 11 && text.size() != 13) return false;
    const std::size_t dash = (text.size() - 3) / 2;
    if (text.substr(dash, 3) != " - ") return false;
    const auto plain = [](std::string_view digits) {
        return digits.front() != '0' && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return plain(text.substr(0, dash)) && plain(text.substr(dash + 3));
}

}  // namespace verbalith::tn
