#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <tuple>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::tts {
namespace {

using Row = MandarinJiebaHmmTables::Row;
using Words = std::vector<std::string>;
constexpr double never = MandarinJiebaHmmTables::unknownCharLogProb;

std::string u32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }

std::string floats(std::initializer_list<float> values) {
    std::string out;
    for (float value : values) out += f32(value);
    return out;
}

std::string record(std::uint32_t codePoint, float b, float m, float e, float s) {
    return u32(codePoint) + floats({b, m, e, s});
}

const std::string validStart = floats({-0.5f, never, never, -1.0f});
const std::string validTrans(64, '\0');

std::string loadFailure(const std::string& start, const std::string& trans, const std::string& emit) {
    try {
        MandarinJiebaHmmTables tables(start, trans, emit);
    } catch (const MandarinJiebaHmmTables::LoadError& error) {
        return error.errorDescription();
    }
    return "(loaded)";
}

TEST(MandarinJiebaHmmTables, RejectsMalformedFilesInCheckOrder) {
    struct Case {
        std::string start, trans, emit, expected;
    };
    const std::vector<Case> cases{
        {std::string(12, '\0'), validTrans, "", "Jieba HMM table start has size 12 bytes, expected 16"},
        {std::string(15, '\0'), "", "x", "Jieba HMM table start has size 15 bytes, expected 16"},
        {std::string(17, '\0'), validTrans, "", "Jieba HMM table start has size 17 bytes, expected 16"},
        {validStart, "", "x", "Jieba HMM table trans has size 0 bytes, expected 64"},
        {validStart, validTrans, std::string(21, '\0'), "Jieba HMM table emit (size not a multiple of 20) is truncated"},
        {validStart, validTrans, record(0x4F60, 0, 0, 0, 0) + record(0xD800, 0, 0, 0, 0),
         "Jieba HMM table emit codepoint U+d800 is truncated"},
        {validStart, validTrans, record(0x110000, 0, 0, 0, 0), "Jieba HMM table emit codepoint U+110000 is truncated"},
        {validStart, validTrans, record(0xDFFF, 0, 0, 0, 0), "Jieba HMM table emit codepoint U+dfff is truncated"},
        {validStart, validTrans, record(0x10FFFF, 0, 0, 0, 0), "(loaded)"},
        {validStart, validTrans, "", "(loaded)"},
    };
    for (const auto& test : cases) EXPECT_EQ(loadFailure(test.start, test.trans, test.emit), test.expected);
}

TEST(MandarinJiebaHmmTables, ReadsValuesByStateAndKeepsTheLaterOfTwoRecords) {
    std::string trans;
    for (int i = 0; i < 16; ++i) trans += f32(static_cast<float>(i));
    const MandarinJiebaHmmTables tables(validStart, trans,
                                        record(0x597D, 1, 2, 3, 4) + record(0x4F60, 0, 0, 0, 0) +
                                            record(0x597D, -1, -2, -3, -4));
    EXPECT_EQ(tables.start(), (Row{-0.5, static_cast<float>(never), static_cast<float>(never), -1.0}));
    EXPECT_EQ(tables.trans()[1][2], 6.0);  // from middle to end
    EXPECT_EQ(tables.trans()[3][0], 12.0);
    EXPECT_EQ(tables.emit().size(), 2u);
    EXPECT_EQ(tables.emission("好"), (Row{-1, -2, -3, -4}));
    EXPECT_EQ(tables.emission("嗎"), (Row{never, never, never, never}));
}

TEST(MandarinJiebaHmmTables, EncodesTheFilesItLoadedByteForByte) {
    std::string trans;
    for (int i = 0; i < 16; ++i) trans += f32(-0.25f * static_cast<float>(i));
    const std::string emit = record(0x41, 1, 2, 3, 4) + record(0x4F60, -0.1f, -0.2f, never, -1e-30f) +
                             record(0x1F600, 0, 0, 0, 0) + record(0x10FFFF, 5, 6, 7, 8);
    const MandarinJiebaHmmTables tables(validStart, trans, emit);
    const auto images = tables.encoded();
    EXPECT_EQ(images.start, validStart);
    EXPECT_EQ(images.trans, trans);
    EXPECT_EQ(images.emit, emit);
}

TEST(MandarinJiebaHmmTables, EncodesValuesAsRoundedSinglePrecisionInCodePointOrder) {
    const MandarinJiebaHmmTables tables(Row{0.1, 0, 0, 0}, {}, {{"好", Row{0.1, 0, 0, 0}}, {"A", Row{}}});
    const auto images = tables.encoded();
    const MandarinJiebaHmmTables reread(images.start, images.trans, images.emit);
    EXPECT_EQ(reread.start()[0], static_cast<double>(0.1f));
    EXPECT_EQ(images.emit.substr(0, 4), u32(0x41));
    EXPECT_EQ(images.emit.substr(20, 4), u32(0x597D));
}

TEST(MandarinJiebaHmmTables, LoadsADirectoryAndPassesOnTheFileError) {
    platform::TemporaryFolder folder;
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder.path() / name, std::ios::binary) << bytes;
    };
    write("jieba_hmm_trans.bin", "bad");
    EXPECT_THROW(MandarinJiebaHmmTables::load(folder.path()), platform::FileError);  // start is missing
    write("jieba_hmm_start.bin", validStart);
    write("jieba_hmm_trans.bin", validTrans);
    EXPECT_THROW(MandarinJiebaHmmTables::load(folder.path()), platform::FileError);  // emit is missing
    write("jieba_hmm_emit.bin", record(0x4F60, 1, 2, 3, 4));
    EXPECT_EQ(MandarinJiebaHmmTables::load(folder.path()).emission("你"), (Row{1, 2, 3, 4}));
}

// Characters that each prefer one label: 你 and 世 begin words, 很 stands alone, 好 and 界 end
// words, 中 continues one.
MandarinJiebaHmm wordModel() {
    const double half = std::log(0.5);
    std::array<Row, 4> trans;
    trans.fill(Row{never, never, never, never});
    trans[0][1] = trans[0][2] = half;  // begin → middle, end
    trans[1][1] = trans[1][2] = half;  // middle → middle, end
    trans[2][0] = trans[2][3] = half;  // end → begin, single
    trans[3][0] = trans[3][3] = half;  // single → begin, single
    const auto prefers = [](int state) {
        Row row{-10, -10, -10, -10};
        row[state] = -1;
        return row;
    };
    return MandarinJiebaHmm(MandarinJiebaHmmTables(
        Row{half, never, never, half}, trans,
        {{"你", prefers(0)}, {"世", prefers(0)}, {"中", prefers(1)}, {"好", prefers(2)}, {"界", prefers(2)},
         {"很", prefers(3)}}));
}

// Every character unknown to `emit`: only start and transitions speak, all 0 but `changes`.
MandarinJiebaHmm flatModel(std::initializer_list<std::tuple<JiebaHmmState, JiebaHmmState, double>> changes = {}) {
    std::array<Row, 4> trans{};
    for (const auto& [from, to, value] : changes) trans[static_cast<int>(from)][static_cast<int>(to)] = value;
    return MandarinJiebaHmm(MandarinJiebaHmmTables(Row{0, 0, 0, 0}, trans, {}));
}

TEST(MandarinJiebaHmm, CutsAfterEveryEndOrSingleCharacter) {
    EXPECT_EQ(wordModel().segment("你好很世中界"), (Words{"你好", "很", "世中界"}));
    EXPECT_EQ(wordModel().segment("很很"), (Words{"很", "很"}));
}

TEST(MandarinJiebaHmm, EmptyTextAndSingleCharacter) {
    EXPECT_EQ(wordModel().segment(""), Words{});
    EXPECT_EQ(wordModel().segment("嗎"), Words{"嗎"});
    EXPECT_EQ(wordModel().segment("e\u0301"), Words{"e\u0301"});  // one character of two scalars
}

TEST(MandarinJiebaHmm, TiesGoToTheEarlierPredecessorAndTheFinalEnd) {
    // Two unknown characters: end and single tie, so the run is one word.
    EXPECT_EQ(flatModel().segment("甲乙"), Words{"甲乙"});
    // Three: end's predecessors begin and middle tie (begin wins), begin's predecessors end and
    // single tie (end is unreachable, single wins): single, begin, end.
    EXPECT_EQ(flatModel().segment("甲乙丙"), (Words{"甲", "乙丙"}));
}

TEST(MandarinJiebaHmm, NaNScoresNeverWin) {
    using enum JiebaHmmState;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Single's second predecessor (end) scores NaN; single keeps its finite score from single and
    // beats end, which pays 1e38 for the move from begin.
    EXPECT_EQ(flatModel({{end, single, nan}, {begin, end, -1e38}}).segment("甲乙"), (Words{"甲", "乙"}));
    // End's only reachable predecessor scores NaN: end stays at minus infinity.
    EXPECT_EQ(flatModel({{begin, end, nan}}).segment("甲乙"), (Words{"甲", "乙"}));
}

TEST(MandarinJiebaHmm, WordsConcatenateToTheText) {
    for (const std::string text : {"你好很世中界", "iPhone很好", "👍🏽你好 ,界", "世世世世世世世", "中中中中"}) {
        const auto words = wordModel().segment(text);
        std::string joined;
        for (const auto& word : words) {
            EXPECT_FALSE(word.empty()) << text;
            joined += word;
        }
        EXPECT_EQ(joined, text);
    }
}

}  // namespace
}  // namespace kestrune::tts
