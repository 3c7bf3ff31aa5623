#include "verbalith/itn/hi/time.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/telephone.hpp"

namespace verbalith::itn::hi::time {

namespace {

using Words = std::span<const std::string_view>;

constexpr std::string_view measureUnits[] = {
    "घन",      "इंच",     "फुट",      "मीटर",      "लीटर",     "पिंट",       "गैलन",      "एकड़",
    "वर्ष",     "वर्ग",     "घंटे",      "ग्राम",      "महीने",     "महीना",      "दर्जन",      "दशमलव",
    "किग्रा",   "ऐंपीयर",  "कैल्विन",  "मीट्रिक",   "किलोमीटर", "मिलीमीटर",  "हेक्टेयर",   "सेल्सियस",
    "माइक्रॉन", "मिलिग्राम", "डेसिग्राम", "वर्गसेंटीमीटर", "क्यूबिकमिलीमीटर"};
constexpr std::string_view hourWord = "घंटा";

bool isOclock(std::string_view word) {
    return word == "बजे" || word == "बजकर" || word == "बजके";
}

bool isNumberOrScale(std::string_view word) {
    return cardinal::is_hi_number_word(word);
}

// The value of a single word when it lies in [low, high].
std::optional<std::int64_t> wordIn(Words words, std::size_t index, std::int64_t low, std::int64_t high) {
    if (index >= words.size()) return std::nullopt;
    const std::optional<std::int64_t> value = cardinal::word_to_value(words[index]);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// A time of day named before a number ("शाम साढ़े सात", "सुबह के दस पंद्रह"): without an
// o'clock word only such a word makes "साढ़े तीन" or "दस पंद्रह" a time rather than a
// quantity ("साढ़े तीन किलो") or two numbers.
bool afterTimeOfDay(Words words, std::size_t i) {
    static constexpr std::string_view partsOfDay[] = {"सुबह", "सवेरे", "दोपहर", "शाम", "रात", "भोर",
                                                      "\xE0\xA4\xA4\xE0\xA4\xA1\xE0\xA4\xBC\xE0\xA4\x95\xE0\xA5\x87"};
    const auto isPartOfDay = [](std::string_view word) {
        return std::find(std::begin(partsOfDay), std::end(partsOfDay), word) != std::end(partsOfDay);
    };
    if (i >= 1 && isPartOfDay(words[i - 1])) return true;
    return i >= 2 && (words[i - 1] == "के" || words[i - 1] == "को") && isPartOfDay(words[i - 2]);
}

bool blocksHalfOrQuarter(Words words, std::size_t index) {
    return index < words.size() && (cardinal::is_numeric_word(words[index]) || is_measure_unit(words[index]));
}

using Taken = cardinal::WordsTaken;

std::optional<Taken> modifierForm(Words words, std::size_t i) {
    const std::string_view word = words[i];
    const bool hasAfter = i + 1 < words.size();
    if (word == "ढाई" || word == "डेढ़") {
        if (hasAfter && (isOclock(words[i + 1]) || words[i + 1] == hourWord)) {
            return Taken{word == "ढाई" ? "२:३०" : "१:३०", i + 2};
        }
        return std::nullopt;
    }
    if (word == "सवा") {
        const std::optional<std::int64_t> hour = wordIn(words, i + 1, 1, 24);
        if (hour && i + 2 < words.size() && isOclock(words[i + 2])) return Taken{cardinal::to_devanagari(*hour) + ":१५", i + 3};
        return std::nullopt;
    }
    const bool half = word == "साढ़े";
    const bool quarterTo = word == "पौने" || word == "पौना" || word == "पौन";
    if (!half && !quarterTo) return std::nullopt;
    const std::optional<std::int64_t> hour = wordIn(words, i + 1, half ? 1 : 2, 24);
    if (!hour) return std::nullopt;
    const std::string written = half ? cardinal::to_devanagari(*hour) + ":३०" : cardinal::to_devanagari(*hour - 1) + ":४५";
    const std::size_t third = i + 2;
    if (third < words.size() && (isOclock(words[third]) || (quarterTo && words[third] == hourWord))) {
        return Taken{written, i + 3};
    }
    if (blocksHalfOrQuarter(words, third) || !afterTimeOfDay(words, i)) return std::nullopt;
    return Taken{written, i + 2};
}

// Minutes, then seconds, behind `from`: (minutes, seconds, index behind them).
struct MinutesSeconds {
    std::optional<std::int64_t> minutes;
    std::optional<std::int64_t> seconds;
    std::size_t next;
};

MinutesSeconds minutesAndSeconds(Words words, std::size_t from) {
    MinutesSeconds found{std::nullopt, std::nullopt, from};
    if (const auto [behind, minutes] = find_number_then_keyword(words, from, &is_minute_word); minutes) {
        found.minutes = minutes;
        found.next = behind;
    }
    if (const auto [behind, seconds] = find_number_then_keyword(words, found.next, &is_second_word); seconds) {
        found.seconds = seconds;
        found.next = behind;
    }
    return found;
}

// Rules 3 and 4: hours before an o'clock word, or before "घंटा" with minutes or seconds.
std::optional<Taken> clockOrDuration(Words words, std::size_t i, cardinal::RunEnds& numberRuns) {
    const std::size_t end = numberRuns.from(words, i);
    if (end == i || end >= words.size()) return std::nullopt;
    const bool oclock = isOclock(words[end]);
    if (!oclock && words[end] != hourWord) return std::nullopt;
    const std::optional<std::int64_t> hour = cardinal::words_to_number(words.subspan(i, end - i));
    if (!hour) return std::nullopt;
    const MinutesSeconds rest = minutesAndSeconds(words, end + 1);
    if (!oclock && !rest.minutes && !rest.seconds) return std::nullopt;
    return Taken{format_time(*hour, rest.minutes.value_or(0), rest.seconds.has_value(), rest.seconds.value_or(0)),
                 rest.next};
}

}  // namespace

bool is_minute_word(std::string_view word) {
    return word == "मिनट";
}

bool is_second_word(std::string_view word) {
    return word == "सेकंड" || word == "सेकण्ड";
}

bool is_measure_unit(std::string_view word) {
    return std::find(std::begin(measureUnits), std::end(measureUnits), word) != std::end(measureUnits);
}

std::string format_two_digit_devanagari(std::int64_t n) {
    const std::string digits = cardinal::to_devanagari(n);
    return n >= 0 && n < 10 ? cardinal::to_devanagari_digit(0) + digits : digits;
}

std::string format_time(std::int64_t hour, std::int64_t minutes, bool has_seconds, std::int64_t seconds) {
    std::string out = cardinal::to_devanagari(hour) + ":" + format_two_digit_devanagari(minutes);
    if (has_seconds) out += ":" + format_two_digit_devanagari(seconds);
    return out;
}

namespace {

// find_number_then_keyword with the run from `start` ending at `end`.
std::pair<std::size_t, std::optional<std::int64_t>> numberThenKeyword(Words words, std::size_t start, std::size_t end,
                                                                      bool (*keyword)(std::string_view)) {
    if (end == start || end >= words.size() || !keyword(words[end])) return {start, std::nullopt};
    const std::optional<std::int64_t> value = cardinal::words_to_number(words.subspan(start, end - start));
    if (!value) return {start, std::nullopt};
    return {end + 1, value};
}

}  // namespace

std::pair<std::size_t, std::optional<std::int64_t>> find_number_then_keyword(Words words, std::size_t start,
                                                                             bool (*keyword)(std::string_view)) {
    std::size_t end = start;
    while (end < words.size() && cardinal::is_numeric_word(words[end])) ++end;
    return numberThenKeyword(words, start, end, keyword);
}

namespace {

// The runs from every word of a long run end at the same word: each is scanned once.
struct Runs {
    cardinal::RunEnds numeric{&cardinal::is_numeric_word};
    cardinal::RunEnds numbers{&cardinal::is_hi_number_word};
};

std::optional<cardinal::WordsTaken> timeAt(Words all, std::size_t i, std::span<const std::string> pieces, Runs& runs) {
    const std::string_view word = all[i];
    std::optional<Taken> taken;
    if (cardinal::is_modifier(word)) taken = modifierForm(all, i);
    if (!taken && cardinal::is_numeric_word(word)) {
        const auto [behindMinutes, minutes] = numberThenKeyword(all, i, runs.numeric.from(all, i), &is_minute_word);
        if (minutes) {
            const auto [behindSeconds, seconds] = find_number_then_keyword(all, behindMinutes, &is_second_word);
            if (seconds) {
                taken = Taken{"००:" + format_two_digit_devanagari(*minutes) + ":" + format_two_digit_devanagari(*seconds),
                              behindSeconds};
            }
        }
    }
    if (!taken && isNumberOrScale(word)) taken = clockOrDuration(all, i, runs.numbers);
    if (!taken) {
        // A bare pair "सुबह दस पंद्रह" after a time of day, unless a unit, a number or a
        // written number stands beside it.
        const std::optional<std::int64_t> hour = wordIn(all, i, 1, 24);
        const std::optional<std::int64_t> minute = wordIn(all, i + 1, 10, 59);
        const bool afterNumber = i > 0 && isNumberOrScale(all[i - 1]);
        const bool afterDigits = !pieces.empty() && telephone::is_digit_word(pieces.back());
        if (hour && minute && !blocksHalfOrQuarter(all, i + 2) && !afterNumber && !afterDigits &&
            afterTimeOfDay(all, i)) {
            taken = Taken{format_time(*hour, *minute, false, 0), i + 2};
        }
    }
    return taken;
}

}  // namespace

std::string process(std::string_view text) {
    Runs runs;
    return cardinal::rewrite_words(text, [&runs](Words all, std::size_t i, std::span<const std::string> pieces) {
        return timeAt(all, i, pieces, runs);
    });
}

}  // namespace verbalith::itn::hi::time
