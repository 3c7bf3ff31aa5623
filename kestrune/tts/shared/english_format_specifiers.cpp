#include "kestrune/tts/shared/english_format_specifiers.hpp"

#include <algorithm>

#include "kestrune/tts/shared/english_number_words.hpp"
#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {
namespace {

// A conversion's width, precision and letters after what opens it, from the groups from `width` on.
// With `inWords`, the width and precision are number words (five point two), for a text the
// grammar has read already.
std::string said(std::string opening, const MatchGroups& g, std::size_t width, bool inWords = false) {
    const auto number = [&](std::string_view digits) {
        return inWords ? englishCardinalWords(std::stoll(std::string(digits))) : std::string(digits);
    };
    if (!g[width].empty()) opening += " " + number(g[width]);
    if (!g[width + 1].empty())
        opening += inWords ? " point " + number(g[width + 1])
                           : (g[width].empty() ? " ." : ".") + std::string(g[width + 1]);
    for (const char letter : std::string(g[width + 2]) + std::string(g[width + 3])) opening += std::string(" ") + letter;
    return opening + " ";
}

}  // namespace

std::string EnglishFormatSpecifiers::spell(std::string_view text) {
    if (text.find('%') == std::string_view::npos) return std::string(text);
    // A conversion stands apart from words and numbers (50%d is no format); %a is left out, whose
    // letter would be read as the article.
    static const platform::unicode::Regex conversion(
        R"((?<![\p{L}\p{N}%])%[-+ #0']*([0-9]+)?(?:\.([0-9]+))?(hh|h|ll|l|L|z|j|t)?([diouxXeEfFgGcsp])(?![\p{L}\p{N}]))");
    // A doubled sign prints one: said as written, as the conversions beside it are.
    static const platform::unicode::Regex doubled(R"((?<![\p{N}%])%%(?!%))");
    const std::string spelled = rewritingMatches(doubled, text, [](const MatchGroups&) -> std::optional<std::string> {
        return " percent percent ";
    });
    return rewritingMatches(conversion, spelled, [](const MatchGroups& g) -> std::optional<std::string> {
        return said(" percent", g, 1);
    });
}

std::string EnglishFormatSpecifiers::spellNamedFields(std::string_view text) {
    if (text.find("%(") == std::string_view::npos) return std::string(text);
    // Its brackets make a field plain, so it may follow a word or another field (%(day)s%(month)s).
    static const platform::unicode::Regex named(
        R"((?<!%)%\(([A-Za-z_][A-Za-z0-9_]*)\)[-+ #0]*([0-9]{1,4})?(?:\.([0-9]{1,4}))?(hh|h|ll|l|L)?([diouxXeEfFgGcrsa])(?![\p{L}\p{N}]))");
    return rewritingMatches(named, text, [](const MatchGroups& g) -> std::optional<std::string> {
        std::string name(g[1]);
        std::replace(name.begin(), name.end(), '_', ' ');
        return said(" percent " + name, g, 2, true);
    });
}

std::string EnglishFormatSpecifiers::spellPlaceholders(std::string_view text) {
    if (text.find('#') == std::string_view::npos) return std::string(text);
    static const platform::unicode::Regex placeholder(R"((?<![\p{L}\p{N}])#([A-Z][A-Za-z0-9]{0,11})#)");
    return rewritingMatches(placeholder, text, [](const MatchGroups& g) -> std::optional<std::string> {
        const std::string_view name = g[1];
        std::string out = " hash";
        for (std::size_t i = 0; i < name.size();) {
            const bool digits = name[i] >= '0' && name[i] <= '9';
            std::size_t end = i;
            while (end < name.size() && (name[end] >= '0' && name[end] <= '9') == digits) ++end;
            const std::string piece(name.substr(i, end - i));
            out += " " + (digits ? englishCardinalWords(std::stoll(piece)) : piece);
            i = end;
        }
        return out + " hash ";
    });
}

}  // namespace kestrune::tts
