#include "verbalith/tn/en/whitelist.hpp"

#include <unordered_map>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn::en::whitelist {

namespace {

// Built on first use; the static's guard makes concurrent first lookups wait for it.
const std::unordered_map<std::string_view, std::string_view>& table() {
    static const std::unordered_map<std::string_view, std::string_view> entries = {
        {"Dr.", "doctor"},        {"Dr", "doctor"},        {"Mrs.", "misses"},
        {"Mrs", "misses"},        {"Mr.", "mister"},       {"Mr", "mister"},
        {"Ms.", "miss"},          {"Ms", "miss"},          {"St.", "saint"},
        {"St", "saint"},          {"Prof.", "professor"},  {"Jr.", "junior"},
        {"Sr.", "senior"},        {"Gen.", "general"},     {"Gov.", "governor"},
        {"Sgt.", "sergeant"},     {"Capt.", "captain"},    {"Lt.", "lieutenant"},
        {"Rev.", "reverend"},     {"e.g.", "for example"}, {"i.e.", "that is"},
        {"etc.", "et cetera"},    {"vs.", "versus"},       {"vs", "versus"},
        {"ft.", "feet"},          {"oz.", "ounces"},       {"Sen.", "senator"},
        {"Col.", "colonel"},      {"Apt.", "apartment"},
        {"lb.", "pounds"},        {"lbs.", "pounds"},      {"Ave.", "avenue"},
        {"Blvd.", "boulevard"},   {"Dept.", "department"}, {"Inc.", "incorporated"},
        {"Corp.", "corporation"}, {"Ltd.", "limited"},     {"Co.", "company"},
        {"approx.", "approximately"}, {"tv", "TV"},
        {"ssn", "SSN"},           {"401(k)", "four oh one k"},
    };
    return entries;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> entries() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [written, spoken] : table()) out.emplace_back(written, spoken);
    return out;
}

std::optional<std::string> lookup(std::string_view written) {
    const auto& entries = table();
    const auto found = entries.find(written);
    if (found == entries.end()) return std::nullopt;
    return std::string(found->second);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (std::optional<std::string> spoken = lookup(trimmed)) return spoken;
    return merge_initials(trimmed);
}

std::optional<std::string> merge_initials(std::string_view span) {
    if (span.find('.') == std::string_view::npos) return std::nullopt;
    std::string letters;
    std::size_t pieceBegin = 0;
    for (std::size_t i = 0; i <= span.size(); ++i) {
        if (i < span.size() && span[i] != '.' && span[i] != ' ') continue;
        const std::string_view piece = span.substr(pieceBegin, i - pieceBegin);
        pieceBegin = i + 1;
        if (piece.empty()) continue;
        if (piece.size() != 1 || piece[0] < 'A' || piece[0] > 'Z') return std::nullopt;
        letters.push_back(piece[0]);
    }
    if (letters.size() < 2) return std::nullopt;
    return letters;
}

}  // namespace verbalith::tn::en::whitelist

namespace verbalith::tn::en {

std::string remove_commas(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ',') out.push_back(c);
    }
    return out;
}

bool is_digits_only(std::string_view text) {
    return isAsciiDigits(text);
}

}  // namespace verbalith::tn::en
