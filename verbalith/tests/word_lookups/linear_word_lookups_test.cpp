// Work that grows with the text, bounded by the words looked up: every reading of a word
// as a number hashes it, and this program counts the hashes. A text twice as long may
// take about twice as many lookups, never four times. The count replaces the standard
// library's byte hash for the whole program, so it stands apart from the other tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "verbalith/api/normalize.hpp"
#include "verbalith/itn/hi/date.hpp"
#include "verbalith/itn/hi/time.hpp"
#include "verbalith/tests/linear_growth.hpp"

namespace {
std::atomic<std::size_t> hashedKeys{0};
}  // namespace

// Every hashed string or string_view key comes here (FNV-1a: any hash the tables agree on).
namespace std {
size_t _Hash_bytes(const void* ptr, size_t len, size_t seed) {
    ++hashedKeys;
    size_t h = 14695981039346656037ull ^ seed;
    const auto* bytes = static_cast<const unsigned char*>(ptr);
    for (size_t i = 0; i < len; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}
}  // namespace std

namespace verbalith {
namespace {

using testing::GrowthCase;
using testing::repeated;

TEST(LinearWordLookups, HindiNumberRunsAreReadInOnePass) {
    static constexpr std::string_view digits = "एक दो तीन चार पांच छह सात आठ नौ शून्य ";
    const GrowthCase cases[] = {
        // Digits said one by one: no date and no time begins anywhere in the run.
        {"digits, date pass", [](std::size_t n) { return repeated(digits, n / 10); },
         [](const std::string& t) { return itn::hi::date::process(t); }},
        // The same before a month: only the last digit and the month make a date.
        {"digits before a month, date pass", [](std::size_t n) { return repeated(digits, n / 10) + "मार्च"; },
         [](const std::string& t) { return itn::hi::date::process(t); }},
        {"digits, time pass", [](std::size_t n) { return repeated(digits, n / 10); },
         [](const std::string& t) { return itn::hi::time::process(t); }},
        {"digits in a sentence", [](std::size_t n) { return "मेरा नंबर " + repeated(digits, n / 10) + "है।"; },
         [](const std::string& t) { return normalize_sentence_lang(t, "hi"); }},
    };
    testing::expectLinearGrowth(hashedKeys, cases, 1'000);
}

TEST(LinearWordLookups, HindiScaleWordRunsFailWhereAScaleComesBack) {
    // "एक सौ एक सौ" is no number: a scale word comes back only after a larger one, so a run
    // of such words before a date word fails at its fourth word from each start, and one
    // that no number of it can end (a product past the 64-bit range) is not read whole
    // from each start.
    static constexpr std::string_view tooLarge = "दस सौ करोड़ अरब ";
    const GrowthCase cases[] = {
        {"repeated scale before a month, date pass",
         [](std::size_t n) { return repeated("एक सौ ", n) + std::string(tooLarge) + "मार्च"; },
         [](const std::string& t) { return itn::hi::date::process(t); }},
        {"repeated scale before a month, in a sentence",
         [](std::size_t n) { return "कुल " + repeated("एक सौ ", n) + std::string(tooLarge) + "मार्च"; },
         [](const std::string& t) { return normalize_sentence_lang(t, "hi"); }},
    };
    testing::expectLinearGrowth(hashedKeys, cases, 400);
}

}  // namespace
}  // namespace verbalith
