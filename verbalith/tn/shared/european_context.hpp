// The context steps of German, Spanish and French share the reading of an amount with
// a scale's short form ("1,2 Mrd. €", "€1,2 Mrd.", "3 M€", "1,2 Md€"): the scale's word,
// then the currency's name, which the readers after them say as they stand.
//
// Pure; any thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/tn/shared/number_taggers.hpp"

#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn {

struct ScaleWord {
    std::string_view written;  // without its full stop: "Mrd"
    std::string_view plural, singular;
};

struct CurrencyName {
    std::string_view sign;  // "€", "EUR"
    std::string_view name;  // "Euro", "euros"
};

struct ScaledAmounts {
    std::vector<ScaleWord> scales;
    std::vector<CurrencyName> currencies;
    // Before the currency's name: "de " in Spanish ("millones de euros").
    std::string_view before_currency;
    // French says 1,2 "milliard": the singular below two.
    bool singular_below_two = false;
    // The elided form before a vowel ("d'"), or empty.
    std::string_view before_vowel;
};

// Rewrites every "amount scale [currency]" and "sign+amount scale" of the text.
void read_scaled_amounts(WordRewrites& rewrites, const ScaledAmounts& amounts);

// A month's short form with its full stop after a day of the month ("5. Jan.", "5 ene.")
// is the month's name, `before` in front of it ("de " in "5 de enero"); the stop stays
// where it also ends the sentence. `dayStop`: the day is written with its own full stop.
struct MonthShortForm {
    std::string_view written;  // without the stop, as written ("Jan", "ene")
    std::string_view name;
};
struct MonthShortForms {
    std::vector<MonthShortForm> forms;
    std::string_view before;
    bool dayStop;
};
void read_month_short_forms(WordRewrites& rewrites, const MonthShortForms& months);

// A clock time glued to its offset from UTC, as a file's header writes it
// ("07:35+0000"): the time stands alone for the time readers and the offset is said
// after it, its sign's word and its four digits one by one ("07:35 plus null eins null
// null"). Nothing where the text holds none.
struct OffsetWords {
    std::string_view plus, minus;
    const DigitWords& digits;
};
std::optional<std::string> say_clock_offsets(std::string_view text, const OffsetWords& words);

// A number of parts joined by points, no decimal, date or grouped number: after a word
// that numbers ("Abbildung 15.84", "Figure 17.210", "Version 2.10"), heading a line
// ("1.18." alone, "9.7.1. Titel"), or of three parts or more anywhere ("GNOME 3.36.1",
// "9.7.1" is no July of the year 1). Said as a version is said: the first part as a
// number, each later one digit by digit, the point's word between.
struct NumberedParts {
    std::span<const std::string_view> numberingWords;  // lower case: "abbildung", "figure", "gimp"
    std::string_view point;                            // with its spaces: " punkt "
    NumberSpeller speak;
    const DigitWords& digits;
    // A day and a month are written with stops, "12.03." and "12.03.24" (German), so only
    // "5.22. Titel" opening a line is a heading; elsewhere "4.2. Titel" is one too, and
    // "2.7.13." a number of parts.
    bool dayAndMonthWithStops = true;
};
void read_numbered_parts(WordRewrites& rewrites, const NumberedParts& parts);

// Whether a word names a program or a format, so that two parts after it are its version
// ("WordPerfect 5.0", "ODF 1.2", "Perl 5.8"), unless a unit follows them ("CPU 2.4 GHz").
bool names_program(std::string_view word);
bool is_unit_after_version(std::string_view word);

// An IPv6 address or block as one word ("fc00::1", "::1", "2001:db8::/32", in brackets
// or quotes too): it stays as written.
bool is_ipv6_address(std::string_view word);

// The sentence read piece by piece around the words that stay as written, which the
// scanner would cut at their marks and read the digits of: the IPv6 addresses that open
// with "::" ("::1"), a template's numbered placeholders ("$1") and a score's notes
// ("c'4", "cis''8").
std::string read_around_kept_words(std::string_view sentence, const std::function<std::string(std::string_view)>& read);

// The minus sign U+2212 that opens a number ("−4", "(−7)", "|−4|", "= −2") is its sign, as
// the hyphen-minus is, and is said as the minus; the taggers know the hyphen alone. Between two
// numbers ("1+3−2", "n−1") it stays the sign of a difference. Nothing for a text without one.
std::optional<std::string> minus_signs_opening_numbers(std::string_view text);

}  // namespace verbalith::tn
