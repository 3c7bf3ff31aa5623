#include "verbalith/tn/en/number_words.hpp"

#include <vector>

namespace verbalith::tn::en {

namespace {

constexpr const char* ones[] = {"zero",    "one",     "two",       "three",    "four",
                                "five",    "six",     "seven",     "eight",    "nine",
                                "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr const char* tens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

struct Scale {
    std::uint64_t value;
    const char* word;
};
constexpr Scale scales[] = {{1'000'000'000'000'000'000ULL, "quintillion"},
                            {1'000'000'000'000'000ULL, "quadrillion"},
                            {1'000'000'000'000ULL, "trillion"},
                            {1'000'000'000ULL, "billion"},
                            {1'000'000ULL, "million"},
                            {1'000ULL, "thousand"}};

void appendWord(std::string& out, std::string_view word) {
    if (word.empty()) return;
    if (!out.empty()) out.push_back(' ');
    out.append(word);
}

// The scale groups of `m` (each below a thousand), largest first; `m` keeps the rest.
template <class Unsigned>
void appendScaleGroups(std::string& out, Unsigned& m) {
    for (const Scale& scale : scales) {
        if (m < scale.value) continue;
        const Unsigned q = m / scale.value;
        appendWord(out, chunk_to_words(static_cast<std::uint32_t>(q)) + " " + scale.word);
        m -= q * scale.value;
    }
}

}  // namespace

std::string chunk_to_words(std::uint32_t n) {
    std::string out;
    if (n > 99) {
        appendWord(out, ones[n / 100]);
        appendWord(out, "hundred");
    }
    const std::uint32_t r = n % 100;
    if (r >= 20) {
        appendWord(out, tens[r / 10 - 2]);
        if (r % 10 != 0) appendWord(out, ones[r % 10]);
    } else if (r > 0) {
        appendWord(out, ones[r]);
    }
    return out;
}

std::string number_to_words(std::int64_t n) {
    if (n == 0) return "zero";
    std::uint64_t m = n < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string out;
    appendScaleGroups(out, m);
    if (m > 0) appendWord(out, chunk_to_words(static_cast<std::uint32_t>(m)));
    return n < 0 ? "minus " + out : out;
}

std::optional<std::string> number_to_words_and(UInt128 n) {
    if (n == 0) return "zero";
    constexpr UInt128 limit = UInt128(1'000'000'000'000'000'000ULL) * 1000;
    if (n >= limit) return std::nullopt;
    std::string out;
    appendScaleGroups(out, n);
    const auto r = static_cast<std::uint32_t>(n);
    if (r >= 100 && r % 100 == 0) {
        appendWord(out, std::string(ones[r / 100]) + " hundred");
    } else if (r >= 100) {
        appendWord(out, std::string(ones[r / 100]) + " hundred and " + chunk_to_words(r % 100));
    } else if (r > 0) {
        appendWord(out, chunk_to_words(r));
    }
    return out;
}

std::string spell_digits(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') appendWord(out, ones[c - '0']);
    }
    return out;
}

}  // namespace verbalith::tn::en
