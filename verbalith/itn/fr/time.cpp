#include "verbalith/itn/fr/time.hpp"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "platform/unicode/text_search.hpp"
#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::fr::time {

namespace {

std::optional<std::int64_t> number(std::string_view text) {
    const std::optional<Int128> n = cardinal::words_to_number(text);
    if (!n) return std::nullopt;
    return static_cast<std::int64_t>(*n);
}

std::string minutes(std::int64_t minute) {
    return (minute >= 0 && minute < 10 ? "0" : "") + std::to_string(minute);
}

std::int64_t hourBefore(std::int64_t hour) {
    return hour >= 1 ? hour - 1 : 23;
}

std::int64_t minutesTo(std::int64_t minute) {
    return static_cast<std::int64_t>(Int128{60} - minute);
}

std::string withoutEnding(std::string_view text, std::string_view ending) {
    return std::string(text.substr(0, text.size() - ending.size()));
}

// "quarante-cinq et trente-trois secondes": "45 min 33 s"; "et cinq secondes", of a
// clock on the hour: "00 min 05 s".
std::optional<std::string> minutesAndSeconds(std::string_view text) {
    std::string_view rest = text;
    for (const std::string_view ending : {std::string_view(" secondes"), std::string_view(" seconde")}) {
        if (rest.ends_with(ending)) {
            rest.remove_suffix(ending.size());
            break;
        }
    }
    if (rest.size() == text.size()) return std::nullopt;
    // A minute and a second are feminine: "une" is one ("une heure une et une seconde").
    const auto count = [](std::string_view words) { return words == "une" ? std::optional<std::int64_t>(1) : number(words); };
    if (rest.starts_with("et ")) {
        const std::optional<std::int64_t> s = count(rest.substr(3));
        if (!s || *s < 0 || *s > 59) return std::nullopt;
        return minutes(0) + " min " + minutes(*s) + " s";
    }
    // The minutes may hold an "et" of their own: "vingt et une et cinq secondes".
    for (std::size_t et = rest.find(" et "); et != std::string_view::npos; et = rest.find(" et ", et + 1)) {
        const std::optional<std::int64_t> m = count(rest.substr(0, et));
        const std::optional<std::int64_t> s = count(rest.substr(et + 4));
        if (m && s && *m >= 0 && *m <= 59 && *s >= 0 && *s <= 59) return minutes(*m) + " min " + minutes(*s) + " s";
    }
    return std::nullopt;
}

// Nothing from a "midi" or "minuit" form ends the tagger.
std::optional<std::string> noonOrMidnight(std::string_view text) {
    for (const auto& [word, hour] : {std::pair{std::string_view("midi "), std::string_view("12 h ")},
                                     std::pair{std::string_view("minuit "), std::string_view("0 h ")}}) {
        if (!text.starts_with(word)) continue;
        if (const std::optional<std::string> s = minutesAndSeconds(text.substr(word.size()))) return std::string(hour) + *s;
    }
    if (text.starts_with("midi")) {
        if (text == "midi moins le quart") return std::string("11 h 45");
        if (text == "midi") return std::string("12 h");
        if (text == "midi et quart") return std::string("12 h 15");
        if (text == "midi et demi" || text == "midi et demie") return std::string("12 h 30");
        if (text.starts_with("midi moins ")) {
            if (const std::optional<std::int64_t> m = number(text.substr(11))) return "11 h " + minutes(minutesTo(*m));
        }
        return std::nullopt;
    }
    if (text == "minuit") return std::string("0 h");
    if (text == "minuit et quart") return std::string("0 h 15");
    if (text == "minuit et demi" || text == "minuit et demie") return std::string("0 h 30");
    if (text.starts_with("minuit ")) {
        if (const std::optional<std::int64_t> m = number(text.substr(7)); m && *m <= 59) return "0 h " + minutes(*m);
    }
    return std::nullopt;
}

std::optional<std::string> hours(std::string_view text) {
    constexpr std::string_view morning = " du matin", evening = " du soir", afternoon = " de l'apr\xC3\xA8s-midi";
    std::string cleaned(text);
    for (const std::string_view part : {morning, evening, afternoon}) {
        cleaned = platform::unicode::replacingBytes(cleaned, part, "");
    }
    const bool late = text.find(evening) != std::string_view::npos || text.find(afternoon) != std::string_view::npos;
    const std::string_view t = cleaned;
    // Nothing for an unread number or an hour past 23.
    const auto hourOf = [late](std::optional<std::int64_t> n) -> std::optional<std::int64_t> {
        if (!n) return std::nullopt;
        const std::int64_t hour = late && *n < 12 ? *n + 12 : *n;
        if (hour > 23) return std::nullopt;
        return hour;
    };
    const auto at = [](std::int64_t hour, std::string_view minute) { return std::to_string(hour) + " h" + std::string(minute); };
    for (const auto& [ending, minute] : {std::pair{std::string_view(" heures et demie"), std::string_view(" 30")},
                                         std::pair{std::string_view(" heures et quart"), std::string_view(" 15")},
                                         std::pair{std::string_view(" heures et trois quarts"), std::string_view(" 45")},
                                         std::pair{std::string_view(" heure et demie"), std::string_view(" 30")},
                                         std::pair{std::string_view(" heure et quart"), std::string_view(" 15")}}) {
        if (!t.ends_with(ending)) continue;
        const std::string rest = withoutEnding(t, ending);
        const std::optional<std::int64_t> hour = hourOf(rest == "une" ? 1 : number(rest));
        if (!hour) return std::nullopt;
        return at(*hour, minute);
    }
    // "une heure une", "une heure cinq et trois secondes": one o'clock takes the singular.
    const bool one = t.starts_with("une heure ");
    if (const std::size_t heures = one ? 3 : t.find(" heures "); heures != std::string_view::npos) {
        const std::size_t after = heures + (one ? 7 : 8);
        const std::optional<std::int64_t> hour = hourOf(one ? 1 : number(t.substr(0, heures)));
        if (!hour) return std::nullopt;
        // A clock's seconds as the written-to-spoken side says "10:45:33": "dix heures
        // quarante-cinq et trente-trois secondes".
        if (const std::optional<std::string> s = minutesAndSeconds(t.substr(after))) return std::to_string(*hour) + " h " + *s;
        const std::string_view minuteWords = t.substr(after);
        const std::optional<std::int64_t> m = minuteWords == "une" ? 1 : number(minuteWords);
        if (!m || *m > 59) return std::nullopt;
        return at(*hour, " " + minutes(*m));
    }
    if (t.ends_with(" heures")) {
        const std::optional<std::int64_t> hour = hourOf(number(withoutEnding(t, " heures")));
        if (!hour) return std::nullopt;
        return at(*hour, "");
    }
    if (t.ends_with(" heure")) {
        const std::string rest = withoutEnding(t, " heure");
        const std::optional<std::int64_t> hour = hourOf(rest == "une" ? 1 : number(rest));
        if (!hour) return std::nullopt;
        return at(*hour, "");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    constexpr std::string_view quarterTo = " heures moins le quart", minutesBefore = " heures moins ";
    if (text.ends_with(quarterTo)) {
        if (const std::optional<std::int64_t> n = number(withoutEnding(text, quarterTo))) {
            return std::to_string(hourBefore(*n)) + " h 45";
        }
    }
    if (const std::size_t at = text.find(minutesBefore); at != std::string::npos) {
        const std::optional<std::int64_t> h = number(text.substr(0, at)), m = number(text.substr(at + minutesBefore.size()));
        if (h && m) return std::to_string(hourBefore(*h)) + " h " + minutes(minutesTo(*m));
    }
    if (text.starts_with("midi") || text.starts_with("minuit")) return noonOrMidnight(text);
    return hours(text);
}

namespace {

// The months as a sentence says them, with or without their accents.
bool isMonth(std::string_view word) {
    static constexpr std::string_view months[] = {"janvier", "fevrier", "f\xC3\xA9vrier", "mars", "avril", "mai", "juin", "juillet",
                                                  "aout", "ao\xC3\xBBt", "septembre", "octobre", "novembre", "decembre", "d\xC3\xA9" "cembre"};
    return std::find(std::begin(months), std::end(months), word) != std::end(months);
}

}  // namespace

void keep_hour_with_its_word(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        // Most words fail on their first letter, before any call.
        const std::string_view text = pretokens[k].text;
        if (pretokens[k].prefix.empty() || text.size() < 5 || (text[0] != 'h' && text[0] != 'H')) continue;
        if (!equalsIgnoringAsciiCase(text, "heures") && !equalsIgnoringAsciiCase(text, "heure")) continue;
        const bool alone = std::any_of(runs.begin(), runs.end(), [k](const WholeRun& run) { return run.begin + 1 == k && run.end == k; });
        if (!alone || k < 2 || !isMonth(lowercase(pretokens[k - 2].text))) continue;
        const std::optional<Int128> hour = cardinal::words_to_number(lowercase(pretokens[k - 1].text));
        if (hour && *hour <= 24) claim_run(runs, k - 1, k + 1);
    }
}

}  // namespace verbalith::itn::fr::time
