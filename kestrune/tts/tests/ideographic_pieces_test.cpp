#include "kestrune/tts/shared/ideographic_pieces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {
namespace {

struct PiecesCase {
    std::string text;
    std::size_t limit;  // bytes; a kana or Han character is 3
    std::vector<std::string> pieces;
};

std::string times(std::string_view unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += unit;
    return text;
}

class IdeographicPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(IdeographicPieces, Cuts) {
    const auto& c = GetParam();
    std::vector<std::string> pieces;
    for (const auto piece : ideographicPieces(c.text, c.limit)) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.pieces) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdeographicPieces,
    ::testing::Values(
        PiecesCase{"", 6, {""}},
        PiecesCase{"今日は晴れ、明日は雨", 60, {"今日は晴れ、明日は雨"}},
        // After the first mark once the piece has reached the limit, with any marks that follow.
        PiecesCase{"今日は晴れ、明日は雨、明後日は雪", 9, {"今日は晴れ、", "明日は雨、", "明後日は雪"}},
        PiecesCase{"今日は晴れ！？明日は雨", 9, {"今日は晴れ！？", "明日は雨"}},
        PiecesCase{"我们走吧，好的；马上来", 6, {"我们走吧，", "好的；", "马上来"}},
        PiecesCase{"今日は晴れ\n明日は雨", 9, {"今日は晴れ\n", "明日は雨"}},
        // Without a mark, between two kana or Han characters once the piece has reached twice the limit.
        PiecesCase{"あいうえおかきくけこ", 6, {"あいうえ", "おかきく", "けこ"}},
        // Without a mark, where a word ends once the piece has reached one and a half times the
        // limit: after a blank, where kana gives way to kanji or katakana (not inside 東京).
        PiecesCase{"あああ東京都庁", 6, {"あああ", "東京都庁"}},
        PiecesCase{"あいう えおか", 6, {"あいう ", "えおか"}},
        PiecesCase{"我们走吧\u3000好的马", 6, {"我们走吧\u3000", "好的马"}},
        PiecesCase{"あいうカタカナ", 6, {"あいう", "カタカナ"}},
        // Never inside a syllable: not before a small kana or an iteration mark, nor after a small tsu.
        PiecesCase{"あきゃきゃきゃ", 6, {"あきゃきゃ", "きゃ"}},
        PiecesCase{"あいうっかり", 6, {"あいうっか", "り"}},
        PiecesCase{"あいうえゝかり", 6, {"あいうえゝ", "かり"}},
        PiecesCase{"アイウォッチ", 6, {"アイウォッチ"}},
        // Never beside a numeral: a telephone number's separator and a number's counter stay.
        PiecesCase{"番号は〇三、一二三四、五六七八", 9, {"番号は〇三、一二三四、五六七八"}},
        PiecesCase{"十二本三百円二千人", 3, {"十二本三百円二千人"}},
        PiecesCase{"ああ百本ああ", 3, {"ああ百本", "ああ"}},
        // Latin text is not cut between its letters.
        PiecesCase{"abcdefghijklmnop", 3, {"abcdefghijklmnop"}},
        // A run of 1 kB and twice the limit without any of those places is no word: it ends at
        // any character outside a numeral, and past twice that anywhere, even inside a syllable
        // or a number.
        PiecesCase{times("a", 2500), 6, {times("a", 1024), times("a", 1024), times("a", 452)}},
        PiecesCase{times("a", 1400), 600, {times("a", 1200), times("a", 200)}},
        PiecesCase{"a" + times("\u0301", 1000), 6, {"a" + times("\u0301", 512), times("\u0301", 488)}},
        PiecesCase{times("a", 1020) + "12345678bb", 6, {times("a", 1020) + "12345678b", "b"}},
        PiecesCase{times("\u30C3", 1000), 6, {times("\u30C3", 683), times("\u30C3", 317)}},
        PiecesCase{times("\u4E00", 1000), 6, {times("\u4E00", 683), times("\u4E00", 317)}}));

}  // namespace
}  // namespace kestrune::tts
