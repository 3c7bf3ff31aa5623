#include "verbalith/itn/de/date.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/de/cardinal.hpp"

namespace verbalith::itn::de::date {

namespace {

struct Month {
    std::string_view spoken;
    std::string_view written;
    std::size_t mark;  // in monthMarks: a piece of the name
};
// Pieces, one of which every month's name holds: most windows hold none, and these few
// searches stand in for one search per month.
constexpr std::string_view monthMarks[] = {"uar", "rz", "april", "mai", "ju", "august", "ber"};
// March also as the spoken side writes it, without its umlaut ("fuenfter maerz").
constexpr Month months[] = {
    {"januar", "Jan.", 0},     {"februar", "Feb.", 0},   {"m\xC3\xA4rz", "M\xC3\xA4r.", 1}, {"maerz", "M\xC3\xA4r.", 1},
    {"april", "Apr.", 2},      {"mai", "Mai", 3},        {"juni", "Jun.", 4},                 {"juli", "Jul.", 4},
    {"august", "Aug.", 5},     {"september", "Sep.", 6}, {"oktober", "Okt.", 6},              {"november", "Nov.", 6},
    {"dezember", "Dez.", 6},
};

constexpr std::string_view decades[] = {"achtziger", "siebziger", "sechziger", "f\xC3\xBCnfziger",
                                        "vierziger", "drei\xC3\x9Figer", "zwanziger", "neunziger"};

// Each group needs a text at least as long as its endings.
struct EndingGroup {
    std::size_t minimumLength;
    std::vector<std::string_view> endings;
};

constexpr std::pair<std::string_view, std::string_view> stems[] = {
    {"er", "eins"}, {"ers", "eins"}, {"ach", "acht"}, {"drit", "drei"}, {"sech", "sechs"}, {"sieb", "sieben"},
};

bool isDay(const std::optional<Int128>& day) {
    return day && *day >= 1 && *day <= 31;
}

std::string dayAndMonth(Int128 day, const Month& month) {
    return decimalString(day) + ". " + std::string(month.written);
}

// Whether the first word of a text is made of number words only, as every reading of a
// year needs: most windows of a sentence fail here, before the whole window is taken apart.
bool opensWithNumberWords(std::string_view text) {
    const std::string first = cardinal::decompose_compound(text.substr(0, text.find(' ')));
    bool numbers = true;
    forEachWord(first, [&numbers](std::string_view word) {
        numbers = numbers && (word == "und" || cardinal::ONES().count(word) || cardinal::TENS().count(word) ||
                              cardinal::SCALES().count(word));
    });
    return numbers;
}

}  // namespace

std::optional<Int128> parse_year(std::string_view text) {
    if (!opensWithNumberWords(text)) return std::nullopt;
    if (const std::optional<Int128> n = cardinal::words_to_number(text); n && *n >= 1000 && *n <= 9999) return n;
    std::vector<std::string_view> pieces = splitWords(text);
    std::string decomposed;
    if (pieces.size() == 1) {
        decomposed = cardinal::decompose_compound(text);
        pieces = splitWords(decomposed);
    }
    if (pieces.size() != 2) return std::nullopt;
    const std::optional<Int128> a = cardinal::words_to_number(pieces[0]), b = cardinal::words_to_number(pieces[1]);
    if (!a || !b || *a < 10 || *a > 99 || *b < 0 || *b > 99) return std::nullopt;
    return *a * 100 + *b;
}

std::optional<Int128> parse_ordinal_day(std::string_view text) {
    static const EndingGroup groups[] = {
        {4, {"ster", "sten", "stem", "stes"}},
        {3, {"ste", "ter", "ten", "tem", "tes"}},
        {2, {"te"}},
    };
    std::optional<std::string_view> stem;
    for (const EndingGroup& group : groups) {
        if (text.size() < group.minimumLength) continue;
        for (const std::string_view ending : group.endings) {
            if (!stem && text.ends_with(ending)) stem = text.substr(0, text.size() - ending.size());
        }
        if (stem) break;
    }
    if (!stem) return std::nullopt;
    for (const auto& [written, read] : stems) {
        if (*stem == written) return cardinal::words_to_number(read);
    }
    return cardinal::words_to_number(*stem);
}

namespace {

// A day and month with a year, a day and month, or a month and year.
std::optional<std::string> withMonth(std::string_view text) {
    bool marked[std::size(monthMarks)];
    bool anyMark = false;
    for (std::size_t i = 0; i < std::size(monthMarks); ++i) {
        marked[i] = text.find(monthMarks[i]) != std::string_view::npos;
        anyMark = anyMark || marked[i];
    }
    // A text that holds no month neither ends nor opens with one.
    if (!anyMark) return std::nullopt;
    for (const Month& month : months) {
        if (!marked[month.mark]) continue;
        const std::size_t at = text.find(month.spoken);
        if (at == std::string_view::npos) continue;
        const std::optional<Int128> day = parse_ordinal_day(trim(text.substr(0, at)));
        const std::string_view yearText = trim(text.substr(at + month.spoken.size()));
        if (!isDay(day) || yearText.empty()) break;
        const std::optional<Int128> year = parse_year(yearText);
        if (!year) break;
        return dayAndMonth(*day, month) + " " + decimalString(*year);
    }
    for (const Month& month : months) {
        if (!text.ends_with(month.spoken)) continue;
        const std::optional<Int128> day = parse_ordinal_day(trim(text.substr(0, text.size() - month.spoken.size())));
        if (isDay(day)) return dayAndMonth(*day, month);
        break;
    }
    for (const Month& month : months) {
        if (!text.starts_with(month.spoken) || trim(text.substr(month.spoken.size())).empty()) continue;
        if (text.find(' ') == std::string_view::npos) break;
        if (const std::optional<Int128> year = parse_year(trim(text.substr(month.spoken.size())))) {
            return std::string(month.written) + " " + decimalString(*year);
        }
        break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    if (std::optional<std::string> written = withMonth(text)) return written;
    if (text.ends_with("er") && text.size() > 8) {
        for (const std::string_view decade : decades) {
            if (!text.ends_with(decade)) continue;
            const std::string_view prefix = trim(text.substr(0, text.size() - decade.size()));
            const std::optional<Int128> n = prefix.empty() ? std::nullopt : cardinal::words_to_number(prefix);
            if (!n) return std::nullopt;
            return decimalString(*n) + " " + std::string(decade);
        }
    }
    if (const std::optional<Int128> year = parse_year(text)) return decimalString(*year);
    return std::nullopt;
}

namespace {

// The words before a day that the ordinal reader would take with it ("am zwölfter" is
// "am 12."), leaving the month behind.
constexpr std::string_view articles[] = {"dem", "der", "des", "die", "das", "den", "am", "im", "vom", "zum", "beim"};

std::optional<std::string> dateInSentence(std::string_view lowered) {
    std::optional<std::string> written = parse_lowered({}, lowered);
    if (!written || !std::all_of(written->begin(), written->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return written;
    }
    constexpr Int128 latestPairYear = 2099;
    const bool saidAsPair = !cardinal::words_to_number(trim(std::string_view(lowered)));
    if (saidAsPair && parse_year(trim(std::string_view(lowered))) > latestPairYear) return std::nullopt;
    return written;
}

}  // namespace

std::optional<std::string> parse_in_sentence(std::string_view span) {
    return parse_in_sentence_lowered(span, lowercase(span));
}

std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view spanLowered) {
    std::string_view text = trim(span);
    // "vierzehnter oktober." ends the sentence: the short form's full stop is its full stop.
    const bool fullStop = text.ends_with('.');
    if (fullStop) text = trim(text.substr(0, text.size() - 1));
    std::string_view article;
    if (const std::size_t space = text.find(' '); space != std::string_view::npos) {
        const std::string first = lowercase(text.substr(0, space));
        if (std::find(std::begin(articles), std::end(articles), first) != std::end(articles)) {
            article = text.substr(0, space);
            text = trim(text.substr(space + 1));
        }
    }
    // The copy made for the whole span serves when nothing was cut from it.
    const bool whole = text.size() == trim(span).size();
    std::optional<std::string> written = dateInSentence(whole ? spanLowered : std::string_view(lowercase(text)));
    if (!written) return std::nullopt;
    if (fullStop && !written->ends_with('.')) return std::nullopt;
    if (article.empty()) return written;
    // Only a day keeps the article in the date's window ("am 3. Okt."); before a year or a
    // month alone it is the sentence's word.
    const bool day = (*written)[0] >= '0' && (*written)[0] <= '9' && written->find(". ") != std::string::npos;
    if (!day) return std::nullopt;
    return std::string(article) + " " + *written;
}

}  // namespace verbalith::itn::de::date
