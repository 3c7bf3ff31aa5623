// Numbers that Chinese, Japanese and Hindi written-to-spoken normalization says in
// Latin letters (pinyin "san shi er", romaji "san juu ni", "battees"), written back in
// digits. A run of
// such words is written back only as far as the language says that very number so,
// which the language's own number words decide; a word of them that stands alone beside
// an English word ("go to", "section wu") stays a word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn {

struct LatinNumberWord {
    std::string_view word;
    std::int64_t value;
};

// A word said after a number for a sign written beside it ("wu bai yuan", "¥500").
struct LatinSignWord {
    std::string_view word;
    std::string_view before, after;  // the sign written before or after the digits
};

// How the language's dates are said: "er ling yi ba nian si yue shi qi ri" (the year's
// digits one by one), "ni sen juu hachi nen yon gatsu tsuitachi" (days of their own).
struct LatinDateWords {
    std::string_view year, month, day, decade;  // after the year, month, day, decade's year
    bool yearDigitByDigit;
    // Readings of their own ("yokka" 4, "juu yokka" 14); the last word of each reading of
    // more words is itself the reading of a day.
    std::span<const LatinNumberWord> days;
};

// How clock times are said: "shi si dian er shi ba fen" (14:28), "jiu dian ling wu fen"
// (09:05), "ba dian zheng" (08:00).
struct LatinClockWords {
    std::string_view hour, minute, fullHour, zero;  // after the hour, after the minutes, for :00, before 1 to 9
};

struct LatinNumberWords {
    std::span<const LatinNumberWord> digits;  // 0 to 9
    std::span<const LatinNumberWord> places;  // within a group: tens, hundreds, thousands
    std::span<const LatinNumberWord> scales;  // groups: 10^4 and up
    std::string_view minus;                   // before a negative number
    std::string_view point;                   // before the digits of a fraction
    std::string_view ordinal;                 // before an ordinal, written "第"
    std::string_view percentBefore;           // words before a percentage ("" for none)
    std::string_view percentAfter;            // word after a percentage ("" for none)
    std::string (*speak)(std::int64_t n);     // how the language says n
    bool (*ofScript)(char32_t c);             // a character of the language's own script
    std::span<const LatinSignWord> signs;     // words after a number that are a sign
    bool (*numeral)(char32_t c) = nullptr;    // a digit in the script, as a name's digits may be written
    const LatinDateWords* dates = nullptr;    // dates written back as 2018年4月17日
    // Whether the other direction kept the digits of a text without the script, as
    // English (nullptr: of every such text, which is English or code).
    bool (*keptDigits)(std::string_view text) = nullptr;
    const LatinClockWords* clock = nullptr;   // clock times written back as 14:28
    // Whether the other direction says numbers a blank apart one after the other ("2 50"
    // said "er wu shi"): a run that is no number whole is written back as the whole numbers
    // it holds, a blank apart.
    bool digitsApart = false;
    // Whether a lone number word beside an English word is still the number, as no English
    // word is spelled so ("pachchees fps", "to ek"; nullptr: never, "er GiB" aside).
    bool (*numberBesideEnglish)(std::string_view word) = nullptr;
    // Whether the other direction says a code led by a zero digit by digit ("007" said "ling
    // ling qi"): three digit words or more after a zero are written back whole. Two are two
    // numbers, as a list "0 1" is said the same.
    bool zeroLedCodes = false;
};

// A speed said as its length's unit, a word for "per" and the time's ("gongli mei xiaoshi"):
// after a number and the length's unit written back, the words left become the speed's unit,
// by `speeds` ("km mei xiaoshi" to "km/h").
std::string joining_speed_units(std::string text, std::span<const std::pair<std::string_view, std::string_view>> speeds);

// The text with every such number in digits; a text without a run of these words comes
// back unchanged, and so does one without a character of the language's script, but for
// the sections of manual pages and, where the language says so, runs of two words or more.
std::string write_latin_numbers(std::string_view text, const LatinNumberWords& language);

}  // namespace verbalith::itn
