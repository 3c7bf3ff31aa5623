#include "verbalith/itn/ja/romaji_numbers.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "verbalith/itn/shared/latin_numbers.hpp"
#include "verbalith/itn/shared/spelled_addresses.hpp"
#include "verbalith/itn/ja/cardinal.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/ja/electronic.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/ja/time.hpp"

namespace verbalith::itn::ja {

namespace {

constexpr LatinNumberWord digits[] = {{"zero", 0}, {"ichi", 1}, {"ni", 2},   {"san", 3},   {"yon", 4},
                                      {"go", 5},   {"roku", 6}, {"nana", 7}, {"hachi", 8}, {"kyuu", 9}};
constexpr LatinNumberWord places[] = {{"juu", 10},      {"hyaku", 100},   {"sanbyaku", 300}, {"roppyaku", 600},
                                      {"happyaku", 800}, {"sen", 1000},    {"sanzen", 3000},  {"hassen", 8000}};
constexpr LatinNumberWord scales[] = {{"man", 10'000}, {"oku", 100'000'000}};

// What the written-to-spoken side says for a yen sign before a number and a degree sign after it.
constexpr LatinSignWord signs[] = {{"en", "\xc2\xa5", ""}, {"doru", "$", ""}, {"yuuro", "\xe2\x82\xac", ""},
                                   {"pondo", "\xc2\xa3", ""}, {"do", "", "\xc2\xb0" "C"}};

constexpr LatinNumberWord days[] = {{"tsuitachi", 1}, {"futsuka", 2},  {"mikka", 3},      {"yokka", 4},    {"itsuka", 5},
                                    {"muika", 6},     {"nanoka", 7},   {"youka", 8},      {"kokonoka", 9}, {"tooka", 10},
                                    {"juu yokka", 14}, {"hatsuka", 20}, {"ni juu yokka", 24}};
constexpr LatinDateWords dates{"nen", "gatsu", "nichi", "dai", false, days};

const LatinNumberWords romaji{digits, places, scales, "mainasu", "ten", "dai", "", "paasento", &tn::ja::number_to_words,
                                &tn::is_cjk_character, signs, &cardinal::is_kanji_numeral, &dates, &tn::reads_as_english};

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
    return std::none_of(std::begin(digits), std::end(digits), [&](const LatinNumberWord& w) { return w.word == before; }) &&
           std::none_of(std::begin(places), std::end(places), [&](const LatinNumberWord& w) { return w.word == before; });
}

// Clock times said as the hour before "ji" and the minutes ("juu yo ji ni juu happun"),
// written back as 14:28.
std::string writeClockTimes(std::string_view text) {
    std::size_t ji = text.find("ji");
    if (ji == std::string_view::npos) return std::string(text);
    const auto& readings = clockReadings();
    std::string out;
    std::size_t copied = 0;
    for (; ji != std::string_view::npos; ji = text.find("ji", ji + 2)) {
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
        // An hour alone after a Latin word may be a word of that text ("kanji ni ji").
        if (minute == 0 && start >= 2 && text[start - 1] == ' ' && isAsciiLetterOrDigit(text[start - 2])) continue;
        out.append(text, copied, start - copied);
        out += std::to_string(hour) + (minute < 10 ? ":0" : ":") + std::to_string(minute);
        copied = end;
        ji = end - 2;
    }
    if (copied == 0) return std::string(text);
    out.append(text, copied);
    return out;
}

}  // namespace

std::string write_romaji_numbers(std::string_view text) {
    // Addresses first: the digits spelled in them are no numbers of their own.
    return write_latin_numbers(writeClockTimes(write_spelled_addresses(text, tn::ja::electronic::words(), " atto ")),
                               romaji);
}

}  // namespace verbalith::itn::ja
