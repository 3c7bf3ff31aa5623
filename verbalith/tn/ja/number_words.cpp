#include "verbalith/tn/ja/number_words.hpp"

#include <vector>


namespace verbalith::tn::ja {

namespace {

// The cell of digit d (1 to 9) in one place: "sanbyaku", "ni hyaku", "juu".
std::string placeCell(std::uint64_t d, std::string_view place) {
    if (d == 1) return std::string(place);
    if (place == "hyaku") {
        if (d == 3) return "sanbyaku";
        if (d == 6) return "roppyaku";
        if (d == 8) return "happyaku";
    }
    if (place == "sen") {
        if (d == 3) return "sanzen";
        if (d == 8) return "hassen";
    }
    return std::string(digit_words()[d]) + " " + std::string(place);
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) {
        if (word.empty()) continue;
        if (!out.empty()) out.push_back(' ');
        out += word;
    }
    return out;
}

}  // namespace

const DigitWords& digit_words() {
    static constexpr DigitWords words = {"zero", "ichi", "ni", "san", "yon", "go", "roku", "nana", "hachi", "kyuu"};
    return words;
}

std::string chunk_to_words(std::uint64_t n) {
    std::vector<std::string> words;
    if (n / 1000 != 0) words.push_back(placeCell(n / 1000, "sen"));
    if (n % 1000 / 100 != 0) words.push_back(placeCell(n % 1000 / 100, "hyaku"));
    const std::uint64_t r = n % 100;
    if (r >= 10) words.push_back(placeCell(r / 10, "juu"));
    if (r % 10 != 0) words.emplace_back(digit_words()[r % 10]);
    return joined(words);
}

std::string unsigned_to_words(std::uint64_t n) {
    constexpr std::uint64_t man = 10'000, oku = 100'000'000, manOku = 1'000'000'000'000ULL;
    std::vector<std::string> groups;
    if (n >= oku) {
        std::vector<std::string> inner;
        if (n >= manOku) inner.push_back(chunk_to_words(n / manOku) + " man");
        if (n / oku % man != 0) inner.push_back(chunk_to_words(n / oku % man));
        groups.push_back(joined(inner) + " oku");
        n %= oku;
    }
    if (n >= man) {
        groups.push_back(chunk_to_words(n / man) + " man");
        n %= man;
    }
    if (n != 0) groups.push_back(chunk_to_words(n));
    return joined(groups);
}

std::string number_to_words(std::int64_t n) {
    if (n == 0) return "zero";
    if (n > 0) return unsigned_to_words(static_cast<std::uint64_t>(n));
    return "mainasu " + unsigned_to_words(std::uint64_t(0) - static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) {
    return spell_digits_with(text, digit_words());
}

std::optional<std::int64_t> readable_value(std::string_view digits) {
    const std::optional<std::int64_t> value = parse_int64_digits(digits);
    if (!value || static_cast<std::uint64_t>(*value) >= READABLE_LIMIT) return std::nullopt;
    return value;
}

}  // namespace verbalith::tn::ja
