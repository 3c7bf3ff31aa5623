#include "verbalith/itn/de/time.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/de/cardinal.hpp"
#include "verbalith/itn/de/telephone.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::de::time {

namespace {

constexpr std::string_view gluedZones[] = {"est", "pst", "cst", "mst", "cet", "gmt", "utc"};

std::optional<std::int64_t> number(std::string_view text) {
    const std::optional<Int128> n = cardinal::words_to_number(text);
    if (!n) return std::nullopt;
    return static_cast<std::int64_t>(*n);
}

// At least two digits: 7 is "07", 125 "125", -5 "-5".
std::string padded(std::int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
    return buffer;
}

// The hour before `hour` on a 24-hour clock.
std::int64_t hourBefore(std::int64_t hour) {
    return static_cast<std::int64_t>((static_cast<Int128>(hour) % 24 + 47) % 24);
}

std::string clock(std::int64_t hour, std::int64_t minute) {
    return padded(hour) + ":" + padded(minute) + " Uhr";
}

// " part" for each part present, in order.
std::string tail(std::initializer_list<std::optional<std::string_view>> parts) {
    std::string out;
    for (const std::optional<std::string_view>& part : parts) {
        if (part) out += " " + std::string(*part);
    }
    return out;
}

std::optional<std::string_view> view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// "zwölf uhr fünf minuten zehn sekunden", and a clock's seconds as the written-to-spoken
// side says "10:45:33": "zehn uhr fünfundvierzig und dreiunddreißig sekunden".
std::optional<std::string> hoursMinutesSeconds(std::string_view text) {
    if (text.find("sekunde") == std::string_view::npos) return std::nullopt;
    const auto [rest, zone] = extract_timezone(text);
    // "00:00:15" is said "mitternacht und fünfzehn sekunden", "12:00:30" "mittag und dreißig sekunden".
    for (const auto& [word, hour] : {std::pair{std::string_view("mitternacht und "), "00"}, std::pair{std::string_view("mittag und "), "12"}}) {
        if (!rest.starts_with(word)) continue;
        std::string_view seconds = rest.substr(word.size());
        if (seconds.ends_with(" sekunden")) seconds.remove_suffix(9);
        else if (seconds.ends_with(" sekunde")) seconds.remove_suffix(8);
        else return std::nullopt;
        const std::optional<std::int64_t> s = parse_time_number(trim(seconds));
        if (!s || *s < 1 || *s >= 60) return std::nullopt;
        return std::string(hour) + ":00:" + padded(*s) + " Uhr" + tail({view(zone)});
    }
    const std::size_t uhr = rest.find(" uhr ");
    if (uhr == std::string_view::npos) return std::nullopt;
    const std::string_view afterHour = rest.substr(uhr + 5);
    std::size_t minuteAt = afterHour.find(" minuten");
    if (minuteAt == std::string_view::npos) minuteAt = afterHour.find(" minute");
    std::string_view seconds;
    if (minuteAt != std::string_view::npos) {
        seconds = afterHour.substr(minuteAt);
        if (seconds.starts_with(" minuten ")) seconds.remove_prefix(9);
        else if (seconds.starts_with(" minute ")) seconds.remove_prefix(8);
        else return std::nullopt;
    } else if (afterHour.starts_with("und ")) {
        // On the hour: "einundzwanzig uhr und fünf sekunden".
        minuteAt = 0;
        seconds = afterHour.substr(4);
    } else {
        minuteAt = afterHour.find(" und ");
        if (minuteAt == std::string_view::npos) return std::nullopt;
        seconds = afterHour.substr(minuteAt + 5);
    }
    const bool said = seconds.ends_with(" sekunden") || seconds.ends_with(" sekunde");
    std::size_t secondAt = seconds.find(" sekunden");
    if (secondAt == std::string_view::npos) secondAt = seconds.find(" sekunde");
    const std::optional<std::int64_t> h = parse_time_number(rest.substr(0, uhr));
    const std::optional<std::int64_t> m = minuteAt == 0 ? 0 : parse_time_number(trim(afterHour.substr(0, minuteAt)));
    const std::optional<std::int64_t> s = parse_time_number(trim(seconds.substr(0, secondAt)));
    if (!h || !m || !s) return std::nullopt;
    // The clock's own shape holds a minute and a second of the clock, and ends there.
    if (afterHour.find(" minute") == std::string_view::npos && (!said || *m >= 60 || *s >= 60)) return std::nullopt;
    return padded(*h) + ":" + padded(*m) + ":" + padded(*s) + " Uhr" + tail({view(zone)});
}

std::optional<std::string> quarter(std::string_view text) {
    if (text.starts_with("viertel vor ")) {
        const auto [rest, dayPart] = extract_time_modifier(text.substr(12));
        const std::optional<std::int64_t> n = number(trim(rest));
        if (!n) return std::nullopt;
        return clock(hourBefore(*n), 45) + tail({dayPart});
    }
    if (text.starts_with("viertel nach ")) {
        const auto [rest, dayPart] = extract_time_modifier(text.substr(13));
        const auto [hour, zone] = extract_timezone(trim(rest));
        const std::optional<std::int64_t> n = number(trim(hour));
        if (!n) return std::nullopt;
        return clock(*n, 15) + tail({dayPart, view(zone)});
    }
    return std::nullopt;
}

// "fünf vor zwölf", "zehn nach drei".
std::optional<std::string> beforeOrAfter(std::string_view text) {
    if (const std::size_t vor = text.find(" vor "); vor != std::string_view::npos) {
        const std::optional<std::int64_t> m = number(text.substr(0, vor)), h = number(text.substr(vor + 5));
        if (!m || !h) return std::nullopt;
        return clock(hourBefore(*h), static_cast<std::int64_t>(Int128{60} - *m));
    }
    if (const std::size_t nach = text.find(" nach "); nach != std::string_view::npos) {
        const auto [hour, zone] = extract_timezone(text.substr(nach + 6));
        const std::optional<std::int64_t> m = number(text.substr(0, nach)), h = number(trim(hour));
        if (!m || !h) return std::nullopt;
        return clock(*h, *m) + tail({view(zone)});
    }
    return std::nullopt;
}

// "zehnuhr", "zehnuhrdreißig", "zehnuhrdreißigutc".
std::optional<std::string> gluedUhr(std::string_view text) {
    // The zone's split into words is the cost, and the hour is looked for in what it leaves.
    if (text.find("uhr") == std::string_view::npos) return std::nullopt;
    const auto [rest, zone] = extract_timezone(text);
    const std::size_t uhr = rest.find("uhr");
    if (uhr == std::string_view::npos || rest.find(" uhr") != std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> h = number(rest.substr(0, uhr));
    if (!h) return std::nullopt;
    const std::string_view after = rest.substr(uhr + 3);
    if (after.empty()) return std::to_string(*h) + " Uhr" + tail({view(zone)});
    if (const std::optional<std::int64_t> m = number(after); m && *m < 60) return clock(*h, *m) + tail({view(zone)});
    if (after.size() < 3) return std::nullopt;
    for (const std::string_view suffix : gluedZones) {
        if (!after.ends_with(suffix)) continue;
        const std::optional<std::int64_t> m = number(after.substr(0, after.size() - 3));
        if (m && *m < 60) return clock(*h, *m) + " " + std::string(suffix);
    }
    return std::nullopt;
}

// "zehn uhr", "zehn uhr dreißig", "drei uhr nachts".
std::optional<std::string> spacedUhr(std::string_view text) {
    if (text.find(" uhr") == std::string_view::npos) return std::nullopt;
    const auto [withoutZone, zone] = extract_timezone(text);
    const auto [rest, dayPart] = extract_time_modifier(withoutZone);
    const std::size_t uhr = rest.find(" uhr");
    if (uhr == std::string_view::npos) return std::nullopt;
    const std::string_view hourText = trim(rest.substr(0, uhr)), minuteText = trim(rest.substr(uhr + 4));
    const std::optional<std::int64_t> h = hourText == "null" ? 0 : parse_time_number(hourText);
    if (!h) return std::nullopt;
    if (minuteText.empty()) return std::to_string(*h) + " Uhr" + tail({dayPart, view(zone)});
    const std::optional<std::int64_t> m = minuteText == "null" ? 0 : parse_time_number(minuteText);
    if (!m || *m >= 60) return std::nullopt;
    return clock(*h, *m) + tail({dayPart, view(zone)});
}

bool isAsciiLetter(std::string_view word) {
    return word.size() == 1 && ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'));
}

}  // namespace

std::pair<std::string_view, std::optional<std::string>> extract_timezone(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 3) return {text, std::nullopt};
    std::size_t first = words.size();
    while (first > 0 && isAsciiLetter(words[first - 1])) --first;
    if (words.size() - first < 2) return {text, std::nullopt};
    std::string zone;
    for (std::size_t i = first; i < words.size(); ++i) zone += words[i];
    return {trim(text.substr(0, static_cast<std::size_t>(words[first].data() - text.data()))), zone};
}

void keep_hour_apart(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 2; k < pretokens.size(); ++k) {
        if (pretokens[k].prefix.empty() || !equalsIgnoringAsciiCase(pretokens[k].text, "uhr")) continue;
        const auto hourRun = std::find_if(runs.begin(), runs.end(), [k](const WholeRun& run) { return run.end == k; });
        if (hourRun == runs.end()) continue;
        const std::optional<std::int64_t> hour = parse_time_number(lowercase(pretokens[k - 1].text));
        if (!hour || *hour > 24) continue;
        // A number before the hour: in a run of its own (a window may still span both) or
        // read into the hour's run ("eins null").
        bool numberBefore = false;
        if (hourRun->begin + 1 == k) {
            numberBefore = std::any_of(runs.begin(), runs.end(), [k](const WholeRun& run) { return run.end == k - 1; });
        } else {
            std::string before;
            for (std::size_t j = hourRun->begin; j + 1 < k; ++j) before += lowercase(pretokens[j].text) + " ";
            numberBefore = parse_time_number(before).has_value();
        }
        if (numberBefore) claim_run(runs, k - 1, k + 1);
    }
}

std::optional<std::int64_t> parse_time_number(std::string_view text) {
    const std::string_view trimmed = trim(text);
    if (trimmed == "ein" || trimmed == "eine" || trimmed == "eins" || trimmed == "einer") return 1;
    if (trimmed == "null") return 0;
    return number(trimmed);
}

std::pair<std::string_view, std::optional<std::string_view>> extract_time_modifier(std::string_view text) {
    for (const std::string_view dayPart : {"nachts", "mittags", "morgens", "abends"}) {
        if (text.ends_with(dayPart)) return {trim(text.substr(0, text.size() - dayPart.size())), dayPart};
    }
    return {text, std::nullopt};
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    if (std::optional<std::string> out = hoursMinutesSeconds(text)) return out;
    if (text.starts_with("halb ")) {
        if (const std::optional<std::int64_t> n = number(text.substr(5))) return clock(hourBefore(*n), 30);
    }
    if (std::optional<std::string> out = quarter(text)) return out;
    if (std::optional<std::string> out = beforeOrAfter(text)) return out;
    if (std::optional<std::string> out = gluedUhr(text)) return out;
    return spacedUhr(text);
}

namespace {

// A score as the written-to-spoken side reads "2:1", "zwei zu eins": a count up to 99,
// "zu" and one digit.
std::optional<std::string> score(std::string_view lowered) {
    const std::size_t zu = lowered.find(' ');
    if (zu == std::string_view::npos || lowered.compare(zu, 4, " zu ") != 0) return std::nullopt;
    const std::string_view first = lowered.substr(0, zu), second = lowered.substr(zu + 4);
    if (second.find(' ') != std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> goals = parse_time_number(first);
    const std::optional<char> digit = telephone::digit_of(second);
    if (!goals || *goals < 0 || *goals > 99 || !digit) return std::nullopt;
    return std::to_string(*goals) + ':' + *digit;
}

}  // namespace

std::optional<std::string> parse_in_sentence(std::string_view span) {
    return parse_in_sentence_lowered(span, lowercase(span));
}

std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view spanLowered) {
    // The words looked for are ASCII, but for the umlaut of "fünf": the span needs no full
    // lower-casing.
    const std::string lowered = asciiLowercase(span);
    if (std::optional<std::string> written = score(lowered)) return written;
    if (lowered.find("uhr") != std::string::npos) {
        std::string_view previous;
        bool clock = false;
        forEachWord(lowered, [&](std::string_view word) {
            clock = clock || (word == "uhr" && (previous == "eine" || previous == "einer"));
            previous = word;
        });
        if (clock) return std::nullopt;
        // "eins null uhr siebzehn": two numbers side by side are a day and its hour, and
        // the reader would add them up into one.
        // Most hours are one word: only a space (or a byte of a wider one) parts two. The
        // reading of the whole, the dearest test, comes last.
        const std::string_view hour = trim(std::string_view(lowered).substr(0, lowered.find(" uhr")));
        const bool parted = std::any_of(hour.begin(), hour.end(), [](char c) {
            return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) >= 0x80;
        });
        if (parted) {
            const std::vector<std::string_view> hourWords = splitWords(hour);
            if (hourWords.size() > 1 &&
                std::all_of(hourWords.begin(), hourWords.end(), [](std::string_view word) { return parse_time_number(word).has_value(); }) &&
                !cardinal::parse(hour))
                return std::nullopt;
        }
    }
    return parse_lowered(span, spanLowered);
}

}  // namespace verbalith::itn::de::time
