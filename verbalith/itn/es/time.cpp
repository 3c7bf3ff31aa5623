#include "verbalith/itn/es/time.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::es::time {

namespace {

std::optional<std::int64_t> number(std::string_view text) {
    const std::optional<Int128> n = cardinal::words_to_number(text);
    if (!n) return std::nullopt;
    return static_cast<std::int64_t>(*n);
}

std::string twoDigits(std::int64_t minute) {
    return (minute >= 0 && minute < 10 ? "0" : "") + std::to_string(minute);
}

struct Clock {
    std::int64_t hour;
    std::int64_t minute;
};

// `minutes` before `hour`, on a 24-hour dial.
Clock fold(std::int64_t hour, std::int64_t minutes) {
    const Int128 total = Int128{hour} * 60 - minutes;
    const auto floorMod = [](Int128 a, Int128 b) { return ((a % b) + b) % b; };
    const Int128 hours = (total - floorMod(total, 60)) / 60;
    return {static_cast<std::int64_t>(floorMod(hours, 24)), static_cast<std::int64_t>(floorMod(total, 60))};
}

std::string_view articleFor(std::int64_t hour, std::string_view article) {
    return hour == 1 ? "la" : article;
}

std::string_view before(std::string_view text, std::size_t at) {
    return trim(text.substr(0, at));
}

}  // namespace

std::optional<std::int64_t> parse_hour_word(std::string_view text) {
    const std::string_view t = trim(text);
    if (t == "un" || t == "una" || t == "uno") return 1;
    if (t == "cero") return 0;
    return number(t);
}

std::optional<std::int64_t> parse_minutes_before(std::string_view text) {
    const std::string_view t = trim(text);
    if (t == "cuarto" || t == "un cuarto") return 15;
    if (t == "media") return 30;
    return number(t);
}

namespace {

// An hour is said in one word: in "diecisiete cuarenta y cinco" the hour is
// "diecisiete" and the minutes "cuarenta y cinco", not 57 and 5.
std::optional<std::int64_t> hourAlone(std::string_view text) {
    if (splitWords(text).size() != 1) return std::nullopt;
    return parse_hour_word(text);
}

}  // namespace

std::string format_time(std::string_view article, std::int64_t hour, std::int64_t minute,
                        const std::optional<std::string_view>& period, const std::optional<std::string>& offset) {
    std::string out = std::string(article) + " " + std::to_string(hour);
    if (minute != 0 || period) out += ":" + twoDigits(minute);
    if (period) out += " " + std::string(*period);
    if (offset) out += " " + *offset;
    return out;
}

namespace {

constexpr std::string_view secondWord = " segundo";
constexpr std::string_view sharp = " en punto";

// Whether the text ends in "segundo" or "segundos": asked of every window, so its last
// letters are looked at before any comparison.
bool endsWithSecondWord(std::string_view text) {
    if (text.ends_with('s')) text.remove_suffix(1);
    return text.size() > secondWord.size() && text.back() == 'o' && text[text.size() - 5] == 'g' && text.ends_with(secondWord);
}

// A clock said with its seconds last (the text ends in endsWithSecondWord), as the written-to-spoken side says "14:30:15" and
// "14:00:15": "catorce treinta y quince segundos", "catorce en punto y un segundo".
// Its article may be missing, as in a log's "Mar 31 17:29:29": no other reading says a
// number of seconds after two numbers.
std::optional<std::string> readWithSeconds(std::string_view core, std::string_view article, bool inSentence,
                                           const std::optional<std::string_view>& period,
                                           const std::optional<std::string>& offset) {
    std::string_view head = core;
    if (head.ends_with('s')) head.remove_suffix(1);
    head.remove_suffix(secondWord.size());
    // An hour's word opens it, and it holds eight words at most ("las" aside): "diecisiete
    // cuarenta y cinco y cincuenta y nueve".
    if (std::count(head.begin(), head.end(), ' ') > 7) return std::nullopt;
    const std::size_t firstSpace = head.find(' ');
    if (firstSpace == std::string_view::npos || !parse_hour_word(head.substr(0, firstSpace))) return std::nullopt;
    // The seconds follow the first " y " after which the rest reads: "ocho quince y
    // cuarenta y dos", "siete cuarenta y cinco y treinta".
    // Plain numbers, -1 for none: GCC doubted optionals set in the loop were set after it.
    std::int64_t hour = -1, minutes = -1;
    std::optional<std::int64_t> seconds;
    for (std::size_t joint = head.find(" y "); joint != std::string_view::npos && !seconds; joint = head.find(" y ", joint + 1)) {
        hour = minutes = -1;
        const std::string_view said = head.substr(joint + 3);
        seconds = said == "un" || said == "uno" ? std::optional<std::int64_t>(1) : number(said);
        if (seconds && (*seconds < 0 || *seconds > 59)) seconds.reset();
        if (!seconds) continue;
        const std::string_view clock = trim(head.substr(0, joint));
        if (clock.ends_with(sharp)) {
            hour = hourAlone(clock.substr(0, clock.size() - sharp.size())).value_or(-1);
            minutes = 0;
        } else if (const std::size_t space = clock.find(' '); space != std::string_view::npos) {
            hour = hourAlone(clock.substr(0, space)).value_or(-1);
            minutes = number(clock.substr(space + 1)).value_or(-1);
            if (minutes < 1 || minutes > 59) minutes = -1;
        }
        if (hour < 0 || minutes < 0) seconds.reset();
    }
    if (!seconds || (inSentence && hour > 24)) return std::nullopt;
    std::string out = article.empty() ? std::to_string(hour) + ":" + twoDigits(minutes)
                                      : format_time(articleFor(hour, article), hour, minutes, std::nullopt, std::nullopt);
    if (minutes == 0 && !article.empty()) out += ":00";
    out += ":" + twoDigits(*seconds);
    if (period) out += " " + std::string(*period);
    if (offset) out += " " + *offset;
    return out;
}

// Asked of every window: its last letter is looked at before any comparison.
bool endsWithSharp(std::string_view text) {
    return text.size() > sharp.size() && text.back() == 'o' && text[text.size() - 5] == 'p' && text.ends_with(sharp);
}

// A full hour as the way there says "17:00" and "9:00": "diecisiete en punto", "las nueve
// en punto", written with its minutes as the clock was.
std::optional<std::string> onTheHour(std::string_view text, std::string_view article) {
    const std::optional<std::int64_t> hour = hourAlone(text.substr(0, text.size() - sharp.size()));
    if (!hour || *hour > 24) return std::nullopt;
    const std::string clock = std::to_string(*hour) + ":00";
    return article.empty() ? clock : std::string(articleFor(*hour, article)) + " " + clock;
}

// In a sentence an hour above 24 is no clock ("las treinta menos cuarto"), also before
// it is folded.
std::optional<std::string> read(std::string_view span, bool inSentence) {
    const auto onDial = [inSentence](std::int64_t hour) { return !inSentence || hour <= 24; };
    const std::string lowered = lowercase(span);
    const std::string_view text = trim(std::string_view(lowered));

    if (const std::size_t para = text.find(" para las "); para != std::string_view::npos) {
        const std::optional<std::int64_t> hour = parse_hour_word(text.substr(para + 10));
        const std::optional<std::int64_t> minutes = parse_minutes_before(text.substr(0, para));
        if (hour && minutes && onDial(*hour)) {
            const Clock c = fold(*hour, *minutes);
            return std::string(articleFor(c.hour, "las")) + " " + std::to_string(c.hour) + ":" + twoDigits(c.minute);
        }
    }
    constexpr std::string_view afternoon = " de la tarde", morning = " de la ma\xC3\xB1" "ana";
    if (text.ends_with(afternoon)) {
        const std::string_view head = before(text, text.size() - afternoon.size());
        if (head.ends_with(" y media")) {
            if (const std::optional<std::int64_t> hour = parse_hour_word(before(head, head.size() - 8))) {
                return std::to_string(*hour) + ":30 p.m.";
            }
        }
    }

    std::string_view article;
    std::string_view rest;
    if (text.starts_with("la ")) article = "la", rest = trim(text.substr(3));
    else if (text.starts_with("las ")) article = "las", rest = trim(text.substr(4));
    else if (endsWithSecondWord(text)) return readWithSeconds(text, "", inSentence, std::nullopt, std::nullopt);
    else if (endsWithSharp(text)) return onTheHour(text, "");
    else return std::nullopt;

    std::optional<std::string> offset;
    for (const auto& [piece, written] : {std::pair{std::string_view(" u t c m\xC3\xA1s "), "UTC+"},
                                         std::pair{std::string_view(" u t c menos "), "UTC-"}}) {
        const std::size_t at = rest.find(piece);
        if (at == std::string_view::npos) continue;
        if (const std::optional<Int128> n = cardinal::words_to_number(rest.substr(at + piece.size()))) {
            offset = written + decimalString(*n);
            rest = rest.substr(0, at);
            break;
        }
    }

    std::optional<std::string_view> period;
    rest = trim(rest);
    for (const auto& [ending, written] : {std::pair{std::string_view(" a eme"), "a.m."}, std::pair{std::string_view(" pe eme"), "p.m."}}) {
        if (!rest.ends_with(ending)) continue;
        period = written;
        rest = trim(rest.substr(0, rest.size() - ending.size()));
        break;
    }
    for (const auto& [ending, written] : {std::pair{afternoon, "p.m."}, std::pair{morning, "a.m."}}) {
        if (!rest.ends_with(ending)) continue;
        if (!period) period = written;
        rest = rest.substr(0, rest.size() - ending.size());
        break;
    }
    const std::string_view core = trim(rest);
    if (endsWithSecondWord(core)) {
        if (std::optional<std::string> withSeconds = readWithSeconds(core, article, inSentence, period, offset)) return withSeconds;
    }
    if (!period && !offset && endsWithSharp(core)) return onTheHour(core, article);
    // The way there says "las 12:00" and "las 0:00" by these names.
    if (!period && !offset && (core == "mediodia" || core == "mediod\xC3\xAD" "a")) return std::string(article) + " 12:00";
    if (!period && !offset && core == "medianoche") return std::string(article) + " 0:00";

    if (const std::size_t menos = core.find(" menos "); menos != std::string_view::npos) {
        const std::optional<std::int64_t> hour = hourAlone(core.substr(0, menos));
        const std::optional<std::int64_t> minutes = parse_minutes_before(core.substr(menos + 7));
        if (hour && minutes && onDial(*hour)) {
            const Clock c = fold(*hour, *minutes);
            return format_time(articleFor(c.hour, "las"), c.hour, c.minute, period, offset);
        }
    }
    for (const auto& [ending, minute] : {std::pair{std::string_view(" y cuarto"), 15}, std::pair{std::string_view(" y media"), 30}}) {
        if (!core.ends_with(ending)) continue;
        // "... y cuarto" or "... y media" without an hour word ends the tagger.
        const std::optional<std::int64_t> hour = parse_hour_word(core.substr(0, core.size() - ending.size()));
        if (!hour) return std::nullopt;
        return format_time(articleFor(*hour, article), *hour, minute, period, offset);
    }
    for (const std::string_view joint : {std::string_view(" y "), std::string_view(" con ")}) {
        const std::size_t at = core.find(joint);
        if (at == std::string_view::npos) continue;
        const std::optional<std::int64_t> hour = hourAlone(core.substr(0, at));
        const std::optional<std::int64_t> minutes = number(core.substr(at + joint.size()));
        if (hour && minutes && *minutes < 60) return format_time(articleFor(*hour, article), *hour, *minutes, period, offset);
    }
    const std::vector<std::string_view> words = splitWords(core);
    if (words.empty()) return std::nullopt;
    const std::optional<std::int64_t> hour = parse_hour_word(words[0]);
    if (!hour) return std::nullopt;
    if (words.size() == 1) {
        if (!period) return std::nullopt;
        return format_time(articleFor(*hour, article), *hour, 0, period, offset);
    }
    const std::optional<std::int64_t> minutes = number(joinWords(std::span(words).subspan(1)));
    if (!minutes || *minutes < 1 || *minutes > 59) return std::nullopt;
    return format_time(articleFor(*hour, article), *hour, *minutes, period, offset);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    return read(span, false);
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    std::optional<std::string> written = read(span, true);
    if (!written) return std::nullopt;
    const std::size_t digits = written->find_first_of("0123456789");
    if (digits == std::string::npos) return written;
    const std::size_t end = written->find_first_not_of("0123456789", digits);
    const std::string_view hour = std::string_view(*written).substr(digits, end == std::string::npos ? std::string::npos : end - digits);
    if (hour.size() > 2 || (hour.size() == 2 && hour > "24")) return std::nullopt;
    return written;
}

namespace {

// A clock's offset from UTC as the way there says "+0200": "mas cero dos cero cero".
std::optional<std::string> offsetOf(std::span<const std::string_view> words) {
    if (words.size() != 5 || (words[0] != "mas" && words[0] != "m\xC3\xA1s" && words[0] != "menos")) return std::nullopt;
    std::string written = words[0] == "menos" ? "-" : "+";
    for (const std::string_view word : words.subspan(1)) {
        const std::optional<std::int64_t> digit = cardinal::word_to_digit(word);
        if (!digit) return std::nullopt;
        written += static_cast<char>('0' + *digit);
    }
    return written;
}

// A clock with its offset: the hour's word, then its minutes ("diez cinco", "diez
// cincuenta y uno") or "en punto", then the offset. The offset makes it a clock, with
// minutes below ten too.
std::optional<std::string> clockWithOffset(std::span<const std::string_view> words) {
    if (words.size() < 7 || words.size() > 9) return std::nullopt;
    const std::optional<std::string> offset = offsetOf(words.last(5));
    if (!offset) return std::nullopt;
    const std::span<const std::string_view> clock = words.first(words.size() - 5);
    const std::optional<std::int64_t> hour = parse_hour_word(clock[0]);
    if (!hour || *hour > 23) return std::nullopt;
    std::int64_t minutes = 0;
    if (clock.size() != 3 || clock[1] != "en" || clock[2] != "punto") {
        if (clock.size() != 2 && (clock.size() != 4 || clock[2] != "y")) return std::nullopt;
        const std::optional<std::int64_t> said = number(joinWords(clock.subspan(1)));
        if (!said || *said < 1 || *said > 59) return std::nullopt;
        minutes = *said;
    }
    return std::to_string(*hour) + ":" + twoDigits(minutes) + *offset;
}

}  // namespace

std::optional<std::string> parse_bare_clock(std::string_view run) {
    // Asked of every run a sentence's window is: one word is none, before any lower-casing.
    if (trim(run).find(' ') == std::string_view::npos) return std::nullopt;
    const std::string lowered = lowercase(trim(run));
    const std::string_view text = lowered;
    // Every sign of an offset opens with an "m": one search spares the others in most runs.
    if (const std::size_t m = text.find(" m");
        m != std::string_view::npos && (text.find(" mas ", m) != std::string_view::npos || text.find(" m\xC3\xA1s ", m) != std::string_view::npos ||
                                        text.find(" menos ", m) != std::string_view::npos)) {
        const std::vector<std::string_view> words = splitWords(text);
        return clockWithOffset(words);
    }
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view hourWord = text.substr(0, space);
    if (hourWord == "un" || hourWord == "una") return std::nullopt;
    const std::optional<std::int64_t> hour = number(hourWord);
    if (!hour || *hour > 23) return std::nullopt;
    // "treinta", "veinticinco", "cuarenta y cinco": one word, or a ten's and a unit's joined by "y".
    const std::string_view said = text.substr(space + 1);
    const std::size_t words = std::count(said.begin(), said.end(), ' ') + 1;
    if (words != 1 && (words != 3 || said.find(" y ") == std::string_view::npos)) return std::nullopt;
    const std::optional<std::int64_t> minutes = number(said);
    if (!minutes || *minutes < 10 || *minutes > 59) return std::nullopt;
    return std::to_string(*hour) + ":" + twoDigits(*minutes);
}

bool may_follow_time(const std::vector<Pretoken>& pretokens, std::size_t next) {
    if (next >= pretokens.size()) return true;
    const std::string word = lowercase(pretokens[next].text);
    if (word == "," || word == "y" || word == "o" || word == "u") {
        return next + 1 == pretokens.size() || !cardinal::number_rules().isNumberWord(lowercase(pretokens[next + 1].text));
    }
    if (word.empty() || (static_cast<unsigned char>(word[0]) < 0x80 && !std::isalpha(static_cast<unsigned char>(word[0])))) return true;
    static constexpr std::string_view words[] = {
        "a", "al", "de", "del", "desde", "en", "hasta", "para", "por", "con", "sin", "pero", "que", "cuando",
        "m\xC3\xA1s", "menos", "despu\xC3\xA9s", "antes", "el", "la", "los", "las", "hoy", "ma\xC3\xB1" "ana",
        "h", "horas", "hrs", "hs"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

namespace {

// A month's name or its three letters, as a listing writes them before the day ("jun  3
// 13:46", "Mar 12 09:05"), in Spanish or English.
bool isListingMonth(std::string_view word) {
    static constexpr std::string_view months[] = {
        "ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "sept", "oct", "nov", "dic", "jan", "apr", "aug",
        "dec", "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
        "noviembre", "diciembre"};
    if (word.size() < 3 || word.size() > 10) return false;
    std::string lowered = lowercase(word);
    if (lowered.back() == '.') lowered.pop_back();
    return std::find(std::begin(months), std::end(months), lowered) != std::end(months);
}

}  // namespace

void join_bare_clocks(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    std::vector<std::pair<std::size_t, std::size_t>> clocks;
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        // Exactly two numbers side by side, no third before or after: "diez veinte treinta" is a list.
        // A third before is the day of a listing's date when a month's name opens it.
        if (runs[r].end != runs[r + 1].begin) continue;
        const bool dayBefore = r > 0 && runs[r - 1].end - runs[r - 1].begin == 1 && runs[r - 1].begin > 0 &&
                               (r < 2 || runs[r - 2].end != runs[r - 1].begin) &&
                               isListingMonth(pretokens[runs[r - 1].begin - 1].text);
        if (r > 0 && runs[r - 1].end == runs[r].begin && !dayBefore) continue;
        if (r + 2 < runs.size() && runs[r + 1].end == runs[r + 2].begin) continue;
        std::string said;
        bool words = true;  // pieces glued to each other are no words of a clock
        for (std::size_t k = runs[r].begin; k < runs[r + 1].end; ++k) {
            if (k > runs[r].begin) {
                said += ' ';
                words = words && !pretokens[k].prefix.empty();
            }
            said += pretokens[k].text;
        }
        // After a listing's month and day the clock is followed by the file's name.
        if (words && (dayBefore || may_follow_time(pretokens, runs[r + 1].end)) && parse_bare_clock(said)) {
            clocks.emplace_back(runs[r].begin, runs[r + 1].end);
        }
    }
    // A clock with its offset, after anything: "... dos mil veintidos diez cincuenta y uno
    // mas cero dos cero cero", as the way there says a catalogue's "10:51+0200".
    for (std::size_t k = 2; k + 5 <= pretokens.size(); ++k) {
        // Most words are no sign: their first letter and length tell, before any lower-casing.
        const std::string_view raw = pretokens[k].text;
        if (raw.size() < 3 || raw.size() > 5 || (raw[0] | 0x20) != 'm') continue;
        const std::string sign = lowercase(raw);
        if ((sign != "mas" && sign != "m\xC3\xA1s" && sign != "menos") || (k + 5 < pretokens.size() && cardinal::number_rules().isNumberWord(lowercase(pretokens[k + 5].text))))
            continue;
        std::vector<std::string> lowered;
        for (std::size_t j = k < 4 ? 0 : k - 4; j < k + 5; ++j) lowered.push_back(lowercase(pretokens[j].text));
        const std::size_t first = k < 4 ? 0 : k - 4;
        for (std::size_t begin = first; begin + 2 <= k; ++begin) {
            const std::vector<std::string_view> words(lowered.begin() + static_cast<std::ptrdiff_t>(begin - first), lowered.end());
            if (!clockWithOffset(words)) continue;
            const bool spaced = std::all_of(pretokens.begin() + static_cast<std::ptrdiff_t>(begin + 1),
                                            pretokens.begin() + static_cast<std::ptrdiff_t>(k + 5), [](const Pretoken& p) { return !p.prefix.empty(); });
            if (spaced) clocks.emplace_back(begin, k + 5);
            break;
        }
    }
    for (const auto& [begin, end] : clocks) claim_run(runs, begin, end);
}

}  // namespace verbalith::itn::es::time
