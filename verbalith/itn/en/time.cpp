#include "verbalith/itn/en/time.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/date.hpp"
#include "verbalith/itn/en/fraction.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/ordinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/spoken_text.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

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
    // Midnight's hour on a day's clock: "zero fifteen" is how "00:15" is said.
    const std::optional<std::int64_t> hour = words[0] == "zero" ? std::optional<std::int64_t>(0) : hourWord(words[0]);
    if (!hour) return std::nullopt;
    std::optional<std::int64_t> minute;
    if (words.size() == 2) {
        // Minutes under ten are said after "oh" ("three oh nine"); "three nine" and "two
        // zero" are digits (of a version, a telephone number), not 03:09 or 02:00.
        const std::optional<std::int64_t> m = words_to_int64(words[1]);
        if (m && *m >= 10 && *m < 60) minute = m;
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
    // An offset of a clock's hours and minutes ("minus zero thirty", "plus one fifteen"):
    // its sign was lost to the digits of a telephone number ("030").
    if (const bool minus = text.starts_with("minus "); minus || text.starts_with("plus ")) {
        const std::optional<std::string> clock = hourAndMinutes(std::string_view(text).substr(minus ? 6 : 5), false, "", "");
        return clock ? std::optional<std::string>((minus ? "-" : "+") + *clock) : std::nullopt;
    }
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

    // Midnight's hour counts here: "zero o'clock" is how "00:00" is said.
    const auto hourOfTheDay = [](std::optional<std::int64_t> hour) { return hour && (*hour == 0 || isClockHour(*hour)); };
    for (const auto& [prefix, minute] : {std::pair<std::string_view, int>{"quarter past ", 15}, {"half past ", 30}}) {
        if (!startsWith(body, prefix)) continue;
        const std::optional<std::int64_t> hour = words_to_int64(body.substr(prefix.size()));
        if (hourOfTheDay(hour)) return format_time(*hour, minute, period, zone);
    }
    for (const std::string_view ending : {" o'clock", " oclock"}) {
        if (!endsWith(body, ending)) continue;
        const std::optional<std::int64_t> hour = words_to_int64(stripAll(stripAll(body, " o'clock"), " oclock"));
        if (hourOfTheDay(hour)) return format_time(*hour, 0, period, zone);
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

namespace {

// The minutes and seconds after the word "hours" at `hoursAt`, to the end of the words:
// ":MM", or ":MM:SS" with "and ... seconds".
std::optional<std::string> minutesAndSeconds(const std::vector<std::string_view>& words, std::size_t hoursAt) {
    std::size_t minutesAt = hoursAt + 1;
    while (minutesAt < words.size() && !isOneOf(words[minutesAt], "minute")) ++minutesAt;
    if (minutesAt == words.size()) return std::nullopt;
    const std::vector<std::string_view> minuteWords(words.begin() + static_cast<std::ptrdiff_t>(hoursAt) + 1,
                                                    words.begin() + static_cast<std::ptrdiff_t>(minutesAt));
    const std::optional<std::int64_t> minute = smallNumber(minuteWords, 59);
    if (!minute) return std::nullopt;
    std::string out = ":" + twoDigits(*minute);
    if (minutesAt + 1 < words.size()) {
        if (words[minutesAt + 1] != "and" || !isOneOf(words.back(), "second")) return std::nullopt;
        const std::vector<std::string_view> secondWords(words.begin() + static_cast<std::ptrdiff_t>(minutesAt) + 2, words.end() - 1);
        const std::optional<std::int64_t> second = smallNumber(secondWords, 59);
        if (!second) return std::nullopt;
        out += ":" + twoDigits(*second);
    }
    return out;
}

// An hour of one or two words ("twenty two", not "one zero") up to 23.
std::optional<std::int64_t> clockHour(const std::vector<std::string_view>& words, std::size_t begin, std::size_t end) {
    if (end - begin == 2 && words[begin] != "twenty") return std::nullopt;
    return smallNumber(std::vector<std::string_view>(words.begin() + static_cast<std::ptrdiff_t>(begin),
                                                     words.begin() + static_cast<std::ptrdiff_t>(end)),
                       23);
}

// "twenty two hours forty seven minutes and forty six seconds" as a clock time, 22:47:46:
// the whole of `words` from `begin`, the seconds required.
std::optional<std::string> clockWithSeconds(const std::vector<std::string_view>& words, std::size_t begin) {
    std::size_t hoursAt = begin;
    while (hoursAt < words.size() && !isOneOf(words[hoursAt], "hour")) ++hoursAt;
    if (hoursAt == begin || hoursAt - begin > 2 || hoursAt == words.size() || !isOneOf(words.back(), "second")) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> hour = clockHour(words, begin, hoursAt);
    const std::optional<std::string> rest = hour ? minutesAndSeconds(words, hoursAt) : std::nullopt;
    if (!rest) return std::nullopt;
    return twoDigits(*hour) + *rest;
}

// Minutes of a clock said after its hour, ten to fifty nine: "thirty nine".
std::optional<std::int64_t> minutesOfTen(const std::vector<std::string_view>& minuteWords) {
    if (!spoken_numbers::is_well_formed(joined(minuteWords, 0, minuteWords.size()))) return std::nullopt;
    const std::optional<std::int64_t> minute = smallNumber(minuteWords, 59);
    if (!minute || *minute < 10) return std::nullopt;
    return minute;
}

// "twenty one thirty nine hours", "nine oh five hours", "twenty hundred hours": a clock
// time said in pairs before "hours", as the day's time after a month and its day is said
// (a year's words alone would read as 2139); the whole of `words` from `begin`.
std::optional<std::string> clockSaidInPairs(const std::vector<std::string_view>& words, std::size_t begin) {
    if (words.size() < begin + 3 || words.back() != "hours") return std::nullopt;
    const std::size_t end = words.size() - 1;
    for (std::size_t hourWords = 1; hourWords <= 2 && begin + hourWords < end; ++hourWords) {
        const std::optional<std::int64_t> hour = clockHour(words, begin, begin + hourWords);
        if (!hour) continue;
        const std::vector<std::string_view> minuteWords(words.begin() + static_cast<std::ptrdiff_t>(begin + hourWords),
                                                        words.begin() + static_cast<std::ptrdiff_t>(end));
        std::optional<std::int64_t> minute;
        if (minuteWords.size() == 1 && minuteWords[0] == "hundred") {
            minute = 0;
        } else if (minuteWords.size() == 2 && (minuteWords[0] == "oh" || minuteWords[0] == "o")) {
            minute = number_value(minuteWords[1], {NumberWordKind::unit});
        } else {
            minute = minutesOfTen(minuteWords);
        }
        if (minute) return twoDigits(*hour) + ":" + twoDigits(*minute);
    }
    return std::nullopt;
}

// Time zones a clock time of a date is written with ("Thu Apr 6 22:47:46 PDT 2017").
bool isZoneName(std::string_view word) {
    static constexpr std::string_view zones[] = {"UTC", "GMT", "EST", "EDT", "CST", "CDT", "MST", "MDT", "PST", "PDT",
                                                 "AKST", "AKDT", "HST", "BST", "WET", "WEST", "CET", "CEST", "EET",
                                                 "EEST", "MSK", "IST", "JST", "KST", "AEST", "AEDT", "NZST", "NZDT"};
    return std::find(std::begin(zones), std::end(zones), word) != std::end(zones);
}

}  // namespace

std::optional<std::string> parse_year_and_clock(std::string_view span) {
    const std::string lowered = lowercase(trim(span));
    const std::vector<std::string_view> words = splitWords(lowered);
    std::size_t hoursAt = 0;
    while (hoursAt < words.size() && !isOneOf(words[hoursAt], "hour")) ++hoursAt;
    if (hoursAt < 2 || hoursAt == words.size()) return std::nullopt;
    const std::optional<std::string> rest = minutesAndSeconds(words, hoursAt);
    if (!rest) return std::nullopt;
    // The hour is the last one or two words before "hours", the year all before it. Without
    // seconds a unit after a tens word belongs to it: "twenty one thirty nine hours thirty
    // minutes" gives no hour "nine". A timestamp with its seconds is read as it is written
    // out: "twenty twenty nine hours ... and eight seconds" is 2020 09:...:08.
    const bool seconds = isOneOf(words.back(), "second");
    for (std::size_t hourWords = 2; hourWords >= 1; --hourWords) {
        if (hoursAt <= hourWords) continue;
        const std::size_t hourBegin = hoursAt - hourWords;
        if (!seconds && number_value(words[hourBegin], {NumberWordKind::unit}) && number_value(words[hourBegin - 1], {NumberWordKind::tens})) continue;
        const std::optional<std::int64_t> hour = clockHour(words, hourBegin, hoursAt);
        const std::optional<std::int64_t> year = date::parse_year_number(joined(words, 0, hourBegin));
        if (hour && year && *year >= 1000) return std::to_string(*year) + " " + twoDigits(*hour) + *rest;
    }
    return std::nullopt;
}

std::optional<std::string> parse_date_and_clock(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string lowered = lowercase(trimmed);
    const std::vector<std::string_view> words = splitWords(lowered);
    if (words.size() < 5 || !date::find_month(words[0])) return std::nullopt;
    for (std::size_t dayWords = 1; dayWords <= 2; ++dayWords) {
        const std::optional<std::string> ordinal = ordinal::parse(joined(words, 1, 1 + dayWords));
        if (!ordinal) continue;
        std::string day;
        for (const char c : *ordinal) {
            if (c >= '0' && c <= '9') day += c;
        }
        if (day.empty() || day.size() > 2 || std::stoi(day) < 1 || std::stoi(day) > 31) continue;
        if (const std::optional<std::string> clock = clockWithSeconds(words, 1 + dayWords)) {
            return std::string(splitWords(trimmed)[0]) + " " + day + " " + *clock;
        }
        if (const std::optional<std::string> clock = clockSaidInPairs(words, 1 + dayWords)) {
            return std::string(splitWords(trimmed)[0]) + " " + day + " " + *clock;
        }
        // A listing's "2008-05-11 10:38" is said with its year between: "may eleventh two
        // thousand eight ten thirty eight hours". The year is the shortest that leaves a clock.
        for (std::size_t yearWords = 2; yearWords <= 4 && 1 + dayWords + yearWords + 3 <= words.size(); ++yearWords) {
            const std::size_t clockBegin = 1 + dayWords + yearWords;
            const std::optional<std::int64_t> year = date::parse_year_number(joined(words, 1 + dayWords, clockBegin));
            if (!year || *year < 1000) continue;
            if (const std::optional<std::string> clock = clockSaidInPairs(words, clockBegin)) {
                return std::string(splitWords(trimmed)[0]) + " " + day + " " + std::to_string(*year) + " " + *clock;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> parse_clock_and_zone(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::vector<std::string_view> written = splitWords(trimmed);
    if (written.empty() || !isZoneName(written.back())) return std::nullopt;
    const std::string lowered = lowercase(trimmed);
    std::vector<std::string_view> words = splitWords(lowered);
    words.pop_back();
    const std::optional<std::string> clock = clockWithSeconds(words, 0);
    if (!clock) return std::nullopt;
    return *clock + " " + std::string(written.back());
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

void join_date_and_clock(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // A month, a day of up to two words, a year of up to four, an hour of two, minutes and
    // seconds of two each;
    // or the clock time alone and the zone after it.
    constexpr std::size_t longest = 1 + 2 + 4 + 2 + 1 + 2 + 1 + 1 + 2 + 1 + 1;
    for (std::size_t begin = 0; begin < pretokens.size(); ++begin) {
        const std::string first = asciiLowercase(pretokens[begin].text);
        const bool month = date::find_month(first).has_value();
        if (!month && !find_number_word(first)) continue;
        // Without a month the time needs a zone's name within reach.
        if (!month && std::none_of(pretokens.begin() + static_cast<std::ptrdiff_t>(begin),
                                   pretokens.begin() + static_cast<std::ptrdiff_t>(std::min(pretokens.size(), begin + longest)),
                                   [](const Pretoken& p) { return isZoneName(p.text); })) {
            continue;
        }
        std::string span;
        std::size_t end = 0;
        for (std::size_t k = begin; k < pretokens.size() && k < begin + longest; ++k) {
            if (k > begin && pretokens[k].prefix.empty()) break;  // a mark glued to a word
            span += (k > begin ? " " : "") + pretokens[k].text;
            const bool seconds = isOneOf(asciiLowercase(pretokens[k].text), "second");
            const bool hours = asciiLowercase(pretokens[k].text) == "hours";
            if (month && (seconds || hours) && parse_date_and_clock(span)) end = k + 1;
            if (!month && isZoneName(pretokens[k].text) && parse_clock_and_zone(span)) end = k + 1;
        }
        if (end == 0) continue;
        claim_run(runs, begin, end);
        begin = end - 1;
    }
}

std::optional<std::string> parse_hours_of_duration(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (!isOneOf(asciiLowercase(trimmed.substr(trimmed.find_last_of(' ') + 1)), "hour")) return std::nullopt;
    return spoken_numbers::write_count_before_word(trimmed);
}

void join_hours_of_duration(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto word = [&](std::size_t k) { return k < pretokens.size() ? asciiLowercase(pretokens[k].text) : std::string(); };
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        const std::size_t hours = runs[r].end;
        if (runs[r + 1].begin <= hours || !isOneOf(word(hours), "hour") || pretokens[hours].prefix.empty()) continue;
        // "two hours thirty minutes", "two hours, thirty minutes", "two hours and thirty minutes".
        std::size_t next = hours + 1;
        if (word(next) == ",") ++next;
        if (word(next) == "and") ++next;
        if (runs[r + 1].begin != next || !isOneOf(word(runs[r + 1].end), "minute")) continue;
        std::string span;
        for (std::size_t k = runs[r].begin; k <= hours; ++k) span += (k > runs[r].begin ? " " : "") + pretokens[k].text;
        if (parse_hours_of_duration(span)) runs[r].end = hours + 1;
    }
}

namespace {

// A noun counted by the number before it: a plural of letters ("people", "cars"), not
// a verb or a word of time ("is", "hours").
bool isCountedNoun(std::string_view word) {
    for (const std::string_view irregular : {"people", "men", "women", "children", "feet", "teeth", "mice", "sheep"}) {
        if (word == irregular) return true;
    }
    if (word.size() < 4 || word.back() != 's' || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        return false;
    }
    if (word.ends_with("ss") || word.ends_with("us") || word.ends_with("is")) return false;
    for (const std::string_view other : {"does", "goes", "always", "sometimes", "hours", "minutes", "seconds", "times", "years",
                                         "days", "weeks", "months", "dollars", "cents",
                                         // what is said of a time: "seven thirty works for me"
                                         "works", "suits", "sounds", "seems", "starts", "begins", "ends", "opens", "closes",
                                         "leaves", "arrives", "departs", "comes", "gets"}) {
        if (word == other) return false;
    }
    return true;
}

bool namesTime(std::string_view word) {
    for (const std::string_view cue : {"at", "by", "until", "till", "since", "from", "before", "after", "around", "past", "to", "between"}) {
        if (word == cue) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> parse_count_said_in_pairs(std::string_view span) {
    const std::string text = lowercase(trim(span));
    const std::size_t space = text.find_last_of(' ');
    if (space == std::string::npos || !isCountedNoun(std::string_view(text).substr(space + 1))) return std::nullopt;
    const std::string_view count = std::string_view(text).substr(0, space);
    if (!parse(count)) return std::nullopt;
    // "two twenty thirds" is 2/23, not 220 thirds.
    if (fraction::parse(text)) return std::nullopt;
    const std::optional<std::int64_t> value = spoken_numbers::hundreds_said_in_pairs(count);
    if (!value) return std::nullopt;
    const std::string_view written = trim(span);
    return std::to_string(*value) + std::string(written.substr(written.find_last_of(' ')));
}

void join_count_said_in_pairs(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t noun = runs[r].end;
        if (noun >= pretokens.size() || pretokens[noun].prefix.empty() || (r + 1 < runs.size() && runs[r + 1].begin <= noun)) continue;
        if (runs[r].begin > 0 && namesTime(asciiLowercase(pretokens[runs[r].begin - 1].text))) continue;
        std::string span;
        for (std::size_t k = runs[r].begin; k <= noun; ++k) span += (k > runs[r].begin ? " " : "") + pretokens[k].text;
        if (parse_count_said_in_pairs(span)) runs[r].end = noun + 1;
    }
}

namespace {

// A plural noun a range counts, a measure of time too ("people", "years", "minutes").
bool countedByRange(std::string_view word) {
    for (const std::string_view unit : {"second", "minute", "hour", "day", "week", "month", "year"}) {
        if (isOneOf(word, unit) && word != unit) return true;
    }
    return isCountedNoun(word);
}

}  // namespace

std::optional<std::string> parse_range_before_noun(std::string_view span) {
    const std::string_view written = trim(span);
    const std::size_t space = written.find_last_of(' ');
    if (space == std::string_view::npos || written.find(" to ") == std::string_view::npos) return std::nullopt;
    const std::string text = lowercase(written);
    if (!countedByRange(std::string_view(text).substr(space + 1))) return std::nullopt;
    const std::string_view body = std::string_view(text).substr(0, space);
    const std::size_t to = body.find(" to ");
    // Only where the words would read as a clock time; other ranges read as they are.
    if (!parse(body)) return std::nullopt;
    const std::optional<std::int64_t> from = words_to_int64(body.substr(0, to)), until = words_to_int64(body.substr(to + 4));
    if (!from || !until) return std::nullopt;
    return std::to_string(*from) + " to " + std::to_string(*until) + std::string(written.substr(space));
}

void join_range_before_noun(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        const std::size_t to = runs[r].end, noun = runs[r + 1].end;
        if (runs[r + 1].begin != to + 1 || noun >= pretokens.size() || pretokens[noun].prefix.empty() ||
            pretokens[to].prefix.empty() || pretokens[to + 1].prefix.empty() || asciiLowercase(pretokens[to].text) != "to") {
            continue;
        }
        std::string span;
        for (std::size_t k = runs[r].begin; k <= noun; ++k) span += (k > runs[r].begin ? " " : "") + pretokens[k].text;
        if (!parse_range_before_noun(span)) continue;
        runs[r].end = noun + 1;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1);
    }
}

std::optional<std::string> parse_clock_after_at(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // "Rises at: nineteen fifteen": a label's time, which no year or count follows, in any hour.
    const bool label = equalsIgnoringAsciiCase(trimmed.substr(0, space), "at:");
    if (!label && !equalsIgnoringAsciiCase(trimmed.substr(0, space), "at")) return std::nullopt;
    const std::string text = lowercase(trimmed.substr(space + 1));
    const std::vector<std::string_view> words = splitWords(text);
    for (std::size_t hourWords = 1; hourWords <= 2 && hourWords < words.size(); ++hourWords) {
        const std::optional<std::int64_t> hour = clockHour(words, 0, hourWords);
        if (!hour) continue;
        const std::vector<std::string_view> minuteWords(words.begin() + static_cast<std::ptrdiff_t>(hourWords), words.end());
        // "twenty two oh five" is 22:05; "thirteen oh eight" 13:08, where a year of that
        // shape is seldom said after "at" ("twenty oh five" is one).
        const bool oh = minuteWords.size() == 2 && (minuteWords[0] == "oh" || minuteWords[0] == "o");
        if (!label && *hour < 21 && !(oh && *hour >= 13 && *hour < 20)) continue;
        const std::optional<std::int64_t> minute =
            oh ? smallNumber({minuteWords[1]}, 9) : minutesOfTen(minuteWords);
        if (minute) return std::string(trimmed.substr(0, space + 1)) + twoDigits(*hour) + ":" + twoDigits(*minute);
    }
    return std::nullopt;
}

void join_clock_after_at(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].begin == 0 || pretokens[runs[r].begin].prefix.empty()) continue;
        // "at", or "at" and a colon glued to it ("Rises at: ...").
        const bool label = runs[r].begin >= 2 && pretokens[runs[r].begin - 1].text == ":" && pretokens[runs[r].begin - 1].prefix.empty();
        const std::size_t at = runs[r].begin - (label ? 2 : 1);
        if ((r > 0 && runs[r - 1].end > at) || !equalsIgnoringAsciiCase(pretokens[at].text, "at")) continue;
        // "at twelve thirty two kilograms" counts.
        const std::size_t next = runs[r].end;
        if (next < pretokens.size() && !pretokens[next].prefix.empty() && isCountedNoun(lowercase(pretokens[next].text))) continue;
        std::string span = pretokens[at].text + (label ? ":" : "");
        for (std::size_t k = runs[r].begin; k < runs[r].end; ++k) span += " " + pretokens[k].text;
        if (parse_clock_after_at(span)) runs[r].begin = at;
    }
}

}  // namespace verbalith::itn::en::time

namespace verbalith::itn::en::time {

namespace {

// The words that say the numbers joined by "to" after them are a ratio or odds.
bool namesRatio(std::string_view word) {
    return equalsIgnoringAsciiCase(word, "ratio") || equalsIgnoringAsciiCase(word, "ratios") || equalsIgnoringAsciiCase(word, "odds");
}

constexpr std::size_t mostWordsBeforeRatio = 3;  // "ratio of", "odds are", "ratio was about"

}  // namespace

std::optional<std::string> parse_ratio(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos || !namesRatio(trimmed.substr(0, space))) return std::nullopt;
    const std::string lowered = lowercase(trimmed);
    const std::size_t to = lowered.rfind(" to ");
    if (to == std::string::npos || to <= space) return std::nullopt;
    const std::vector<std::string_view> before = splitWords(std::string_view(lowered).substr(space + 1, to - space - 1));
    // The first number word opens the ratio's first side; the words before it stay.
    std::size_t first = 0;
    while (first < before.size() && !spoken_numbers::number_rules().isNumberWord(before[first]) && before[first] != "a") ++first;
    if (first == before.size() || first > mostWordsBeforeRatio) return std::nullopt;
    const std::optional<std::string> left = spoken_numbers::write_whole_number(joinWords(before, first, before.size()));
    const std::optional<std::string> right = spoken_numbers::write_whole_number(std::string_view(lowered).substr(to + 4));
    if (!left || !right) return std::nullopt;
    const std::vector<std::string_view> said = splitWords(trimmed);
    return joinWords(said, 0, 1 + first) + " " + *left + ":" + *right;
}

void join_ratios(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        const std::size_t to = runs[r].end;
        if (runs[r + 1].begin != to + 1 || !equalsIgnoringAsciiCase(pretokens[to].text, "to") || pretokens[to].prefix.empty() ||
            pretokens[to + 1].prefix.empty()) {
            continue;
        }
        // The word that names the ratio, a few words before its first side and in no run.
        const std::size_t previousEnd = r > 0 ? runs[r - 1].end : 0;
        std::size_t begin = runs[r].begin;
        for (std::size_t back = 0; back <= mostWordsBeforeRatio && begin > previousEnd && !namesRatio(pretokens[begin].text); ++back) {
            if (pretokens[begin].prefix.empty()) break;
            --begin;
        }
        if (!namesRatio(pretokens[begin].text)) continue;
        std::string span = pretokens[begin].text;
        for (std::size_t k = begin + 1; k < runs[r + 1].end; ++k) span += pretokens[k].prefix + pretokens[k].text;
        if (!parse_ratio(span)) continue;
        claim_run(runs, begin, runs[r + 1].end);
    }
}

}  // namespace verbalith::itn::en::time
