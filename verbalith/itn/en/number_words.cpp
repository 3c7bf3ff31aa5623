#include "verbalith/itn/en/number_words.hpp"

#include <unordered_map>

namespace verbalith::itn::en {

namespace {

constexpr Int128 thousand = 1000;

// Below twenty the index is the value; the tens follow in order.
constexpr NumberWord numberWords[] = {
    {"zero", NumberWordKind::zero, 0},
    {"one", NumberWordKind::unit, 1},
    {"two", NumberWordKind::unit, 2},
    {"three", NumberWordKind::unit, 3},
    {"four", NumberWordKind::unit, 4},
    {"five", NumberWordKind::unit, 5},
    {"six", NumberWordKind::unit, 6},
    {"seven", NumberWordKind::unit, 7},
    {"eight", NumberWordKind::unit, 8},
    {"nine", NumberWordKind::unit, 9},
    {"ten", NumberWordKind::teen, 10},
    {"eleven", NumberWordKind::teen, 11},
    {"twelve", NumberWordKind::teen, 12},
    {"thirteen", NumberWordKind::teen, 13},
    {"fourteen", NumberWordKind::teen, 14},
    {"fifteen", NumberWordKind::teen, 15},
    {"sixteen", NumberWordKind::teen, 16},
    {"seventeen", NumberWordKind::teen, 17},
    {"eighteen", NumberWordKind::teen, 18},
    {"nineteen", NumberWordKind::teen, 19},
    {"twenty", NumberWordKind::tens, 20},
    {"thirty", NumberWordKind::tens, 30},
    {"forty", NumberWordKind::tens, 40},
    {"fifty", NumberWordKind::tens, 50},
    {"sixty", NumberWordKind::tens, 60},
    {"seventy", NumberWordKind::tens, 70},
    {"eighty", NumberWordKind::tens, 80},
    {"ninety", NumberWordKind::tens, 90},
    {"hundred", NumberWordKind::hundred, 100},
    {"thousand", NumberWordKind::scale, thousand},
    {"million", NumberWordKind::scale, thousand * thousand},
    {"billion", NumberWordKind::scale, thousand * thousand * thousand},
    {"trillion", NumberWordKind::scale, thousand * thousand * thousand * thousand},
    {"quadrillion", NumberWordKind::scale, thousand * thousand * thousand * thousand * thousand},
    {"quintillion", NumberWordKind::scale, thousand * thousand * thousand * thousand * thousand * thousand},
    {"sextillion", NumberWordKind::scale, thousand * thousand * thousand * thousand * thousand * thousand * thousand},
    {"lakh", NumberWordKind::scale, 100'000},
    {"crore", NumberWordKind::scale, 10'000'000},
};

constexpr std::size_t firstTens = 20;
constexpr std::size_t firstShortScale = 29;  // "thousand"
constexpr std::size_t lastShortScale = 35;   // "sextillion"

}  // namespace

const NumberWord* find_number_word(std::string_view word) {
    static const std::unordered_map<std::string_view, const NumberWord*> index = [] {
        std::unordered_map<std::string_view, const NumberWord*> built;
        for (const NumberWord& entry : numberWords) built.emplace(entry.text, &entry);
        return built;
    }();
    const auto found = index.find(word);
    return found == index.end() ? nullptr : found->second;
}

std::optional<Int128> number_value(std::string_view word, std::initializer_list<NumberWordKind> kinds) {
    const NumberWord* entry = find_number_word(word);
    if (!entry) return std::nullopt;
    for (const NumberWordKind kind : kinds) {
        if (entry->kind == kind) return entry->value;
    }
    return std::nullopt;
}

std::string_view number_word_for(int value) {
    if (value >= 0 && value < 20) return numberWords[value].text;
    if (value >= 20 && value < 100 && value % 10 == 0) return numberWords[firstTens + value / 10 - 2].text;
    return {};
}

int thousands_power(std::string_view word) {
    const NumberWord* entry = find_number_word(word);
    if (!entry) return 0;
    const std::size_t index = static_cast<std::size_t>(entry - numberWords);
    return index >= firstShortScale && index <= lastShortScale ? static_cast<int>(index - firstShortScale) + 1 : 0;
}

std::string_view short_scale_word(int power) {
    if (power < 1 || power > static_cast<int>(lastShortScale - firstShortScale) + 1) return {};
    return numberWords[firstShortScale + static_cast<std::size_t>(power) - 1].text;
}

}  // namespace verbalith::itn::en
