#include "verbalith/itn/ja/romaji_numbers.hpp"

#include "verbalith/itn/ja/romaji_clock.hpp"
#include "verbalith/itn/shared/latin_numbers.hpp"
#include "verbalith/itn/shared/spoken_titles.hpp"
#include "verbalith/itn/shared/versus_word.hpp"
#include "verbalith/itn/ja/cardinal.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/ja/electronic.hpp"
#include "verbalith/tn/ja/number_words.hpp"

#include <string>
#include <utility>

namespace verbalith::itn::ja {

namespace {

constexpr LatinNumberWord digits[] = {{"zero", 0}, {"ichi", 1}, {"ni", 2},   {"san", 3},   {"yon", 4},
                                      {"go", 5},   {"roku", 6}, {"nana", 7}, {"hachi", 8}, {"kyuu", 9}};
constexpr LatinNumberWord places[] = {{"juu", 10},      {"hyaku", 100},   {"sanbyaku", 300}, {"roppyaku", 600},
                                      {"happyaku", 800}, {"sen", 1000},    {"sanzen", 3000},  {"hassen", 8000}};
constexpr LatinNumberWord scales[] = {{"man", 10'000}, {"oku", 100'000'000}};

// What the written-to-spoken side says for a yen sign before a number and a degree sign, a
// size in bytes, a frequency, a length or a weight after it.
constexpr LatinSignWord signs[] = {{"en", "\xc2\xa5", ""},      {"doru", "$", ""},         {"yuuro", "\xe2\x82\xac", ""},
                                   {"pondo", "\xc2\xa3", ""},   {"do", "", "\xc2\xb0" "C"}, {"kirobaito", "", "KB"},
                                   {"megabaito", "", "MB"},    {"gigabaito", "", "GB"},   {"terabaito", "", "TB"},
                                   {"herutsu", "", "Hz"},      {"kiroherutsu", "", "kHz"}, {"megaherutsu", "", "MHz"},
                                   {"gigaherutsu", "", "GHz"}, {"mirimeetoru", "", "mm"},  {"senchimeetoru", "", "cm"},
                                   {"kiromeetoru", "", "km"},  {"meetoru", "", "m"},       {"miriguramu", "", "mg"},
                                   {"kiroguramu", "", "kg"},   {"guramu", "", "g"},        {"miririttoru", "", "ml"},
                                   {"rittoru", "", "L"},       {"byou", "", "s"},          {"fun", "", "min"},
                                   {"jikan", "", "h"},         {"inchi", "", "in"},        {"fiito", "", "ft"},
                                   {"mairu", "", "mi"},        {"onsu", "", "oz"},         {"ton", "", "t"}};

// A speed is said as its length's unit, "mai" and the time's ("kiromeetoru mai ji").
constexpr std::pair<std::string_view, std::string_view> speeds[] = {
    {"km mai ji", "km/h"}, {"m mai byou", "m/s"}, {"mi mai ji", "mph"}};

constexpr LatinNumberWord days[] = {{"tsuitachi", 1}, {"futsuka", 2},  {"mikka", 3},      {"yokka", 4},    {"itsuka", 5},
                                    {"muika", 6},     {"nanoka", 7},   {"youka", 8},      {"kokonoka", 9}, {"tooka", 10},
                                    {"juu yokka", 14}, {"hatsuka", 20}, {"ni juu yokka", 24}};
constexpr LatinDateWords dates{"nen", "gatsu", "nichi", "dai", false, days};

const LatinNumberWords romaji{digits, places, scales, "mainasu", "ten", "dai", "", "paasento", &tn::ja::number_to_words,
                                &tn::is_cjk_character, signs, &cardinal::is_kanji_numeral, &dates, &tn::reads_as_english, nullptr, true,
                                nullptr, true};

// The company forms the sentence route says in romaji ("Apple, Inc." is "Apple, kabushiki
// gaisha"), written back as shortened: a full stop after the words is the shortening's own.
constexpr std::pair<std::string_view, std::string_view> companyForms[] = {{"kabushiki gaisha", "Inc."}, {"yuugen gaisha", "Ltd."}};

std::string_view writeCompanyForms(std::string_view text, std::string& store) {
    // Looked up by the word they share, which Japanese text hardly ever holds.
    if (text.find("gaisha") == std::string_view::npos) return text;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (const auto& [said, written] : companyForms) {
            if (text.compare(at, said.size(), said) != 0) continue;
            std::size_t end = at + said.size();
            if ((at > 0 && isLetter(text[at - 1])) || (end < text.size() && isLetter(text[end]))) continue;
            if (end < text.size() && text[end] == '.') ++end;
            out.append(text, copied, at - copied);
            out += written;
            copied = at = end;
            break;
        }
    }
    if (copied == 0) return text;
    out.append(text, copied);
    return store = std::move(out);
}

// The titles the sentence route says in romaji before a name ("Dr. Geo" is "dokutaa Geo").
constexpr SpokenTitle titles[] = {
    {"dokutaa", "Dr."}, {"misutaa", "Mr."}, {"misizu", "Mrs."}, {"mizu", "Ms."}, {"kyouju", "Prof."}};

}  // namespace

std::string write_romaji_numbers(std::string_view text) {
    std::string store, companies, titled;
    text = write_spoken_titles(text, titled, titles);
    // "tai" (vs.) and "gaisha" share "ai": a text without it is looked through once for both.
    const bool holdsAi = text.find("ai") != std::string_view::npos;
    if (holdsAi) text = writeCompanyForms(text, companies);
    const std::string_view addressed =
        write_addresses_and_versus(text, store, tn::ja::electronic::words(), " atto ", holdsAi ? "tai" : "");
    std::string written = has_romaji_clock_word(addressed) ? write_latin_numbers(write_romaji_clock_times(addressed), romaji)
                                                            : write_latin_numbers(addressed, romaji);
    // A speed's words follow a number written back, which shortens the text.
    if (written.size() != addressed.size() && written.find("mai ") != std::string::npos)
        written = joining_speed_units(std::move(written), speeds);
    return written;
}

}  // namespace verbalith::itn::ja
