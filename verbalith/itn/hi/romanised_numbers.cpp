#include "verbalith/itn/hi/romanised_numbers.hpp"

#include <vector>

#include "verbalith/itn/shared/latin_numbers.hpp"
#include "verbalith/itn/shared/spelled_addresses.hpp"
#include "verbalith/tn/hi/electronic.hpp"
#include "verbalith/tn/hi/number_words.hpp"

namespace verbalith::itn::hi {

namespace {

bool isDevanagari(char32_t c) {
    return c >= 0x0900 && c <= 0x097F;
}

// Every value below 100 has a word of its own; "sau" is the one place inside a group.
const std::vector<LatinNumberWord>& wordsBelowHundred() {
    static const std::vector<LatinNumberWord> words = [] {
        std::vector<LatinNumberWord> out;
        for (std::size_t value = 0; value < 100; ++value) out.push_back({tn::hi::WORDS_0_TO_99()[value], static_cast<std::int64_t>(value)});
        return out;
    }();
    return words;
}

constexpr LatinNumberWord places[] = {{"sau", 100}};
constexpr LatinNumberWord scales[] = {
    {"hazaar", 1'000}, {"lakh", 100'000}, {"crore", 10'000'000}, {"arab", 1'000'000'000}, {"kharab", 100'000'000'000}};

// What the written-to-spoken side says after a number for a currency sign before it and for
// a unit after it, where the name is one word ("ek sau rupaye" is "₹100", "do litre" "2L").
constexpr LatinSignWord signs[] = {
    {"dollar", "$", ""},        {"rupaye", "\xe2\x82\xb9", ""}, {"rupaya", "\xe2\x82\xb9", ""}, {"euro", "\xe2\x82\xac", ""},
    {"yen", "\xc2\xa5", ""},    {"millimetre", "", "mm"},      {"centimetre", "", "cm"},      {"metre", "", "m"},
    {"kilometre", "", "km"},    {"inch", "", "in"},            {"feet", "", "ft"},            {"mile", "", "mi"},
    {"milligram", "", "mg"},    {"gram", "", "g"},             {"kilogram", "", "kg"},        {"millilitre", "", "ml"},
    {"litre", "", "L"},         {"kilobyte", "", "KB"},        {"megabyte", "", "MB"},        {"gigabyte", "", "GB"},
    {"terabyte", "", "TB"},     {"hertz", "", "Hz"},           {"kilohertz", "", "kHz"},      {"megahertz", "", "MHz"},
    {"gigahertz", "", "GHz"}};

}  // namespace

std::string write_romanised_numbers(std::string_view text) {
    static const LatinNumberWords romanised{wordsBelowHundred(), places, scales, "rhin", "dashmlav", "", "", "pratishat",
                                            &tn::hi::number_to_words, &isDevanagari, signs, nullptr};
    // Addresses first: the digits spelled in them are no numbers of their own.
    return write_latin_numbers(write_spelled_addresses(text, tn::hi::electronic::words(), " at "), romanised);
}

}  // namespace verbalith::itn::hi
