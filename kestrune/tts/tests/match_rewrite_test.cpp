#include <gtest/gtest.h>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

// Digits with an optional sign: "-" for minus, a "+" group that may take no part.
std::optional<std::string> signedDigits(const MatchGroups& g) {
    if (g[2] == "0") return std::nullopt;  // kept as written
    return std::string(g[1].empty() ? "" : "minus ") + "<" + std::string(g[2]) + ">";
}

TEST(MatchRewrite, RewritesEachMatchFromItsGroups) {
    const Regex number(R"((-)?([0-9]+))");
    const struct {
        const char* text;
        const char* rewritten;
    } cases[] = {
        {"", ""},
        {"no digits", "no digits"},
        {"7", "<7>"},
        {"a -12 b 3c", "a minus <12> b <3>c"},
        {"0 and 0-0", "0 and 0-0"},  // a match given none stays; the next starts after it
        {"x 0 y 5", "x 0 y <5>"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritingMatches(number, c.text, signedDigits), c.rewritten) << c.text;
}

// Replacements longer than their matches, a million of them: the text is built once, where
// replacing each match in place moved the rest of the text every time and took minutes.
TEST(MatchRewrite, TakesTimeLinearInTheText) {
    const Regex letter("a");
    std::string text, expected;
    for (int k = 0; k < 1'000'000; ++k) {
        text += "a ";
        expected += "bb ";
    }
    EXPECT_EQ(rewritingMatches(letter, text, [](const MatchGroups&) { return std::optional<std::string>("bb"); }),
              expected);
}

// A stop asked for ends the rewriting of a text with the cancellation error; a stop never asked
// for changes nothing.
TEST(MatchRewrite, AStopEndsTheRewriting) {
    const Regex number(R"((-)?([0-9]+))");
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(rewritingMatches(number, "a -12 b 3c", signedDigits, stopped.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(rewritingMatches(number, "a -12 b 3c", signedDigits, std::stop_source().get_token()), "a minus <12> b <3>c");
}

}  // namespace
}  // namespace kestrune::tts
