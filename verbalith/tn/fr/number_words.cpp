#include "verbalith/tn/fr/number_words.hpp"

namespace verbalith::tn::fr {

namespace {

constexpr const char* units[] = {"zero",   "un",      "deux",   "trois",  "quatre", "cinq",     "six",
                                 "sept",   "huit",    "neuf",   "dix",    "onze",   "douze",    "treize",
                                 "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
constexpr const char* tens[] = {"vingt", "trente", "quarante", "cinquante", "soixante"};

struct Scale {
    std::uint64_t value;
    const char* word;
};
constexpr Scale scales[] = {{1'000'000'000'000'000'000ULL, "trillion"}, {1'000'000'000'000'000ULL, "billiard"},
                            {1'000'000'000'000ULL, "billion"},          {1'000'000'000ULL, "milliard"},
                            {1'000'000ULL, "million"},                  {1'000ULL, "mille"}};

std::string belowHundred(std::uint32_t r) {
    if (r < 20) return units[r];
    if (r < 70) {
        const std::string t = tens[r / 10 - 2];
        if (r % 10 == 0) return t;
        if (r % 10 == 1) return t + " et un";
        return t + "-" + units[r % 10];
    }
    if (r == 71) return "soixante et onze";
    if (r < 80) return std::string("soixante-") + units[r - 60];
    if (r == 80) return "quatre-vingts";
    return std::string("quatre-vingt-") + units[r - 80];
}

}  // namespace

const DigitWords& digit_words() {
    static constexpr DigitWords words = {"zero", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
    return words;
}

std::string chunk_to_words(std::uint32_t n, bool pluralHundreds) {
    const std::uint32_t h = n / 100 % 10;
    const std::uint32_t r = n % 100;
    std::string out;
    if (h == 1) out = "cent";
    if (h >= 2) out = std::string(units[h]) + (pluralHundreds && r == 0 ? " cents" : " cent");
    if (r == 0) return out;
    if (!out.empty()) out.push_back(' ');
    return out + belowHundred(r);
}

std::string unsigned_to_words(std::uint64_t n) {
    std::string out;
    const auto add = [&out](const std::string& piece) {
        if (!out.empty()) out.push_back(' ');
        out += piece;
    };
    for (const Scale& scale : scales) {
        if (n < scale.value) continue;
        const auto c = static_cast<std::uint32_t>(n / scale.value);
        n %= scale.value;
        const std::string word = scale.word;
        if (word == "mille") {
            add(c == 1 ? word : chunk_to_words(c, false) + " mille");
        } else {
            add(c == 1 ? "un " + word : chunk_to_words(c, false) + " " + word + "s");
        }
    }
    if (n != 0) add(chunk_to_words(static_cast<std::uint32_t>(n), out.empty()));
    return out;
}

std::string number_to_words(std::int64_t n) {
    if (n == 0) return "zero";
    if (n > 0) return unsigned_to_words(static_cast<std::uint64_t>(n));
    return "moins " + unsigned_to_words(std::uint64_t(0) - static_cast<std::uint64_t>(n));
}

std::string feminine_number(std::string words) {
    const bool lastUn = words.ends_with("un") &&
                        (words.size() == 2 || words[words.size() - 3] == ' ' || words[words.size() - 3] == '-');
    if (lastUn) words.push_back('e');
    return words;
}

std::string spell_digits(std::string_view text) {
    return spell_digits_with(text, digit_words());
}

}  // namespace verbalith::tn::fr
