#include "verbalith/itn/en/ordinal.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/tn/en/ordinal.hpp"

namespace verbalith::itn::en::ordinal {

namespace {

using Table = std::unordered_map<std::string_view, std::int64_t>;

const Table& ordinalOnes() {
    static const Table table = {
        {"zeroth", 0},         {"first", 1},        {"second", 2},       {"third", 3},
        {"fourth", 4},         {"fifth", 5},        {"sixth", 6},        {"seventh", 7},
        {"eighth", 8},         {"ninth", 9},        {"tenth", 10},       {"eleventh", 11},
        {"twelfth", 12},       {"thirteenth", 13},  {"fourteenth", 14},  {"fifteenth", 15},
        {"sixteenth", 16},     {"seventeenth", 17}, {"eighteenth", 18},  {"nineteenth", 19},
    };
    return table;
}

const Table& ordinalTens() {
    static const Table table = {{"twentieth", 20}, {"thirtieth", 30},  {"fortieth", 40},  {"fiftieth", 50},
                                {"sixtieth", 60},  {"seventieth", 70}, {"eightieth", 80}, {"ninetieth", 90}};
    return table;
}

const Table& ordinalScales() {
    static const Table table = {
        {"hundredth", 100}, {"thousandth", 1'000}, {"millionth", 1'000'000}, {"billionth", 1'000'000'000}};
    return table;
}

std::optional<std::int64_t> find(const Table& table, std::string_view word) {
    const auto found = table.find(word);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    std::vector<std::string_view> words;
    const std::string lowered = lowercase(span);
    forEachWord(lowered, [&](std::string_view word) { words.push_back(word); });
    if (words.empty()) return std::nullopt;

    const std::string_view last = words.back();
    bool isScale = false;
    std::optional<std::int64_t> v = find(ordinalOnes(), last);
    if (!v) v = find(ordinalTens(), last);
    if (!v) {
        v = find(ordinalScales(), last);
        isScale = v.has_value();
    }
    if (!v) return std::nullopt;

    std::int64_t n = *v;
    if (words.size() > 1) {
        std::string leading;
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            if (i > 0) leading.push_back(' ');
            leading.append(words[i]);
        }
        const std::optional<Int128> reading = cardinal::words_to_number(leading);
        if (!reading || *reading > INT64_MAX || *reading < INT64_MIN) return std::nullopt;
        const auto p = static_cast<std::int64_t>(*reading);
        if (isScale) {
            if (__builtin_mul_overflow(p, *v, &n)) return std::nullopt;
        } else {
            const std::int64_t step = *v < 10 ? 10 : 100;
            if (p % step != 0) return std::nullopt;
            if (__builtin_add_overflow(p, *v, &n)) return std::nullopt;
        }
    }
    return std::to_string(n) + tn::en::expected_suffix(n);
}

namespace {

// "a thirty second delay" counts seconds: an ordinal seldom follows "a".
std::optional<std::string_view> afterArticle(std::string_view trimmed) {
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view first = trimmed.substr(0, space);
    if (!equalsIgnoringAsciiCase(first, "a") && !equalsIgnoringAsciiCase(first, "an")) return std::nullopt;
    return trim(trimmed.substr(space + 1));
}

}  // namespace

std::optional<std::string> parse_count_and_second(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t space = trimmed.find_last_of(' ');
    if (space == std::string_view::npos || !equalsIgnoringAsciiCase(trimmed.substr(space + 1), "second")) return std::nullopt;
    if (const std::optional<std::string_view> rest = afterArticle(trimmed)) {
        if (const std::optional<std::string> written = spoken_numbers::write_count_before_word(*rest)) {
            return std::string(trimmed.substr(0, trimmed.find(' '))) + " " + *written;
        }
    }
    // An ordinal's leading number is a multiple of ten from twenty on: "ten" and "one
    // hundred ten" make none with "second".
    const std::optional<Int128> value = cardinal::words_to_number(trim(trimmed.substr(0, space)));
    constexpr Int128 ten = 10, hundred = 100;
    if (!value || (parse(trimmed) && *value % hundred != ten)) return std::nullopt;
    return spoken_numbers::write_count_before_word(trimmed);
}

void join_count_and_second(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        WholeRun& run = runs[r];
        const std::size_t next = run.end;
        if (next >= pretokens.size() || pretokens[next].prefix.empty() || (r + 1 < runs.size() && runs[r + 1].begin <= next)) continue;
        if (!equalsIgnoringAsciiCase(pretokens[next].text, "second")) continue;
        std::string span;
        for (std::size_t k = run.begin; k <= next; ++k) span += (k > run.begin ? pretokens[k].prefix : "") + pretokens[k].text;
        if (parse_count_and_second(span)) {
            run.end = next + 1;
        } else if (run.begin > 0 && !pretokens[run.begin].prefix.empty() && (r == 0 || runs[r - 1].end < run.begin) &&
                   parse_count_and_second(pretokens[run.begin - 1].text + " " + span)) {
            --run.begin;
            run.end = next + 1;
        }
    }
}

}  // namespace verbalith::itn::en::ordinal
