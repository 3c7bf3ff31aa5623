#include "verbalith/tn/zh/number_words.hpp"

#include <vector>

namespace verbalith::tn::zh {

namespace {

struct Scale {
    std::uint64_t value;
    std::string_view word;
};
// Largest first; the word of 10^8 is spelled like the digit one.
constexpr Scale scales[] = {{10'000'000'000'000'000ULL, "jing"},
                            {1'000'000'000'000ULL, "zhao"},
                            {100'000'000ULL, "yi"},
                            {10'000ULL, "wan"}};

std::string withPlace(std::uint64_t digit, std::string_view place) {
    return std::string(digit_words()[digit]) + " " + std::string(place);
}

}  // namespace

std::string join_spoken(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out.push_back(' ');
        out += item;
    }
    return out;
}

const DigitWords& digit_words() {
    static constexpr DigitWords words = {"ling", "yi", "er", "san", "si", "wu", "liu", "qi", "ba", "jiu"};
    return words;
}

std::string wan_group_to_words(std::uint64_t n) {
    const std::uint64_t q = n / 1000, h = n % 1000 / 100, t = n % 100 / 10, u = n % 10;
    const DigitWords& digits = digit_words();
    std::vector<std::string> items;
    const auto tens = [&] {
        items.push_back(withPlace(t, "shi"));
        if (u != 0) items.emplace_back(digits[u]);
    };
    const auto hundreds = [&] {
        items.push_back(withPlace(h, "bai"));
        if (n % 100 == 0) return;
        if (t == 0) {
            items.emplace_back("ling");
            items.emplace_back(digits[u]);
            return;
        }
        tens();
    };
    if (n >= 1000) {
        items.push_back(withPlace(q, "qian"));
        if (h != 0) {
            hundreds();
        } else if (n % 100 != 0) {
            items.emplace_back("ling");  // once, for the missing hundreds
            if (t == 0) {
                items.emplace_back(digits[u]);
            } else {
                tens();
            }
        }
    } else if (h != 0) {
        hundreds();
    } else if (n < 10) {
        if (u != 0) items.emplace_back(digits[u]);
    } else if (n < 20) {
        items.emplace_back("shi");
        if (u != 0) items.emplace_back(digits[u]);
    } else {
        tens();
    }
    return join_spoken(items);
}

std::string unsigned_to_words(std::uint64_t n) {
    std::vector<std::string> items;
    for (const Scale& scale : scales) {
        if (n < scale.value) continue;
        items.push_back(wan_group_to_words(n / scale.value) + " " + std::string(scale.word));
        n %= scale.value;
    }
    if (n != 0) {
        if (n <= 999 && !items.empty()) items.emplace_back("ling");
        items.push_back(wan_group_to_words(n));
    }
    return join_spoken(items);
}

std::string number_to_words(std::int64_t n) {
    if (n == 0) return "ling";
    if (n > 0) return unsigned_to_words(static_cast<std::uint64_t>(n));
    // The magnitude of the most negative value only fits the unsigned type.
    return "fu " + unsigned_to_words(std::uint64_t(0) - static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) {
    return spell_digits_with(text, digit_words());
}

}  // namespace verbalith::tn::zh
