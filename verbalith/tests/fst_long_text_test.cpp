// The grammar route reads a long text piece by piece: each piece is bounded, so the work
// held at once does not grow with the text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "verbalith/capi/roro.h"
#include "verbalith/fst/languages.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::fst {
namespace {

using verbalith::tests::take;

std::string joined(const std::vector<std::string_view>& pieces) {
    std::string out;
    for (const std::string_view piece : pieces) out += piece;
    return out;
}

TEST(GrammarPieces, AreBoundedAndHoldTheWholeText) {
    const std::string digits(100000, '7');
    const std::string accents = [] {
        std::string out;
        while (out.size() < 3000) out += "\xC3\xA9";  // one word of two-byte letters
        return out;
    }();
    std::string sentences;
    while (sentences.size() < 5000) sentences += "We met at 10:30 on the 3rd floor. ";
    sentences.pop_back();
    for (const std::string* text : {&digits, &accents}) {
        const std::vector<std::string_view> pieces = grammar_pieces(*text);
        ASSERT_GT(pieces.size(), 1u);
        for (const std::string_view piece : pieces) {
            EXPECT_LE(piece.size(), longestGrammarPiece);
            EXPECT_FALSE(piece.empty());
            // Cut before a character, never inside one.
            EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80);
        }
        EXPECT_EQ(joined(pieces), *text);
    }
    const std::vector<std::string_view> pieces = grammar_pieces(sentences);
    ASSERT_GT(pieces.size(), 1u);
    for (const std::string_view piece : pieces) {
        EXPECT_LE(piece.size(), longestGrammarPiece);
        // A sentence is never cut: each piece ends with its full stop.
        EXPECT_TRUE(piece.ends_with("floor.")) << piece;
    }
    const std::string shortText = "Just 5 words here, really.";
    EXPECT_EQ(grammar_pieces(shortText), std::vector<std::string_view>{shortText});
}

TEST(GrammarRoute, ReadsALongTextAsItsPieces) {
    // A digit run longer than any number is said digit by digit, across the cuts too.
    for (const std::size_t length : {std::size_t{19}, std::size_t{1500}, std::size_t{100000}}) {
        const std::string digits(length, '4');
        for (const auto& [code, word] : {std::pair{"en", "four"}, std::pair{"de", "vier"}, std::pair{"fr", "quatre"}}) {
            std::string spoken;
            for (std::size_t i = 0; i < digits.size(); ++i) (spoken += i == 0 ? "" : " ") += word;
            EXPECT_EQ(take(roro_tn_fst(digits.c_str(), code)), spoken) << code << " " << length;
        }
    }

    std::string text, expected;
    for (int i = 0; i < 40; ++i) {
        text += "I saw 2 men at the station. ";
        expected += i == 0 ? "I saw two men at the station." : " I saw two men at the station.";
    }
    text.pop_back();
    EXPECT_EQ(take(roro_tn_fst(text.c_str(), "en")), expected);

    // Japanese and Chinese join their pieces without a blank, but not two Latin words at a cut.
    std::string latin;
    while (latin.size() < 3000) latin += "the quick brown fox jumps over the lazy dog ";
    latin.pop_back();
    for (const char* code : {"zh", "ja"}) EXPECT_EQ(take(roro_tn_fst(latin.c_str(), code)), latin) << code;
}

}  // namespace
}  // namespace verbalith::fst
