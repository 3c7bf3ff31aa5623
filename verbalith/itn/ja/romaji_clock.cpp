#include "verbalith/itn/ja/romaji_clock.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "verbalith/tn/ja/time.hpp"

namespace verbalith::itn::ja {

namespace {

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Every clock time as the other direction says it, [hour][minute]: the hours have readings
// of their own ("yo ji", "ku ji") and the minutes change their sound ("happun").
const std::array<std::array<std::string, 60>, 24>& clockReadings() {
    static const auto readings = [] {
        std::array<std::array<std::string, 60>, 24> all;
        for (std::uint32_t h = 0; h < 24; ++h)
            for (std::uint32_t m = 0; m < 60; ++m) all[h][m] = tn::ja::time::format_time(h, m);
        return all;
    }();
    return readings;
}

// Where the words at `at` stand apart from a romaji number before them ("san juu ni ji"
// says no hour of 2).
bool startsApart(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    if (text[at - 1] != ' ') return !isAsciiLetterOrDigit(text[at - 1]);
    std::size_t begin = at - 1;
    while (begin > 0 && isAsciiLetterOrDigit(text[begin - 1])) --begin;
    const std::string_view before = text.substr(begin, at - 1 - begin);
    // The words of the hours' readings.
    static constexpr std::string_view numberWords[] = {"zero", "ichi", "ni",   "san",   "yon", "yo", "go",
                                                       "roku", "shichi", "nana", "hachi", "ku",  "kyuu", "juu"};
    return std::find(std::begin(numberWords), std::end(numberWords), before) == std::end(numberWords);
}

// The Latin word that ends at `end` is the day of a date as the other direction says it:
// "tsuitachi", "futsuka", ..., "hatsuka", or a number of days ("juu go nichi").
bool afterDayOfMonth(std::string_view text, std::size_t end) {
    std::size_t begin = end;
    while (begin > 0 && isAsciiLetterOrDigit(text[begin - 1])) --begin;
    static constexpr std::string_view days[] = {"tsuitachi", "futsuka", "mikka", "yokka",   "itsuka", "muika", "nanoka",
                                                "youka",     "kokonoka", "tooka", "hatsuka", "nichi"};
    const std::string_view word = text.substr(begin, end - begin);
    return std::find(std::begin(days), std::end(days), word) != std::end(days);
}

// The next "ji" from `from` on.
std::size_t findJi(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('j', from); at != std::string_view::npos; at = text.find('j', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == 'i') return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string write_romaji_clock_times(std::string_view text) {
    const auto& readings = clockReadings();
    std::string out;
    std::size_t copied = 0;
    for (std::size_t ji = findJi(text, 0); ji != std::string_view::npos; ji = findJi(text, ji + 2)) {
        const std::size_t jiEnd = ji + 2;
        if (ji == 0 || text[ji - 1] != ' ' || (jiEnd < text.size() && isAsciiLetterOrDigit(text[jiEnd]))) continue;
        // The longest hour that ends at "ji", then the longest minutes after it.
        std::size_t start = 0, end = 0;
        int hour = -1, minute = 0;
        for (std::uint32_t h = 0; h < 24; ++h) {
            const std::string& r = readings[h][0];
            if (r.size() > jiEnd || r.size() <= end - start || text.substr(jiEnd - r.size(), r.size()) != r) continue;
            if (jiEnd - r.size() < copied || !startsApart(text, jiEnd - r.size())) continue;
            start = jiEnd - r.size();
            end = jiEnd;
            hour = static_cast<int>(h);
        }
        if (hour < 0) continue;
        for (std::uint32_t m = 1; m < 60; ++m) {
            const std::string& r = readings[hour][m];
            const std::size_t e = start + r.size();
            if (e <= end || e > text.size() || (e < text.size() && isAsciiLetterOrDigit(text[e]))) continue;
            if (text.substr(start, r.size()) == r) {
                end = e;
                minute = static_cast<int>(m);
            }
        }
        // An hour alone after a Latin word may be a word of that text ("kanji ni ji"), but
        // not after the day of a date ("tsuitachi zero ji", midnight on the first).
        if (minute == 0 && start >= 2 && text[start - 1] == ' ' && isAsciiLetterOrDigit(text[start - 2]) &&
            !afterDayOfMonth(text, start - 1))
            continue;
        out.append(text, copied, start - copied);
        out += std::to_string(hour) + (minute < 10 ? ":0" : ":") + std::to_string(minute);
        copied = end;
        ji = end - 2;
    }
    if (copied == 0) return std::string(text);
    out.append(text, copied);
    return out;
}

bool has_romaji_clock_word(std::string_view text) {
    return findJi(text, 0) != std::string_view::npos;
}

}  // namespace verbalith::itn::ja
