#include "kestrune/tts/shared/english_format_specifiers.hpp"

#include <algorithm>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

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
    // A field taken by name, %(name)s, is said with its name between: percent name s. Its brackets
    // make it plain, so it may follow a word or another field (%(day)s%(month)s).
    static const platform::unicode::Regex named(
        R"((?<!%)%\(([A-Za-z_][A-Za-z0-9_]*)\)[-+ #0]*([0-9]+)?(?:\.([0-9]+))?(hh|h|ll|l|L)?([diouxXeEfFgGcrsa])(?![\p{L}\p{N}]))");
    const auto say = [](std::string said, const MatchGroups& g, std::size_t width) {
        if (!g[width].empty()) said += " " + std::string(g[width]);
        if (!g[width + 1].empty()) said += (g[width].empty() ? " ." : ".") + std::string(g[width + 1]);
        for (const char letter : std::string(g[width + 2]) + std::string(g[width + 3])) said += std::string(" ") + letter;
        return said + " ";
    };
    const std::string fields = rewritingMatches(named, spelled, [&](const MatchGroups& g) -> std::optional<std::string> {
        std::string name(g[1]);
        std::replace(name.begin(), name.end(), '_', ' ');
        return say(" percent " + name, g, 2);
    });
    return rewritingMatches(conversion, fields, [&](const MatchGroups& g) -> std::optional<std::string> {
        return say(" percent", g, 1);
    });
}

}  // namespace kestrune::tts
