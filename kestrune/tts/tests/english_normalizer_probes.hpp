// Texts that make an English written-to-spoken normalizer write each kind of word it can write:
// numbers of every size and form, money in every currency sign, units, clock times and dates,
// telephone numbers, symbols, abbreviations, roman numerals and letters. With the words a
// normalizer writes for them, a lexicon is checked to hold them all.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/shared/english_ordinal_suffix.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts::normalizer_probes {

// `units` and `abbreviations` are the normalizer's own tables, each key written after a number
// or before a name.
inline std::vector<std::string> englishNormalizerProbes(const std::vector<std::string>& units,
                                                        const std::vector<std::string>& abbreviations) {
    std::vector<std::string> probes;
    const auto add = [&](std::string text) { probes.push_back(std::move(text)); };
    const auto n = [](long long value) { return std::to_string(value); };
    // Every word of a number is among those of 0 to 120, the hundreds and the powers of ten.
    for (int from = 0; from <= 120; from += 25) {
        std::string counts = "We saw";
        for (int k = from; k < from + 25 && k <= 120; ++k) counts += " " + n(k) + " cats,";
        add(counts + " all told.");
    }
    add("We saw 200, 300, 400, 500, 600, 700, 800, 900 and 1000 cats.");
    for (long long scale = 1000; scale <= 1'000'000'000'000'000LL; scale *= 10) {
        add("It holds " + n(scale) + " and " + n(scale + 1) + " and " + n(scale * 7 / 10 + 77) + ".");
    }
    add("They counted 1,234 and 12,345,678 and -5 and -12.5.");
    std::string places = "They came";
    for (int k = 1; k <= 121; ++k) {
        places += " " + n(k) + std::string(englishOrdinalSuffix(k)) + ",";
    }
    add(places + " in turn.");
    add("The 1000th, 1000000th and 1000000000th visitor.");
    for (int year = 1000; year <= 2099; year += 37) add("In " + n(year) + ", " + n(year + 3) + " and " + n(year + 5) + " it rained.");
    for (int decade = 1900; decade <= 2090; decade += 10) add("In the " + n(decade) + "s and the '" + n(decade % 100 / 10) + "0s.");
    add("Pi is 3.14, then 0.5, 2.05 and 10.75; 50%, 2.5% and 100% agreed.");
    add("Add 1/2, 1/3, 2/3, 1/4, 3/4, 1/8, 5/16 and 1 1/2 cups.");
    for (int hour = 0; hour <= 23; ++hour) {
        for (const char* minutes : {"00", "05", "15", "30", "45"}) add("At " + n(hour) + ":" + minutes + " we left.");
    }
    for (const char* meridiem : {"a.m.", "p.m.", "AM", "PM", "am", "pm"}) add("At 7 " + std::string(meridiem) + " and 9:30 " + meridiem + " we met.");
    for (const char* month : {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                              "October", "November", "December", "Jan.", "Feb.", "Mar.", "Apr.", "Jun.", "Jul.",
                              "Aug.", "Sep.", "Sept.", "Oct.", "Nov.", "Dec."}) {
        add("On " + std::string(month) + " 5, 2024 and " + month + " 21st we met.");
        add("On 3 " + std::string(month) + " 1999 it snowed.");
    }
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "Mon.", "Tue.",
                            "Tues.", "Wed.", "Thu.", "Thurs.", "Fri.", "Sat.", "Sun."})
        add("Open " + std::string(day) + " at 9.");
    add("Open Mon–Fri, 9–5, and on 2024-01-05, 01/05/2024 and 1/5/24.");

    // Every currency sign of the basic plane, before and after an amount.
    std::vector<std::string> signs;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        if (platform::unicode::generalCategory(c) != platform::unicode::GeneralCategory::Sc) continue;
        std::string sign;
        platform::unicode::appendUtf8(sign, c);
        signs.push_back(sign);
    }
    for (const std::string& sign : signs) {
        std::string costs = "It cost";
        for (const char* amount : {"1", "2", "2.50", "0.01", "0.99", "1.01", "1,250", "3 million", "3.5 billion", "5K"})
            costs += " " + sign + amount + ",";
        add(costs + " 2 " + sign + " and 3,50 " + sign + ".");
    }
    for (const char* code : {"USD", "EUR", "GBP", "JPY"}) add("It cost " + std::string(code) + " 5 or 7 " + code + ".");

    for (const std::string& unit : units) add("It was 1 " + unit + ", 2 " + unit + ", then 2.5 " + unit + " and 5" + unit + ".");
    add("It was 5° at 5°C, 41 °F and -3°C, or 300 K.");
    add("Call 555-0134, (212) 555-0147, 212-555-0147, +1 617 555 0123 or 1-800-555-0199.");
    for (const char* symbol : {"&", "@", "#", "+", "=", "<", ">", "~", "^", "*", "|", "\\", "/", "%", "§", "©", "®",
                               "™", "°", "±", "×", "÷", "µ", "¶", "•", "…", "–", "—", "_", "`", "'", "\""}) {
        add("Say a " + std::string(symbol) + " b and 5" + symbol + " and " + symbol + "5.");
    }
    for (const std::string& abbreviation : abbreviations) add("Then " + abbreviation + " Smith came at 5.");
    for (const char* title : {"Dr.", "Mr.", "Mrs.", "Ms.", "Prof.", "Col.", "Lt.", "Lt. Col.", "Gen.", "Maj.", "Capt.",
                              "Cpl.", "Sgt.", "Pvt.", "Adm.", "Cmdr.", "Brig.", "Gov.", "Sen.", "Rep.", "Pres.", "Rev.",
                              "Hon.", "Fr.", "Jr.", "Sr.", "St."})
        add("Then " + std::string(title) + " Smith came.");
    for (const char* street : {"St.", "Rd.", "Ave.", "Blvd.", "Ln.", "Dr.", "Ct.", "Pl.", "Hwy.", "Pkwy.", "Apt."})
        add("We live at 12 Elm " + std::string(street) + ", near the park.");
    add("Read Chapter IV of Part III, then Henry VIII, Elizabeth II, World War II, Louis XIV and (iv).");
    add("Write to a@b.com or visit http://www.example.com/a_b-c and www.example.org, file.txt.");
    add("Pages 10-12 and 1990–2000, scores 3-2, sizes 3x4, 24/7, #1, No. 5 and 2+2=4.");
    std::string letters = "Spell";
    for (char c = 'A'; c <= 'Z'; ++c) letters += std::string(" ") + c + ",";
    add(letters + " U.S., F.B.I. and e.g. i.e. etc.");
    return probes;
}

// The words of a text: runs of letters and apostrophes.
inline std::vector<std::string> probeWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t position = 0; position <= text.size();) {
        const std::size_t from = position;
        const char32_t c = position < text.size() ? platform::unicode::decodeNext(text, position) : U' ';
        if (position == from) ++position;
        if (platform::unicode::isAlphabetic(c) || (c == U'\'' && !word.empty())) {
            word.append(text.substr(from, position - from));
            continue;
        }
        word.resize(platform::unicode::trimmingTrailingAscii(word, "'").size());
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    }
    return words;
}

// The words a normalizer wrote: those of its output that the input does not hold.
inline std::set<std::string> writtenWords(std::string_view input, std::string_view output) {
    const std::vector<std::string> given = probeWords(input);
    const std::set<std::string> inInput(given.begin(), given.end());
    std::set<std::string> written;
    for (std::string& word : probeWords(output))
        if (!inInput.contains(word)) written.insert(std::move(word));
    return written;
}

}  // namespace kestrune::tts::normalizer_probes
