#include "verbalith/itn/en/time.hpp"

#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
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

}  // namespace verbalith::itn::en::time
