#include "kestrune/tts/shared/english_format_specifiers.hpp"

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
    return rewritingMatches(conversion, spelled, [](const MatchGroups& g) -> std::optional<std::string> {
        std::string said = " percent";
        if (!g[1].empty()) said += " " + std::string(g[1]);
        if (!g[2].empty()) said += (g[1].empty() ? " ." : ".") + std::string(g[2]);
        for (const char letter : std::string(g[3]) + std::string(g[4])) said += std::string(" ") + letter;
        return said + " ";
    });
}

}  // namespace kestrune::tts
