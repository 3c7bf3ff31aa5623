#include "kestrune/tts/shared/ideographic_pieces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::tts {
namespace {

struct PiecesCase {
    const char* text;
    std::size_t limit;  // bytes; a kana or Han character is 3
    std::vector<std::string> pieces;
};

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
        // Never beside a numeral: a telephone number's separator and a number's counter stay.
        PiecesCase{"番号は〇三、一二三四、五六七八", 9, {"番号は〇三、一二三四、五六七八"}},
        PiecesCase{"十二本三百円二千人", 3, {"十二本三百円二千人"}},
        PiecesCase{"ああ百本ああ", 3, {"ああ百本", "ああ"}},
        // Latin text is not cut between its letters.
        PiecesCase{"abcdefghijklmnop", 3, {"abcdefghijklmnop"}}));

}  // namespace
}  // namespace kestrune::tts
