#include "verbalith/itn/en/date.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/ordinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/spoken_text.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::date {

namespace {

constexpr std::string_view months[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};
template <std::size_t N>
bool oneOf(const std::string_view (&words)[N], std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

std::optional<std::int64_t> centuryBase(std::string_view word) {
    if (word == "twenty") return 2000;
    const std::optional<std::int64_t> teen = number_value(word, {NumberWordKind::teen});
    if (!teen || *teen == 10) return std::nullopt;
    return *teen * 100;
}

// The last two digits of a year said in pairs, as the words from `from` say them: one
// word below a hundred, a tens word and a unit, or "oh" and a unit. Nothing for words that
// would only add up ("one twenty", "twenty twenty").
std::optional<std::int64_t> yearEnding(const std::vector<std::string_view>& words, std::size_t from) {
    const std::size_t count = words.size() - from;
    if (count == 1) return number_value(words[from], {NumberWordKind::zero, NumberWordKind::unit, NumberWordKind::teen, NumberWordKind::tens});
    if (count != 2) return std::nullopt;
    const std::optional<std::int64_t> unit = number_value(words[from + 1], {NumberWordKind::unit});
    if (!unit) return std::nullopt;
    if (words[from] == "oh" || words[from] == "o") return unit;
    const std::optional<std::int64_t> tens = number_value(words[from], {NumberWordKind::tens});
    return tens ? std::optional<std::int64_t>(*tens + *unit) : std::nullopt;
}

// A year from 2100 to 2999 said in pairs: "twenty one thirty nine" is 2139,
// "twenty two fifteen" 2215, "twenty one oh five" 2105.
std::optional<std::int64_t> yearFromTwentyOneHundred(const std::vector<std::string_view>& words) {
    if (words.size() < 3 || words.size() > 4 || words[0] != "twenty") return std::nullopt;
    const std::optional<std::int64_t> unit = number_value(words[1], {NumberWordKind::unit});
    if (!unit) return std::nullopt;
    // "twenty one five" is no year.
    if (words.size() == 3 && !number_value(words[2], {NumberWordKind::teen, NumberWordKind::tens})) return std::nullopt;
    const std::optional<std::int64_t> lastTwo = yearEnding(words, 2);
    if (!lastTwo) return std::nullopt;
    return (20 + *unit) * 100 + *lastTwo;
}

std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

// The digits of an ordinal reading: "5th" gives "5".
std::optional<std::string> ordinalDigits(std::string_view text) {
    const std::optional<std::string> ordinal = ordinal::parse(text);
    if (!ordinal) return std::nullopt;
    std::string digits;
    for (const char c : *ordinal) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}

// The first word of the span as written whose lower-case form is `month`.
std::string monthAsWritten(std::string_view trimmed, std::string_view month) {
    std::string found;
    forEachWord(trimmed, [&](std::string_view word) {
        if (found.empty() && lowercase(word) == month) found = std::string(word);
    });
    return found.empty() ? std::string(month) : found;
}

std::optional<std::string> quarter(const std::string& text) {
    constexpr std::string_view names[] = {"first", "second", "third", "fourth"};
    for (int q = 0; q < 4; ++q) {
        const std::string prefix = std::string(names[q]) + " quarter of ";
        if (!startsWith(text, prefix)) continue;
        const std::optional<std::int64_t> year = parse_year_number(std::string_view(text).substr(prefix.size()));
        if (!year) return std::nullopt;
        return "Q" + std::to_string(q + 1) + " " + std::to_string(*year);
    }
    return std::nullopt;
}

std::optional<std::string> era(const std::string& text) {
    for (const std::string_view suffix : {" b c", " bc", " a d", " ad"}) {
        if (!endsWith(text, suffix)) continue;
        const std::string_view body = std::string_view(text).substr(0, text.size() - suffix.size());
        const std::vector<std::string_view> words = splitWords(body);
        std::optional<std::int64_t> year;
        if (words.size() >= 2) {
            const std::optional<std::int64_t> n = words_to_int64(words[0]);
            const std::optional<std::int64_t> m = words_to_int64(joinWords(words, 1, words.size()));
            if (n && m && *n >= 1 && *n <= 99 && *m <= 99) year = *n * 100 + *m;
        }
        if (!year) year = words_to_int64(body);
        if (!year) return std::nullopt;
        return std::to_string(*year) + (suffix.find('b') != std::string_view::npos ? "BC" : "AD");
    }
    return std::nullopt;
}

std::optional<std::string> decade(const std::string& text) {
    constexpr std::string_view decades[] = {"twenties", "thirties", "forties", "fifties",
                                            "sixties",  "seventies", "eighties", "nineties"};
    for (int d = 0; d < 8; ++d) {
        if (!endsWith(text, decades[d])) continue;
        const std::string_view prefix = trim(std::string_view(text).substr(0, text.size() - decades[d].size()));
        const std::string value = std::to_string((d + 2) * 10);
        if (prefix.empty()) return value + "s";
        if (prefix == "twenty one") return "21" + value + "s";
        if (prefix == "twenty") return "20" + value + "s";
        if (const std::optional<std::int64_t> teen = number_value(prefix, {NumberWordKind::teen})) return std::to_string(*teen) + value + "s";
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> dayOfMonth(std::string_view trimmed, const std::string& text) {
    if (!startsWith(text, "the ")) return std::nullopt;
    const std::string_view rest = std::string_view(text).substr(4);
    const std::size_t of = rest.find(" of ");
    if (of == std::string_view::npos) return std::nullopt;
    const std::optional<std::string> day = ordinalDigits(rest.substr(0, of));
    if (!day) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(rest.substr(of + 4));
    if (words.empty() || !find_month(words[0])) return std::nullopt;
    const std::string month = monthAsWritten(trimmed, words[0]);
    if (words.size() == 1) return *day + " " + month;
    const std::optional<std::int64_t> year = parse_year_number(joinWords(words, 1, words.size()));
    if (!year) return std::nullopt;
    return *day + " " + month + " " + std::to_string(*year);
}

std::optional<std::string> monthForms(std::string_view trimmed, const std::string& text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 2 || !find_month(words[0])) return std::nullopt;
    std::string month;
    forEachWord(trimmed, [&](std::string_view word) {
        if (month.empty()) month = std::string(word);
    });
    if (const std::optional<std::int64_t> year = parse_year_number(joinWords(words, 1, words.size()))) {
        return month + " " + std::to_string(*year);
    }
    for (std::size_t n = 1; n <= 3 && n < words.size(); ++n) {
        const std::optional<std::string> day = ordinalDigits(joinWords(words, 1, 1 + n));
        if (!day) continue;
        if (1 + n == words.size()) return month + " " + *day;
        if (const std::optional<std::int64_t> year = parse_year_number(joinWords(words, 1 + n, words.size()))) {
            return month + " " + *day + " " + std::to_string(*year);
        }
    }
    const std::optional<std::int64_t> day = words_to_int64(words[1]);
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    if (words.size() == 2) return month + " " + std::to_string(*day);
    const std::optional<std::int64_t> year = parse_year_number(joinWords(words, 2, words.size()));
    if (!year) return std::nullopt;
    return month + " " + std::to_string(*day) + " " + std::to_string(*year);
}

std::optional<std::string> bareYear(const std::string& text) {
    const std::vector<std::string_view> words = splitWords(text);
    bool candidate = text.size() >= 12 && (startsWith(text, "two thousand") || startsWith(text, "one thousand"));
    const bool centuryFirst = !words.empty() && (words[0] == "twenty" || (number_value(words[0], {NumberWordKind::teen}) && words[0] != "ten"));
    if (words.size() == 2) {
        candidate = candidate || (words[0] == "twenty" && number_value(words[1], {NumberWordKind::teen})) ||
                    (centuryFirst && words[0] != "twenty" && number_value(words[1], {NumberWordKind::teen, NumberWordKind::tens}));
    } else if (words.size() >= 3) {
        candidate = candidate || centuryFirst;
    }
    if (!candidate) return std::nullopt;
    const std::optional<std::int64_t> year = parse_year_number(text);
    if (!year) return std::nullopt;
    return std::to_string(*year);
}

}  // namespace

std::optional<std::string> find_month(std::string_view word) {
    const std::string lower = lowercase(word);
    if (!oneOf(months, lower)) return std::nullopt;
    return lower;
}

std::optional<std::int64_t> parse_year_number(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::nullopt;
    // A year said whole is one number said in order ("two thousand and five", "two thousand
    // oh five"); "two thousand one four" is two numbers, not 2014.
    const auto saidWhole = [&](std::string_view rest) {
        const std::vector<std::string_view> after = splitWords(rest);
        const bool ohAndUnit = after.size() == 2 && (after[0] == "oh" || after[0] == "o") && number_value(after[1], {NumberWordKind::unit});
        return ohAndUnit || spoken_numbers::is_well_formed(text);
    };
    if (text.size() >= 12 && startsWith(text, "two thousand")) {
        std::string_view rest = trim(text.substr(12));
        while (startsWith(rest, "and ")) rest = trim(rest.substr(4));
        if (rest.empty()) return 2000;
        if (!saidWhole(rest)) return std::nullopt;
        const std::optional<std::int64_t> n = words_to_int64(rest);
        return n ? checkedAdd(2000, *n) : std::nullopt;
    }
    if (text.size() >= 12 && startsWith(text, "one thousand")) {
        const std::string_view rest = trim(text.substr(12));
        if (rest.empty()) return 1000;
        if (!saidWhole(rest)) return std::nullopt;
        const std::optional<std::int64_t> n = words_to_int64(rest);
        return n ? checkedAdd(1000, *n) : std::nullopt;
    }
    if (const std::optional<std::int64_t> year = yearFromTwentyOneHundred(words)) return year;
    if (words.size() >= 2) {
        if (const std::optional<std::int64_t> base = centuryBase(words[0])) {
            // "nineteen hundred and five", "twenty one hundred" are read whole below.
            if (std::find(words.begin(), words.end(), "hundred") == words.end()) {
                const std::optional<std::int64_t> ending = yearEnding(words, 1);
                return ending ? checkedAdd(*base, *ending) : std::nullopt;
            }
        }
    }
    // "nineteen hundred and five" is said in order; "twenty twenty five two hundred" is a
    // year and a count, not the 4700 its words add up to.
    if (!spoken_numbers::is_well_formed(text)) return std::nullopt;
    const std::optional<std::int64_t> n = words_to_int64(text);
    if (!n || *n < 100 || *n > 9999) return std::nullopt;
    return n;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string text = lowercase(trimmed);
    if (std::optional<std::string> out = quarter(text)) return out;
    if (std::optional<std::string> out = era(text)) return out;
    if (std::optional<std::string> out = decade(text)) return out;
    if (std::optional<std::string> out = dayOfMonth(trimmed, text)) return out;
    if (std::optional<std::string> out = monthForms(trimmed, text)) return out;
    return bareYear(text);
}

void split_year_and_number(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // A year said in pairs has two or three words, one said whole ("two thousand and
    // twenty one") up to six.
    constexpr std::size_t longestYearInPairs = 3, longestYearSaidWhole = 6;
    std::vector<WholeRun> out;
    for (const WholeRun& run : runs) {
        std::vector<std::string> lowered;
        for (std::size_t k = run.begin; k < run.end; ++k) lowered.push_back(lowercase(pretokens[k].text));
        const std::vector<std::string_view> words(lowered.begin(), lowered.end());
        std::size_t cut = 0;
        const bool saidWhole = words.size() > 2 && words[1] == "thousand" && (words[0] == "one" || words[0] == "two");
        if (words.size() > 2 && (centuryBase(words[0]) || saidWhole) && !parse(joinWords(words))) {
            const std::size_t longestYear = saidWhole ? longestYearSaidWhole : longestYearInPairs;
            for (std::size_t k = std::min(longestYear, words.size() - 1); k >= 2 && cut == 0; --k) {
                const std::string rest = joinWords(words, k, words.size());
                // Digit words one by one after the year are no number said in order.
                const bool digitsOneByOne = words.size() - k > 1 && std::all_of(words.begin() + static_cast<std::ptrdiff_t>(k), words.end(), [](std::string_view w) {
                    return number_value(w, {NumberWordKind::zero, NumberWordKind::unit}).has_value();
                });
                // A scale word counts what comes before it: "twenty twenty five thousand" is no year.
                const bool opensWithScale = number_value(words[k], {NumberWordKind::hundred, NumberWordKind::scale}).has_value();
                if (bareYear(joinWords(words, 0, k)) && !digitsOneByOne && !opensWithScale && spoken_numbers::is_well_formed(rest)) cut = k;
            }
        }
        if (cut == 0) {
            out.push_back(run);
            continue;
        }
        out.push_back({run.begin, run.begin + cut});
        out.push_back({run.begin + cut, run.end});
    }
    runs = std::move(out);
}

std::optional<std::string> parse_bracketed_range(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.size() < 2 || trimmed.front() != '(' || trimmed.back() != ')') return std::nullopt;
    const std::string inner = lowercase(trim(trimmed.substr(1, trimmed.size() - 2)));
    const std::size_t to = inner.find(" to ");
    if (to == std::string::npos || inner.find(" to ", to + 1) != std::string::npos) return std::nullopt;
    constexpr std::int64_t firstYear = 1000, lastYear = 2099;
    const std::optional<std::int64_t> from = parse_year_number(inner.substr(0, to));
    if (!from || *from < firstYear || *from > lastYear) return std::nullopt;
    const std::string_view last = trim(std::string_view(inner).substr(to + 4));
    std::optional<std::int64_t> until = parse_year_number(last);
    std::string written;
    if (until && *until > *from && *until <= lastYear) {
        written = std::to_string(*until);
    } else if (spoken_numbers::is_well_formed(last)) {
        // The end in its last two digits, later in the same century: "(1833-70)".
        const std::optional<Int128> tail = cardinal::words_to_number(last);
        if (!tail || *tail < 10 || *tail > 99 || *tail <= *from % 100) return std::nullopt;
        written = decimalString(*tail);
    } else {
        return std::nullopt;
    }
    return "(" + std::to_string(*from) + "-" + written + ")";
}

void join_bracketed_ranges(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    constexpr std::size_t longestRange = 12;  // pretokens between the brackets
    for (std::size_t open = 0; open < pretokens.size(); ++open) {
        if (pretokens[open].text != "(") continue;
        for (std::size_t close = open + 1; close < pretokens.size() && close <= open + longestRange + 1; ++close) {
            if (pretokens[close].text == "(") break;
            if (pretokens[close].text != ")") continue;
            std::string span;
            for (std::size_t k = open; k <= close; ++k) span += (k == open ? "" : pretokens[k].prefix) + pretokens[k].text;
            if (parse_bracketed_range(span)) {
                claim_run(runs, open, close + 1);
                open = close;
            }
            break;
        }
    }
}

std::optional<std::string> parse_day_comma_year(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t comma = trimmed.rfind(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view day = trim(trimmed.substr(0, comma));
    const std::string dayText = lowercase(day);
    const std::string yearText = lowercase(trim(trimmed.substr(comma + 1)));
    // Only the years the plain reader leaves in words; the others it writes already.
    if (bareYear(yearText)) return std::nullopt;
    const std::optional<std::int64_t> year = parse_year_number(yearText);
    constexpr std::int64_t firstYear = 1000, lastYear = 2999;
    if (!year || *year < firstYear || *year > lastYear) return std::nullopt;
    // A day must be said before the comma, not a month alone ("March, twenty twenty") nor
    // a month and its year.
    const std::vector<std::string_view> dayWords = splitWords(dayText);
    if (dayWords.size() < 2) return std::nullopt;
    const bool dayFirst = dayWords[0] == "the";
    if (!dayFirst && (!find_month(dayWords[0]) || parse_year_number(joinWords(dayWords, 1, dayWords.size())))) return std::nullopt;
    const std::optional<std::string> date = parse(day);
    if (!date) return std::nullopt;
    return *date + ", " + std::to_string(*year);
}

void join_day_comma_year(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // "the", a day of up to two words, "of" and a month; a comma; a year of up to four words.
    // Found from the comma, which few pretokens are.
    constexpr std::size_t longestDay = 5, longestYear = 4;
    const auto word = [&](std::size_t k) { return asciiLowercase(pretokens[k].text); };
    std::size_t claimed = 0;  // where the last date claimed ends
    for (std::size_t comma = 2; comma + 1 < pretokens.size(); ++comma) {
        if (pretokens[comma].text != "," || !pretokens[comma].prefix.empty() || pretokens[comma + 1].prefix.empty()) continue;
        std::size_t end = comma + 1;
        while (end < pretokens.size() && end <= comma + longestYear && !pretokens[end].prefix.empty() && find_number_word(word(end))) ++end;
        if (end == comma + 1) continue;
        // The year ends where the number words do: "twenty twenty five" is no 2020 and a five.
        std::string year;
        for (std::size_t k = comma + 1; k < end; ++k) year += " " + pretokens[k].text;
        for (std::size_t begin = comma - 2; begin + longestDay >= comma && begin >= claimed; --begin) {
            const std::string first = word(begin);
            if (first == "the" || find_month(first)) {
                std::string span;
                for (std::size_t k = begin; k <= comma; ++k) span += (k == begin ? "" : pretokens[k].prefix) + pretokens[k].text;
                if (parse_day_comma_year(span + year)) {
                    claim_run(runs, begin, end);
                    claimed = end;
                    comma = end - 1;
                    break;
                }
            }
            if (begin == 0) break;
        }
    }
}

}  // namespace verbalith::itn::en::date

namespace verbalith::itn::en::date {

namespace {

// "Q four" and "H two": a quarter's or a half year's letter and its number, or nothing.
std::optional<std::string> periodOfYear(std::string_view letter, std::string_view number) {
    if (letter.size() != 1) return std::nullopt;
    const char head = static_cast<char>(letter[0] & ~0x20);
    const int periods = head == 'Q' ? 4 : head == 'H' ? 2 : 0;
    const std::optional<Int128> value = number_value(number, {NumberWordKind::unit});
    if (!value || *value < 1 || *value > periods) return std::nullopt;
    return std::string(1, head) + std::to_string(static_cast<int>(*value));
}

constexpr std::size_t fewestYearWords = 2, mostYearWords = 4;

}  // namespace

std::optional<std::string> parse_period_and_year(std::string_view span) {
    const std::string_view trimmed = trim(span);
    // Told by its letter first: most runs open with a number.
    if (trimmed.size() < 3 || trimmed[1] != ' ' || !periodOfYear(trimmed.substr(0, 1), "one")) return std::nullopt;
    const std::string text = lowercase(trimmed);
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 2 + fewestYearWords || words.size() > 2 + mostYearWords) return std::nullopt;
    const std::optional<std::string> period = periodOfYear(words[0], words[1]);
    if (!period) return std::nullopt;
    const std::optional<std::string> year = bareYear(joinWords(words, 2, words.size()));
    if (!year) return std::nullopt;
    return *period + " " + *year;
}

void join_periods_and_years(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k + 1 + fewestYearWords < pretokens.size(); ++k) {
        if (pretokens[k].text.size() != 1 || (k > 0 && pretokens[k].prefix.empty())) continue;
        if (!periodOfYear(pretokens[k].text, asciiLowercase(pretokens[k + 1].text))) continue;
        // The longest year said after it that the sentence does not go on with.
        for (std::size_t end = std::min(pretokens.size(), k + 2 + mostYearWords); end >= k + 2 + fewestYearWords; --end) {
            bool words = true;
            std::string span = pretokens[k].text;
            for (std::size_t j = k + 1; j < end; ++j) {
                words = words && !pretokens[j].prefix.empty();
                span += " " + pretokens[j].text;
            }
            const bool goesOn = end < pretokens.size() && !pretokens[end].prefix.empty() &&
                                spoken_numbers::number_rules().isNumberWord(asciiLowercase(pretokens[end].text));
            if (!words || goesOn || !parse_period_and_year(span)) continue;
            claim_run(runs, k, end);
            k = end - 1;
            break;
        }
    }
}

}  // namespace verbalith::itn::en::date
