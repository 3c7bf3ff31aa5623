#include "verbalith/itn/en/time.hpp"

#include <vector>

#include "verbalith/core/number_runs.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/date.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/spoken_text.hpp"

namespace verbalith::itn::en::time {

namespace {

std::string twoDigits(std::int64_t n) {
    return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n);
}

// "one" to "twelve", the hours of the dial.
std::optional<std::int64_t> hourWord(std::string_view word) {
    const NumberWord* entry = find_number_word(word);
    if (!entry || entry->value < 1 || entry->value > 12) return std::nullopt;
    return static_cast<std::int64_t>(entry->value);
}

bool isClockHour(std::int64_t hour) {
    return hour >= 1 && hour <= 24;
}

// The hour before a clock hour on a twelve-hour dial.
std::int64_t hourBefore(std::int64_t hour) {
    return hour == 1 ? 12 : hour - 1;
}

std::optional<std::string> minutesTo(std::string_view body, std::string_view trimmed, bool marked,
                                     std::string_view period, std::string_view zone) {
    const std::size_t to = body.find(" to ");
    if (to == std::string_view::npos || body.find(" to ", to + 1) != std::string_view::npos) return std::nullopt;
    std::string_view minutes = body.substr(0, to);
    const std::string_view spoken = minutes;
    for (const std::string_view unit : {" min", " mins", " minute", " minutes"}) minutes = stripAll(minutes, unit);
    // A clock hour and minutes before it: "twenty five to thirty" is a range, not a time.
    const std::optional<std::int64_t> hour = words_to_int64(body.substr(to + 4));
    if (!hour || !isClockHour(*hour)) return std::nullopt;
    // Without the word "minutes" only the minutes a speaker names before an hour of the
    // dial make a time: "ten to four" is one, "twelve to eighteen" and "three to five" are ranges.
    const bool namedMinutes = minutes.size() != spoken.size();
    const auto minutesBefore = [&](std::int64_t m) {
        if (m < 1 || m > 59) return false;
        return namedMinutes || (*hour <= 12 && (m == 5 || m == 10 || m == 20 || m == 25));
    };
    if (const std::optional<std::int64_t> m = words_to_int64(minutes)) {
        if (!minutesBefore(*m)) return std::nullopt;
        return format_time(hourBefore(*hour), 60 - *m, period, zone);
    }
    if (!marked) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(minutes);
    if (words.size() < 2) return std::nullopt;
    const std::optional<std::int64_t> m = words_to_int64(words.back());
    if (!m || !minutesBefore(*m)) return std::nullopt;
    const std::vector<std::string_view> written = splitWords(trimmed);
    std::string leading;
    for (std::size_t i = 0; i + 1 < words.size() && i < written.size(); ++i) leading += std::string(written[i]) + " ";
    return leading + format_time(hourBefore(*hour), 60 - *m, period, zone);
}

std::optional<std::string> hourAndMinutes(std::string_view body, bool marked, std::string_view period,
                                          std::string_view zone) {
    const std::vector<std::string_view> words = splitWords(body);
    if (words.size() < 2) return std::nullopt;
    const std::optional<std::int64_t> hour = hourWord(words[0]);
    if (!hour) return std::nullopt;
    std::optional<std::int64_t> minute;
    if (words.size() == 2) {
        const std::optional<std::int64_t> m = words_to_int64(words[1]);
        if (m && *m >= 0 && *m < 60) minute = m;
    } else if (words.size() == 3 && (words[1] == "o" || words[1] == "oh")) {
        const std::optional<std::int64_t> m = words_to_int64(words[2]);
        if (m && *m >= 0 && *m < 10) minute = m;
    } else if (words.size() == 3 && (words[1] == "twenty" || words[1] == "thirty" || words[1] == "forty" || words[1] == "fifty")) {
        const bool unit = number_value(words[2], {NumberWordKind::unit}).has_value();
        const std::optional<std::int64_t> m = unit ? words_to_int64(std::string(words[1]) + " " + std::string(words[2])) : std::nullopt;
        if (m && *m < 60) minute = m;
    }
    if (!minute) return std::nullopt;
    // "ten thirty" alone may be a number; with a period or zone it is a time.
    if (!marked && *hour >= 10 && *minute > 9) return std::nullopt;
    return format_time(*hour, *minute, period, zone);
}

}  // namespace

std::string format_time(std::int64_t hour, std::int64_t minute, std::string_view period, std::string_view zone) {
    std::string out = twoDigits(hour) + ":" + twoDigits(minute);
    if (!period.empty()) out += " " + std::string(period);
    if (!zone.empty()) out += " " + std::string(zone);
    return out;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    std::string text = lowercase(trimmed);
    // Cuts found in the lower-cased text are made in the span as written too.
    if (text.size() != trimmed.size()) return std::nullopt;
    std::string_view written = trimmed;

    std::string zone;
    for (const std::string_view form : {"g m t", "gmt", "e s t", "est", "p s t", "pst", "c s t", "cst", "m s t", "mst"}) {
        if (!endsWith(text, form)) continue;
        for (const char c : written.substr(written.size() - form.size())) {
            if (c != ' ') zone.push_back(c);
        }
        text.resize(text.size() - form.size());
        written.remove_suffix(form.size());
        break;
    }
    std::string_view body = trim(std::string_view(text));
    written = trim(written);

    std::string period;
    for (const std::string_view phrase :
         {" a m", " am", " p m", " pm", " in the morning", " in the afternoon", " in the evening"}) {
        if (!endsWith(body, phrase)) continue;
        const std::string_view asWrittenPhrase = written.substr(written.size() - phrase.size());
        if (phrase.find("in the") != std::string_view::npos) {
            period = phrase == " in the morning" ? "a.m." : "p.m.";
        } else {
            bool capitals = true;
            for (const char c : asWrittenPhrase) capitals = capitals && !(c >= 'a' && c <= 'z');
            const bool morning = phrase.find('a') != std::string_view::npos;
            period = capitals ? (morning ? "A.M." : "P.M.") : (morning ? "a.m." : "p.m.");
        }
        body = trim(body.substr(0, body.size() - phrase.size()));
        written = trim(written.substr(0, written.size() - phrase.size()));
        break;
    }
    const bool marked = !period.empty() || !zone.empty();

    for (const auto& [prefix, minute] : {std::pair<std::string_view, int>{"quarter past ", 15}, {"half past ", 30}}) {
        if (!startsWith(body, prefix)) continue;
        const std::optional<std::int64_t> hour = words_to_int64(body.substr(prefix.size()));
        if (hour && isClockHour(*hour)) return format_time(*hour, minute, period, zone);
    }
    for (const std::string_view ending : {" o'clock", " oclock"}) {
        if (!endsWith(body, ending)) continue;
        const std::optional<std::int64_t> hour = words_to_int64(stripAll(stripAll(body, " o'clock"), " oclock"));
        if (hour && isClockHour(*hour)) return format_time(*hour, 0, period, zone);
    }
    if (startsWith(body, "quarter to ")) {
        const std::optional<std::int64_t> hour = words_to_int64(body.substr(11));
        if (hour && isClockHour(*hour)) return format_time(hourBefore(*hour), 45, period, zone);
    }
    if (std::optional<std::string> out = minutesTo(body, written, marked, period, zone)) return out;
    if (marked && splitWords(body).size() == 1) {
        const std::optional<std::int64_t> hour = words_to_int64(body);
        if (hour && *hour >= 1 && *hour <= 24) return format_time(*hour, 0, period, zone);
    }
    return hourAndMinutes(body, marked, period, zone);
}

namespace {

// The value of number words from 0 to `largest`.
std::optional<std::int64_t> smallNumber(const std::vector<std::string_view>& words, std::int64_t largest) {
    if (words.empty() || words.size() > 2) return std::nullopt;
    std::string text(words[0]);
    if (words.size() == 2) text += " " + std::string(words[1]);
    const std::optional<Int128> value = cardinal::words_to_number(text);
    if (!value || *value < 0 || *value > largest) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::string joined(const std::vector<std::string_view>& words, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t k = begin; k < end; ++k) out += (k > begin ? " " : "") + std::string(words[k]);
    return out;
}

bool isOneOf(std::string_view word, std::string_view singular) {
    return word == singular || (word.size() == singular.size() + 1 && word.starts_with(singular) && word.back() == 's');
}

}  // namespace

std::optional<std::string> parse_year_and_clock(std::string_view span) {
    const std::string lowered = lowercase(trim(span));
    const std::vector<std::string_view> words = splitWords(lowered);
    std::size_t hoursAt = 0;
    while (hoursAt < words.size() && !isOneOf(words[hoursAt], "hour")) ++hoursAt;
    if (hoursAt < 2 || hoursAt == words.size()) return std::nullopt;
    std::size_t minutesAt = hoursAt + 1;
    while (minutesAt < words.size() && !isOneOf(words[minutesAt], "minute")) ++minutesAt;
    if (minutesAt == words.size()) return std::nullopt;
    const std::vector<std::string_view> minuteWords(words.begin() + static_cast<std::ptrdiff_t>(hoursAt) + 1,
                                                    words.begin() + static_cast<std::ptrdiff_t>(minutesAt));
    const std::optional<std::int64_t> minute = smallNumber(minuteWords, 59);
    if (!minute) return std::nullopt;
    std::string seconds;
    if (minutesAt + 1 < words.size()) {
        if (words[minutesAt + 1] != "and" || !isOneOf(words.back(), "second")) return std::nullopt;
        const std::vector<std::string_view> secondWords(words.begin() + static_cast<std::ptrdiff_t>(minutesAt) + 2, words.end() - 1);
        const std::optional<std::int64_t> second = smallNumber(secondWords, 59);
        if (!second) return std::nullopt;
        seconds = ":" + twoDigits(*second);
    }
    // The hour is the last one or two words before "hours", the year all before it.
    for (std::size_t hourWords = 2; hourWords >= 1; --hourWords) {
        if (hoursAt <= hourWords) continue;
        const std::size_t hourBegin = hoursAt - hourWords;
        if (hourWords == 2 && words[hourBegin] != "twenty") continue;  // "one zero" is no hour
        const std::optional<std::int64_t> hour =
            smallNumber(std::vector<std::string_view>(words.begin() + static_cast<std::ptrdiff_t>(hourBegin),
                                                      words.begin() + static_cast<std::ptrdiff_t>(hoursAt)),
                        23);
        const std::optional<std::int64_t> year = date::parse_year_number(joined(words, 0, hourBegin));
        if (hour && year && *year >= 1000) {
            return std::to_string(*year) + " " + twoDigits(*hour) + ":" + twoDigits(*minute) + seconds;
        }
    }
    return std::nullopt;
}

void join_year_and_clock(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // A year of up to four words, an hour of two, minutes and seconds of two each.
    constexpr std::size_t longest = 4 + 2 + 1 + 2 + 1 + 1 + 2 + 1;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t begin = runs[r].begin;
        std::string span;
        std::size_t end = 0;
        for (std::size_t k = begin; k < pretokens.size() && k < begin + longest; ++k) {
            if (k > begin && pretokens[k].prefix.empty()) break;  // a mark glued to a word
            span += (k > begin ? " " : "") + pretokens[k].text;
            if (isOneOf(asciiLowercase(pretokens[k].text), "second") || isOneOf(asciiLowercase(pretokens[k].text), "minute")) {
                if (parse_year_and_clock(span)) end = k + 1;
            }
        }
        if (end == 0) continue;
        claim_run(runs, begin, end);
        while (r < runs.size() && runs[r].end != end) ++r;
    }
}

}  // namespace verbalith::itn::en::time
