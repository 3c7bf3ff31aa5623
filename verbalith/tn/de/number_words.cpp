#include "verbalith/tn/de/number_words.hpp"

#include <vector>

namespace verbalith::tn::de {

namespace {

constexpr const char* units[] = {"null", "eins", "zwei", "drei", "vier", "fuenf", "sechs",
                                 "sieben", "acht", "neun", "zehn", "elf", "zwoelf"};
// The forms before "und" and "hundert".
constexpr const char* prefixes[] = {"", "ein", "zwei", "drei", "vier", "fuenf", "sechs", "sieben", "acht", "neun"};
constexpr const char* teens[] = {"dreizehn", "vierzehn", "fuenfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
constexpr const char* tens[] = {"zwanzig", "dreissig", "vierzig", "fuenfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

struct Scale {
    std::uint64_t value;
    const char* one;
    const char* plural;
};
constexpr Scale scales[] = {{1'000'000'000'000ULL, "eine billion", "billionen"},
                            {1'000'000'000ULL, "eine milliarde", "milliarden"},
                            {1'000'000ULL, "eine million", "millionen"}};

std::string join(const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& piece : pieces) {
        if (!out.empty()) out.push_back(' ');
        out += piece;
    }
    return out;
}

}  // namespace

const DigitWords& digit_words() {
    static constexpr DigitWords words = {"null", "eins", "zwei", "drei", "vier", "fuenf", "sechs", "sieben", "acht", "neun"};
    return words;
}

std::string two_digit_to_words(std::uint32_t n) {
    if (n <= 12) return units[n];
    if (n < 20) return teens[n - 13];
    if (n % 10 == 0) return tens[n / 10 - 2];
    return std::string(prefixes[n % 10]) + "und" + tens[n / 10 - 2];
}

std::string chunk_to_words(std::uint32_t n) {
    std::string out;
    if (n >= 100) out = std::string(prefixes[n / 100 % 10]) + "hundert";
    if (n % 100 != 0) out += two_digit_to_words(n % 100);
    return out;
}

std::string unsigned_to_words(std::uint64_t n) {
    std::vector<std::string> pieces;
    for (const Scale& scale : scales) {
        if (n < scale.value) continue;
        const std::uint64_t q = n / scale.value;
        // Only billions can count past 999 (from 10^15 on): that count is spoken whole.
        const std::string count = q < 1000 ? chunk_to_words(static_cast<std::uint32_t>(q)) : unsigned_to_words(q);
        pieces.push_back(q == 1 ? scale.one : count + " " + scale.plural);
        n %= scale.value;
    }
    if (n >= 1000) {
        const auto q = static_cast<std::uint32_t>(n / 1000);
        const auto r = static_cast<std::uint32_t>(n % 1000);
        const std::string thousands = q == 1 ? "eintausend" : chunk_to_words(q) + "tausend";
        if (r >= 1 && r <= 99) {
            pieces.push_back(thousands + two_digit_to_words(r));
        } else {
            pieces.push_back(thousands);
            if (r != 0) pieces.push_back(chunk_to_words(r));
        }
    } else if (n != 0) {
        pieces.push_back(chunk_to_words(static_cast<std::uint32_t>(n)));
    }
    return join(pieces);
}

std::string number_to_words(std::int64_t n) {
    if (n == 0) return "null";
    if (n > 0) return unsigned_to_words(static_cast<std::uint64_t>(n));
    return "minus " + unsigned_to_words(std::uint64_t(0) - static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) {
    return spell_digits_with(text, digit_words());
}

}  // namespace verbalith::tn::de
