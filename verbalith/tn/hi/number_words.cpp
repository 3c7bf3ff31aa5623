#include "verbalith/tn/hi/number_words.hpp"

namespace verbalith::tn::hi {

namespace {

struct Scale {
    std::uint64_t value;
    std::string_view word;
};
// Largest first; below kharab every count is 1 to 99.
constexpr Scale scales[] = {{100'000'000'000ULL, "kharab"},
                            {1'000'000'000ULL, "arab"},
                            {10'000'000ULL, "crore"},
                            {100'000ULL, "lakh"},
                            {1'000ULL, "hazaar"}};

}  // namespace

const std::array<std::string_view, 100>& WORDS_0_TO_99() {
    static constexpr std::array<std::string_view, 100> words = {
        "shunya",  "ek",        "do",        "teen",        "chaar",      "paanch",      "chhah",       "saat",       "aath",       "nau",
        "das",     "gyaarah",   "baarah",    "terah",       "chaudah",    "pandrah",     "solah",       "satrah",     "atthaarah",  "unees",
        "bees",    "ikkees",    "baees",     "teis",        "chaubees",   "pachchees",   "chhabees",    "sattaees",   "atthaees",   "untees",
        "tees",    "ikattees",  "battees",   "taintees",    "chautees",   "paintees",    "chhattees",   "saintees",   "adtees",     "untaalees",
        "chaalis", "iktaalees", "bayaalees", "taintaalees", "chauvaalees", "paintaalees", "chhiyaalees", "saintaalees", "adtaalees",  "unchaas",
        "pachaas", "ikyaavan",  "baavan",    "tirpan",      "chauvan",    "pachpan",     "chhappan",    "sattaavan",  "atthaavan",  "unsath",
        "saath",   "iksath",    "baasath",   "tirsath",     "chausath",   "painsath",    "chhiyaasath", "sarsath",    "adsath",     "unhattar",
        "sattar",  "ikhattar",  "bahattar",  "tihattar",    "chauhattar", "pachahattar", "chhihattar",  "satahattar", "athahattar", "unyaasi",
        "assi",    "ikyaasi",   "bayaasi",   "tiraasi",     "chauraasi",  "pachaasi",    "chhiyaasi",   "sataasi",    "athaasi",    "navaasi",
        "nabbe",   "ikyaanbe",  "baanbe",    "tiraanbe",    "chauraanbe", "pachaanbe",   "chhiyaanbe",  "sataanbe",   "athaanbe",   "ninyaanbe",
    };
    return words;
}

const DigitWords& digit_words() {
    static constexpr DigitWords words = {"shunya", "ek", "do", "teen", "chaar", "paanch", "chhah", "saat", "aath", "nau"};
    return words;
}

std::string small_number_to_words(std::uint64_t n) {
    const auto& words = WORDS_0_TO_99();
    if (n < 100) return std::string(words[n]);
    const std::uint64_t hundreds = n / 100;
    std::string out = n < 10'000 ? std::string(words[hundreds]) : small_number_to_words(hundreds);
    out += " sau";
    if (n % 100 != 0) {
        out.push_back(' ');
        out += words[n % 100];
    }
    return out;
}

std::string unsigned_to_words(std::uint64_t n) {
    const auto& words = WORDS_0_TO_99();
    std::string out;
    const auto add = [&out](std::string_view part) {
        if (!out.empty()) out.push_back(' ');
        out += part;
    };
    for (const Scale& scale : scales) {
        if (n < scale.value) continue;
        add(small_number_to_words(n / scale.value));
        add(scale.word);
        n %= scale.value;
    }
    if (n >= 100) {
        add(words[n / 100]);
        add("sau");
    }
    if (n % 100 != 0) add(words[n % 100]);
    return out;
}

std::string number_to_words(std::int64_t n) {
    if (n == 0) return "shunya";
    if (n > 0) return unsigned_to_words(static_cast<std::uint64_t>(n));
    // The magnitude of the most negative value only fits the unsigned type.
    return "rhin " + unsigned_to_words(std::uint64_t(0) - static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) {
    return spell_digits_with(text, digit_words());
}

}  // namespace verbalith::tn::hi
