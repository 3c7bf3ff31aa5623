#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/supertonic3_manager.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_text_chunker.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_unicode_processor.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

struct ChunkCase {
    const char* text;
    int64_t maxLen;
    std::vector<std::string> chunks;
};

class Supertonic3Chunking : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(Supertonic3Chunking, Chunks) {
    const auto& c = GetParam();
    EXPECT_EQ(Supertonic3TextChunker::chunk(c.text, c.maxLen), c.chunks) << c.text << " at " << c.maxLen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Supertonic3Chunking,
    ::testing::Values(
        ChunkCase{"", 70, {}}, ChunkCase{" \n \n", 70, {}}, ChunkCase{"Hello world.", 70, {"Hello world."}},
        ChunkCase{"Dr. Smith arrived. He sat.", 20, {"Dr. Smith arrived.", "He sat."}},
        ChunkCase{"Dr. Smith arrived. He sat.", 26, {"Dr. Smith arrived. He sat."}},
        ChunkCase{"Dr. Smith arrived. He sat.", 25, {"Dr. Smith arrived.", "He sat."}},
        ChunkCase{"one, two, three", 9, {"one, two,", "three"}},
        ChunkCase{"abcdefghijkl", 5, {"abcdefghijkl"}},
        ChunkCase{"Go now. Stop it.", 10, {"Go now.", "Stop it."}},
        ChunkCase{"Go now. Stop it.", 16, {"Go now. Stop it."}},
        ChunkCase{"I like Devs. They code.", 20, {"I like Devs. They", "code."}},
        ChunkCase{"Mr. and Mrs. Smith left. Then rain.", 26, {"Mr. and Mrs. Smith left.", "Then rain."}},
        ChunkCase{"He said \u201CHi.\u201D Then left.", 20, {"He said \u201CHi.\u201D Then", "left."}},
        ChunkCase{"a\n\nb", 70, {"a", "b"}}, ChunkCase{"a\nb", 70, {"a\nb"}},
        ChunkCase{"a\n \t\nb", 70, {"a", "b"}},
        // A sentence split at commas keeps the comma where a chunk ends and gets ", " inside.
        ChunkCase{"alpha,beta,gamma delta epsilon. Short.", 12, {"alpha, beta,", "gamma delta", "epsilon.", "Short."}},
        // A comma between digits separates thousands or decimals: the number stays whole.
        ChunkCase{"We paid $60,000 for it, sadly.", 20, {"We paid $60,000 for", "it,", "sadly."}},
        ChunkCase{"Il fait 21,4 degrés, un peu plus.", 20, {"Il fait 21,4 degrés,", "un peu plus."}},
        ChunkCase{"Borrow $103,000, which is a lot.", 16, {"Borrow $103,000,", "which is a lot."}},
        ChunkCase{"one,2, three", 9, {"one, 2,", "three"}},
        ChunkCase{",,one,,two", 9, {"one, two"}},
        // Japanese and Chinese marks end sentences and clauses without a space after them; the
        // mark and a closing bracket after it stay with their text.
        ChunkCase{"今日は晴れ。明日は雨。", 6, {"今日は晴れ。", "明日は雨。"}},
        ChunkCase{"東京、大阪、名古屋", 6, {"東京、大阪、", "名古屋"}},
        ChunkCase{"「はい。」と言った。", 5, {"「はい。」", "と言った。"}},
        ChunkCase{"我们走吧！好的，马上来。", 5, {"我们走吧！", "好的，", "马上来。"}},
        ChunkCase{"Go home. 今日は晴れ。", 8, {"Go home.", "今日は晴れ。"}}));

struct SentenceCase {
    const char* text;
    int64_t maxLen;
    std::vector<Supertonic3TextChunker::Chunk> chunks;
};

// A chunk cut inside a sentence says so, and the processor closes it with no full stop the text
// lacks; a chunk that ends a sentence or the paragraph still gets one.
TEST(Supertonic3Chunking, AChunkCutInsideASentenceIsNotClosedWithAFullStop) {
    const SentenceCase cases[] = {
        {"we will meet again next week to talk it over", 20,
         {{"we will meet again", false}, {"next week to talk it", false}, {"over", true}}},
        {"Call me later, when the meeting ends. Bye", 16,
         {{"Call me later,", false}, {"when the meeting", false}, {"ends.", true}, {"Bye", true}}},
        {"He asked \"why?\" and left the room", 14, {{"He asked", false}, {"\"why?\" and", false}, {"left the room", true}}},
        // After a connective ending the sentence goes on; after a final one it ends.
        {"회의가 끝나면 바로 정리해서 보내 주세요 내일 봐요", 14,
         {{"회의가 끝나면", false}, {"바로 정리해서 보내 주세요", true}, {"내일 봐요", true}}},
        {"今日は晴れ。明日は", 6, {{"今日は晴れ。", true}, {"明日は", true}}},
    };
    const auto fits = [](std::string_view chunk) { return platform::unicode::graphemeCount(chunk) <= 40; };
    for (const auto& c : cases) {
        const auto chunks = Supertonic3TextChunker::sentenceChunks(c.text, c.maxLen, fits);
        ASSERT_EQ(chunks.size(), c.chunks.size()) << c.text;
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            EXPECT_EQ(chunks[k].text, c.chunks[k].text) << c.text;
            EXPECT_EQ(chunks[k].endsSentence, c.chunks[k].endsSentence) << chunks[k].text;
        }
    }
    EXPECT_EQ(Supertonic3UnicodeProcessor::preprocess("next week to talk it", "en", {}, false), "<en>next week to talk it</en>");
    EXPECT_EQ(Supertonic3UnicodeProcessor::preprocess("next week to talk it", "en"), "<en>next week to talk it.</en>");
    EXPECT_EQ(Supertonic3UnicodeProcessor::preprocess("over", "en", {}, true), "<en>over.</en>");
}

// A run with no space or mark that the encoder cannot take whole is cut where one script gives way
// to another, not inside a word: not between kanji and the kana that end them (借りた, 読み).
TEST(Supertonic3Chunking, ARunWithoutMarksIsCutBetweenWords) {
    const std::pair<int, std::vector<std::string>> cases[] = {
        {12, {"図書館で借りた本を", "読みながら静かな午後を", "過ごしていると窓の外から", "子供たちの声が", "聞こえてきた"}},
        {16, {"会議のあとでメールとチャットで", "議事録を送ってください"}},
        // No script change in the second half of what fits: cut where it must.
        {6, {"東京特許許可", "局長"}},
    };
    const char* texts[] = {"図書館で借りた本を読みながら静かな午後を過ごしていると窓の外から子供たちの声が聞こえてきた",
                           "会議のあとでメールとチャットで議事録を送ってください", "東京特許許可局長"};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const int limit = cases[k].first;
        const auto fits = [&](std::string_view chunk) { return int(platform::unicode::graphemeCount(chunk)) <= limit; };
        EXPECT_EQ(Supertonic3TextChunker::chunk(texts[k], 200, fits), cases[k].second) << texts[k];
    }
}

// Nor inside a compound verb or noun whose first verb ends in one kana before the next kanji
// (聞き直す, 切り替える, 打ち合わせ): the cut falls before it, at the particle, wherever the
// limit lands in it.
TEST(Supertonic3Chunking, ARunIsNotCutInsideACompoundVerb) {
    const std::pair<const char*, const char*> cases[] = {
        {"先生の説明をもう一度聞き直す", "聞き直す"},   {"設定ファイルに新しい行を書き込む", "書き込む"},
        {"旅行の予約を急いで取り消す", "取り消す"},     {"子供が窓から外へ飛び出す", "飛び出す"},
        {"表示する画面を切り替える", "切り替える"},     {"外部の関数をここで呼び出す", "呼び出す"},
        {"子供の頃の夏を思い出す", "思い出す"},         {"会員登録に今日申し込む", "申し込む"},
        {"予算の問題について話し合う", "話し合う"},     {"届いた荷物を玄関で受け取る", "受け取る"},
        {"会議の前に少し落ち着く", "落ち着く"},         {"古い椅子から静かに立ち上がる", "立ち上がる"},
        {"来年の計画をもう一度考え直す", "考え直す"},   {"払った料金を全額払い戻す", "払い戻す"},
        {"遅れた走者が先頭に追い付く", "追い付く"},     {"銀行の口座からお金を引き出す", "引き出す"},
        {"明日の午後に打ち合わせ", "打ち合わせ"},       {"次の駅で地下鉄に乗り換える", "乗り換える"},
        {"前の説明に一言付け加える", "付け加える"},     {"壊れた部品を新品に取り替える", "取り替える"},
    };
    for (const auto& [text, compound] : cases) {
        const std::string_view whole(text);
        const std::size_t at = whole.find(compound);
        const std::vector<std::size_t> bounds = platform::unicode::graphemeBoundaries(whole);
        const std::size_t first = std::size_t(std::find(bounds.begin(), bounds.end(), at) - bounds.begin());
        const std::size_t inside = platform::unicode::graphemeCount(compound);
        // Every limit that ends the first chunk inside the compound, past its first kanji.
        for (std::size_t limit = first + 2; limit < first + inside; ++limit) {
            const auto fits = [&](std::string_view chunk) { return platform::unicode::graphemeCount(chunk) <= limit; };
            const auto chunks = Supertonic3TextChunker::chunk(text, 200, fits);
            std::string joined;
            for (const auto& chunk : chunks) joined += chunk;
            EXPECT_EQ(joined, text);
            bool whole = false;
            for (const auto& chunk : chunks) whole = whole || chunk.find(compound) != std::string::npos;
            EXPECT_TRUE(whole) << text << " at " << limit << ": " << ::testing::PrintToString(chunks);
        }
    }
}

TEST(Supertonic3Chunking, CountsCharactersNotBytes) {
    // Thumbs up with a skin-tone modifier is one character: 5 + 1 + 1 = 7 fits.
    EXPECT_EQ(Supertonic3TextChunker::chunk("Hello \U0001F44D\U0001F3FD", 7).size(), 1u);
    EXPECT_EQ(Supertonic3TextChunker::chunk("Hello \U0001F44D\U0001F3FD", 6).size(), 2u);
}

}  // namespace
}  // namespace kestrune::tts

namespace kestrune::tts {
namespace {

std::string withoutSpaces(std::string_view text) {
    std::string out;
    for (size_t position = 0; position < text.size();) {
        const size_t start = position;
        if (!platform::unicode::isWhiteSpace(platform::unicode::decodeNext(text, position)))
            out.append(text, start, position - start);
    }
    return out;
}

size_t symbolCount(std::string_view chunk, const std::string& language) {
    const std::string symbols = Supertonic3UnicodeProcessor::preprocess(chunk, language);
    size_t count = 0;
    for (size_t position = 0; position < symbols.size(); ++count) platform::unicode::decodeNext(symbols, position);
    return count;
}

struct WholeTextCase {
    const char* language;
    const char* text;
};

class Supertonic3WholeText : public ::testing::TestWithParam<WholeTextCase> {};

// Every chunk reaches the encoder whole, and the chunks together hold every character of the
// text in order.
TEST_P(Supertonic3WholeText, EveryChunkFitsTheEncoderAndNothingIsLost) {
    const auto& c = GetParam();
    const auto chunks = Supertonic3Manager::chunks(c.text, c.language);
    std::string joined;
    for (const auto& chunk : chunks) {
        EXPECT_LE(symbolCount(chunk, c.language), size_t(Supertonic3Constants::textTFixed)) << chunk;
        joined += chunk;
    }
    EXPECT_EQ(withoutSpaces(joined), withoutSpaces(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Supertonic3WholeText,
    ::testing::Values(
        // Hangul decomposes into two or three jamo: 57 syllables are far past the encoder's width.
        WholeTextCase{"ko", "오늘 아침에 우리는 도서관에 가서 새로운 과학 책을 빌리고 점심을 먹은 뒤 공원에서 산책을 하며 이야기를 나누었습니다."},
        WholeTextCase{"ko", "내일까지 제출해야 하는 보고서를 마무리하려고 밤늦게까지 연구실에서 자료를 정리했다"},
        WholeTextCase{"ko", "컴퓨터공학과 학생들은 졸업작품 발표회를 준비하면서 밤샘작업을 했고 결국 최우수상을 받았습니다."},
        WholeTextCase{"ko", "연구팀은 새로운 항암치료법의 임상실험 결과를 발표했는데 환자들의 생존율이 크게 향상되었다고 밝혔습니다."},
        WholeTextCase{"ko", "학생들은 선생님께서 내주신 어려운 수학 과제를 풀기 위해 도서관에 모였고 서로 도와 가며 끝까지 해냈다. 모두 기뻐했다."},
        // Japanese cut at 、 and 。, which have no space after them.
        WholeTextCase{"ja", "昨日は朝早く起きて、駅前のパン屋で朝ごはんを買い、電車に乗って海の近くの町まで出かけました。"
                            "砂浜を歩きながら、友達と将来の夢について長い時間話し合い、夕方になってから家に帰りました。"
                            "帰り道では、駅のホームで偶然むかしの同級生に会い、次の休みにはみんなで集まろうと約束しました。"},
        WholeTextCase{"ja", "図書館で借りた本を読みながら静かな午後を過ごしていると窓の外から子供たちの楽しそうな笑い声が聞こえてきて"
                            "思わず手を止めて外を眺めてしまったのですがその景色はとても穏やかで心が温かくなりました"
                            "しばらくしてからまた本に戻り最後の章まで一気に読み終えてしまいました"},
        // No boundary at all: cut between characters.
        WholeTextCase{"en", "Supercalifragilisticexpialidociouswordsthatneverendandkeepongoingwithoutanyspacesorpunctuation"
                            "toseewhatthechunkerdoeswithsomethingthislongandunbrokenuntiltheveryendofthetext"},
        WholeTextCase{"zh", "今天早上我们一起去公园散步，看到很多人在跑步和打太极拳。中午我们在附近的小饭馆吃了午饭，下午又去博物馆参观了一个关于古代文明的展览，大家都觉得很有意思。"}));

// Korean is cut where a speaker pauses: after a verb ending that ends a sentence written without
// a full stop, then after a connective ending, not between a word and the noun it qualifies.
TEST(Supertonic3WholeText, KoreanIsCutAtSentenceAndClauseEnds) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"오늘은 날씨가 정말 좋습니다 그래서 친구들과 함께 한강 공원에 가서 자전거를 타고 맛있는 치킨도 먹기로 했어요 "
         "내일은 비가 온다고 하니까 우산을 꼭 챙기세요",
         {"오늘은 날씨가 정말 좋습니다", "그래서 친구들과 함께 한강 공원에 가서 자전거를 타고 맛있는 치킨도 먹기로 했어요",
          "내일은 비가 온다고 하니까 우산을 꼭 챙기세요"}},
        {"우리 팀은 다음 달 전시회를 위해 새로운 제품의 시제품을 세 가지 준비하고 각각의 특징과 가격을 비교한 자료를 "
         "만들었어요.",
         {"우리 팀은 다음 달 전시회를 위해 새로운 제품의 시제품을 세 가지 준비하고",
          "각각의 특징과 가격을 비교한 자료를 만들었어요."}},
        {"저는 작년 봄부터 서울에 있는 작은 출판사에서 일하고 있는데 요즘은 새로 나올 소설책의 표지와 본문 디자인을 "
         "맡아서 매일 늦게까지 일하고 있습니다.",
         {"저는 작년 봄부터 서울에 있는 작은 출판사에서 일하고 있는데",
          "요즘은 새로 나올 소설책의 표지와 본문 디자인을 맡아서 매일 늦게까지 일하고 있습니다."}},
    };
    for (const auto& [text, chunks] : cases) EXPECT_EQ(Supertonic3Manager::chunks(text, "ko"), chunks) << text;
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += piece;
    return out;
}

struct LongTextCase {
    const char* language;
    std::string text;
};

class Supertonic3StopDuringChunking : public ::testing::TestWithParam<LongTextCase> {};

// A stop requested before a long text ends the cutting at once: no chunk comes back and no
// chunk is measured against the encoder.
TEST_P(Supertonic3StopDuringChunking, AStopRequestedBeforeTheTextEndsItUnread) {
    const auto& c = GetParam();
    std::stop_source stop;
    stop.request_stop();
    std::vector<std::string> measured;
    std::vector<std::string> chunks;
    const auto fits = [&](std::string_view chunk) {
        measured.emplace_back(chunk);
        return true;
    };
    EXPECT_THROW(chunks = Supertonic3TextChunker::chunk(c.text, 100, fits, stop.get_token()),
                 tarvenic::hub::CancellationError);
    EXPECT_TRUE(chunks.empty());
    EXPECT_TRUE(measured.empty()) << measured.front().substr(0, 60);
    EXPECT_THROW(chunks = Supertonic3Manager::chunks(c.text, c.language, stop.get_token()), tarvenic::hub::CancellationError);
    EXPECT_TRUE(chunks.empty());
}

// A stop requested while the text is cut ends the work at the next piece: nothing more is
// measured, and what was cut so far is not returned.
TEST_P(Supertonic3StopDuringChunking, AStopRequestedWhileCuttingEndsIt) {
    const auto& c = GetParam();
    std::stop_source stop;
    bool measuredAfterStop = false;
    std::vector<std::string> chunks;
    const auto fits = [&](std::string_view chunk) {
        if (stop.stop_requested()) measuredAfterStop = true;
        stop.request_stop();
        return platform::unicode::graphemeCount(chunk) <= 60;
    };
    EXPECT_THROW(chunks = Supertonic3TextChunker::chunk(c.text, 100, fits, stop.get_token()),
                 tarvenic::hub::CancellationError);
    EXPECT_TRUE(chunks.empty());
    EXPECT_FALSE(measuredAfterStop);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Supertonic3StopDuringChunking,
    ::testing::Values(
        // Japanese without 。 or 、: one run of characters cut between them.
        LongTextCase{"ja", repeated("図書館で借りた本を読みながら静かな午後を過ごしていると", 400)},
        // English words with no sentence end, and one long word with no boundary at all.
        LongTextCase{"en", repeated("the meeting ran on and on without a pause ", 600)},
        LongTextCase{"en", repeated("abcdefghij", 2000)},
        // Korean sentences ended by their verbs, and many short paragraphs.
        LongTextCase{"ko", repeated("오늘은 날씨가 정말 좋습니다 그래서 우리는 공원에 가서 산책을 했어요 ", 300)},
        LongTextCase{"en", repeated("A short paragraph, with a comma.\n\n", 800)}));

TEST(Supertonic3WholeText, ACharacterTooLongForTheEncoderIsRefused) {
    std::string letter = "a";
    for (int k = 0; k < 200; ++k) letter += "\u0301";
    EXPECT_THROW(Supertonic3Manager::chunks("Say " + letter + " now.", "en"), Supertonic3Error);
}

}  // namespace
}  // namespace kestrune::tts
