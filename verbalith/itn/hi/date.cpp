#include "verbalith/itn/hi/date.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"

namespace verbalith::itn::hi::date {

namespace {

using Words = std::span<const std::string_view>;

constexpr std::string_view months[] = {"जनवरी", "फरवरी", "फ़रवरी", "मार्च",  "अप्रैल",  "मई",    "जून",
                                       "जुलाई",  "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
constexpr std::string_view ofWord = "की";
constexpr std::string_view fromWord = "से";
constexpr std::string_view untilWord = "तक";

using cardinal::to_devanagari;

// A number at `start`: (end, value) when find_number_span reads one.
std::optional<std::pair<std::size_t, std::int64_t>> numberAt(Words words, std::size_t start) {
    const auto [end, value] = find_number_span(words, start);
    if (!value) return std::nullopt;
    return std::pair{end, *value};
}

// The year with its era mark when one follows: (text, index behind it).
std::pair<std::string, std::size_t> yearWithEra(Words words, std::size_t end, std::int64_t year) {
    const auto [behind, era] = find_era_suffix(words, end);
    if (!era) return {to_devanagari(year), end};
    return {to_devanagari(year) + " " + std::string(*era), behind};
}

// "बीस पच्चीस" after a year word is 2025, as a year is said in two halves: two words
// from 10 to 99 with no other number word behind them.
std::optional<std::int64_t> centuryAndYear(Words words, std::size_t start) {
    if (start + 1 >= words.size()) return std::nullopt;
    const std::optional<std::int64_t> century = cardinal::word_to_value(words[start]);
    const std::optional<std::int64_t> year = cardinal::word_to_value(words[start + 1]);
    if (!century || !year || *century < 10 || *year < 10) return std::nullopt;
    if (start + 2 < words.size() && cardinal::is_numeric_word(words[start + 2])) return std::nullopt;
    return *century * 100 + *year;
}

// The run of numeric words from each word of it. A number splits only at scale words,
// so two words side by side that are no scale word never stand in one that reads: a
// start before the last such pair of the run is passed over without reading the run.
class NumberRuns {
public:
    std::size_t end(Words words, std::size_t start) {
        const std::size_t e = runs_.from(words, start);
        if (e != end_) {
            end_ = e;
            lastPair_.reset();
            for (std::size_t j = e; j >= start + 2 && !lastPair_; --j) {
                if (!cardinal::scale_value(words[j - 2]) && !cardinal::scale_value(words[j - 1])) lastPair_ = j - 2;
            }
        }
        return e;
    }

    // Whether the run from `start` (its end found last) may read as a number; a modifier
    // first reads the words behind it.
    bool mayRead(Words words, std::size_t start) const {
        return !lastPair_ || *lastPair_ < start || (*lastPair_ == start && cardinal::is_modifier(words[start]));
    }

private:
    cardinal::RunEnds runs_{&cardinal::is_numeric_word};
    std::size_t end_ = 0;
    std::optional<std::size_t> lastPair_;
};

}  // namespace

bool is_month(std::string_view word) {
    // Asked of every word a date may hold: most have a length or a first letter no month
    // name has (every name opens with a letter from U+0900 to U+093F).
    constexpr auto firstLetter = [](std::string_view w) { return static_cast<unsigned char>(w[2]) & 0x3FU; };
    constexpr std::uint32_t lengths = [] {
        std::uint32_t mask = 0;
        for (const std::string_view month : months) mask |= std::uint32_t{1} << month.size();
        return mask;
    }();
    constexpr std::uint64_t letters = [firstLetter] {
        std::uint64_t mask = 0;
        for (const std::string_view month : months) mask |= std::uint64_t{1} << firstLetter(month);
        return mask;
    }();
    if (word.size() >= 32 || ((lengths >> word.size()) & 1U) == 0) return false;
    if (word[0] != '\xE0' || word[1] != '\xA4' || ((letters >> firstLetter(word)) & 1U) == 0) return false;
    return std::find(std::begin(months), std::end(months), word) != std::end(months);
}

std::pair<std::size_t, std::optional<std::int64_t>> find_number_span(Words words, std::size_t start) {
    std::size_t end = start;
    while (end < words.size() && cardinal::is_numeric_word(words[end])) ++end;
    const std::optional<std::int64_t> value = cardinal::words_to_number(words.subspan(start, end - start));
    if (!value) return {start, std::nullopt};
    return {end, value};
}

std::pair<std::size_t, std::optional<std::string_view>> find_era_suffix(Words words, std::size_t index) {
    if (index + 1 < words.size() && words[index] == "ईसा" && words[index + 1] == "पूर्व") {
        return {index + 2, "ई.पू."};
    }
    if (index < words.size() && (words[index] == "ईसवी" || words[index] == "ईस्वी")) return {index + 1, "ई."};
    return {index, std::nullopt};
}

namespace {

std::optional<cardinal::WordsTaken> dateAt(Words all, std::size_t i, NumberRuns& runs) {
    const std::string_view word = all[i];
    if (word == "सन" || word == "वर्ष") {
        if (const auto year = numberAt(all, i + 1)) {
            return cardinal::WordsTaken{std::string(word) + " " + to_devanagari(year->second), year->first};
        }
        if (const auto year = centuryAndYear(all, i + 1)) {
            return cardinal::WordsTaken{std::string(word) + " " + to_devanagari(*year), i + 3};
        }
    }
    if (is_month(word)) {
        if (i + 1 < all.size() && all[i + 1] == ofWord) {
            if (const auto day = numberAt(all, i + 2)) {
                return cardinal::WordsTaken{std::string(word) + " " + to_devanagari(day->second), day->first};
            }
        }
        if (const auto number = numberAt(all, i + 1)) {
            return cardinal::WordsTaken{std::string(word) + " " + to_devanagari(number->second), number->first};
        }
        // "मार्च पांच दो हज़ार बीस": the day and the year do not read as one number.
        const std::optional<std::int64_t> day = i + 1 < all.size() ? cardinal::word_to_value(all[i + 1]) : std::nullopt;
        if (day && *day >= 1 && *day <= 31) {
            if (const auto year = numberAt(all, i + 2)) {
                auto [yearText, behind] = yearWithEra(all, year->first, year->second);
                return cardinal::WordsTaken{std::string(word) + " " + to_devanagari(*day) + ", " + yearText, behind};
            }
        }
        return std::nullopt;
    }
    if (cardinal::is_numeric_word(word)) {
        // Only a month, "से" or an era behind the run makes a date of it, and the run
        // ends at the same word from each of its starts: it is read as a number then.
        const std::size_t e = runs.end(all, i);
        const bool dateFollows =
            e < all.size() && (is_month(all[e]) || all[e] == fromWord || find_era_suffix(all, e).second);
        const std::optional<std::int64_t> value = dateFollows && runs.mayRead(all, i)
                                                      ? cardinal::words_to_number(all.subspan(i, e - i))
                                                      : std::nullopt;
        if (value) {
            const std::string a = to_devanagari(*value);
            if (is_month(all[e])) {
                if (const auto year = numberAt(all, e + 1)) {
                    auto [yearText, behind] = yearWithEra(all, year->first, year->second);
                    return cardinal::WordsTaken{a + " " + std::string(all[e]) + ", " + yearText, behind};
                }
                return cardinal::WordsTaken{a + " " + std::string(all[e]), e + 1};
            }
            if (all[e] == fromWord) {
                if (const auto second = numberAt(all, e + 1)) {
                    const auto [behindEra, era] = find_era_suffix(all, second->first);
                    std::string range = a + "-" + to_devanagari(second->second);
                    if (era) range += " " + std::string(*era);
                    std::size_t behind = behindEra;
                    if (behind < all.size() && all[behind] == untilWord) {
                        range += " " + std::string(untilWord);
                        ++behind;
                    }
                    return cardinal::WordsTaken{std::move(range), behind};
                }
            }
            if (const auto [behind, era] = find_era_suffix(all, e); era) {
                return cardinal::WordsTaken{a + " " + std::string(*era), behind};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string process(std::string_view text) {
    NumberRuns runs;
    return cardinal::rewrite_words(
        text, [&runs](Words all, std::size_t i, std::span<const std::string>) { return dateAt(all, i, runs); });
}

}  // namespace verbalith::itn::hi::date
