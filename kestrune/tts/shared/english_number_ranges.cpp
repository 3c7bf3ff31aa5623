#include "kestrune/tts/shared/english_number_ranges.hpp"

#include <algorithm>
#include <optional>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace kestrune::tts {
namespace {

// A version's parts in words: a number as a number, but by its digits when led by zero or longer
// than a year (20230311, a date written as a version) and after the only point of its part, as a
// decimal is read (2.34 is two point three four, 1.15-3 one point one five dash three); letters
// as written, signs by their names.
std::string versionPartWords(std::string_view part) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const bool onePoint = std::count(part.begin(), part.end(), '.') == 1;
    std::string words;
    const auto add = [&](std::string_view piece) { words += (words.empty() ? "" : " ") + std::string(piece); };
    for (std::size_t k = 0; k < part.size();) {
        std::size_t end = k + 1;
        if (digit(part[k])) {
            while (end < part.size() && digit(part[end])) ++end;
            const std::string_view digits = part.substr(k, end - k);
            const bool decimals = onePoint && k > 0 && part[k - 1] == '.';
            if (decimals || (digits.size() > 1 && digits.starts_with('0')) || digits.size() > 4)
                add(verbalith::tn::en::spell_digits(digits));
            else
                add(verbalith::tn::en::number_to_words(std::stoll(std::string(digits))));
        } else if (letter(part[k])) {
            while (end < part.size() && letter(part[end])) ++end;
            add(part.substr(k, end - k));
        } else {
            add(part[k] == '.' ? "point" : part[k] == '+' ? "plus" : part[k] == '-' ? "dash" : "tilde");
        }
        k = end;
    }
    return words;
}

}  // namespace

std::string EnglishNumberRanges::spellVersionRelations(std::string_view text) {
    if (text.find("(<") == std::string_view::npos && text.find("(>") == std::string_view::npos &&
        text.find("(=") == std::string_view::npos)
        return std::string(text);
    // The revision follows the last hyphen; the upstream version may hold others (13-2.1.2-2).
    static const platform::unicode::Regex relation(
        R"(\((<<|<=|>=|>>|=)[ ]*(?:([0-9]+):)?([0-9][0-9A-Za-z.+~-]*?)(?:-([0-9A-Za-z.+~]+))?\))");
    return rewritingMatches(relation, text, [](const MatchGroups& g) -> std::optional<std::string> {
        const std::string_view sign = g[1];
        const char* words = sign == ">=" ? "at least" : sign == "<=" ? "at most" : sign == "<<" ? "earlier than"
                            : sign == ">>" ? "later than" : "exactly";
        std::string spoken = "(" + std::string(words) + " ";
        if (!g[2].empty()) spoken += versionPartWords(g[2]) + " colon ";
        spoken += versionPartWords(g[3]);
        if (!g[4].empty()) spoken += " dash " + versionPartWords(g[4]);
        return spoken + ")";
    });
}

std::string EnglishNumberRanges::spell(std::string_view text, bool spaced) {
    // Each expression below reads digits; most lines hold none.
    if (text.find_first_of("0123456789") == std::string_view::npos) return std::string(text);
    // A package's version in the brackets of a change log's heading, between the package's name
    // opening the line and its distributions and urgency (nettle (1.15-3) unstable; urgency=low):
    // the hyphen before the revision is its dash, an epoch's colon a colon, where the version
    // would read as a range or a time.
    static const platform::unicode::Regex heading(
        R"((?m)^([a-z0-9][a-z0-9+.-]* \()(?:([0-9]+):)?([0-9][0-9A-Za-z.+~]*)-([0-9A-Za-z.+~]+)(?=\) [a-z][a-z-]*(?: [a-z][a-z-]*)*; urgency=))");
    std::string headed;
    if (text.find("; urgency=") != std::string_view::npos) {
        headed = rewritingMatches(heading, text, [](const MatchGroups& g) -> std::optional<std::string> {
            return std::string(g[1]) + (g[2].empty() ? std::string() : std::string(g[2]) + " colon ") + std::string(g[3]) +
                   " dash " + std::string(g[4]);
        });
        text = headed;
    }
    // A spreadsheet's range of cells (A1:B5, $A$1:$A$10): its corners joined by "to", without the
    // signs that fix them.
    std::string cells;
    if (text.find(':') != std::string_view::npos) {
        static const platform::unicode::Regex cellRange(
            R"((?<![\p{L}\p{N}$.])\$?([A-Z]{1,3})\$?([0-9]{1,7}):\$?([A-Z]{1,3})\$?([0-9]{1,7})(?![\p{L}\p{N}]))");
        cells = rewritingMatches(cellRange, text, [](const MatchGroups& g) -> std::optional<std::string> {
            return std::string(g[1]) + std::string(g[2]) + " to " + std::string(g[3]) + std::string(g[4]);
        });
        text = cells;
    }
    static const platform::unicode::Regex range(
        R"((?<![0-9.,:/-])([0-9](?:[0-9,.]*[0-9])?(?::[0-5][0-9])?)(?:([ ]?[–—][ ]?)|-(?![0-9]+-))([0-9](?:[0-9,.]*[0-9])?(?::[0-5][0-9])?)(?![0-9]|[-–/:][0-9]|[ ]*[=+×÷*/^]))");
    return rewritingMatches(range, text, [spaced](const MatchGroups& groups) -> std::optional<std::string> {
        const bool hyphen = groups[2].empty();
        if (hyphen && groups[1].size() == 3 && groups[3].size() == 4) return std::nullopt;
        // A hyphen after a version of two points or more is no range but the written dash
        // before its revision (1.2.5-1, 2.4.19-1, 1.0.0-0.1); the readers after would take it
        // for a minus or a date's.
        const auto points = [](std::string_view side) { return std::count(side.begin(), side.end(), '.'); };
        const bool revision = hyphen && (points(groups[1]) > 1 || points(groups[3]) > 1);
        const std::string range = std::string(groups[1]) + (revision ? " dash " : " to ") + std::string(groups[3]);
        return spaced ? " " + range + " " : range;
    });
}

}  // namespace kestrune::tts
