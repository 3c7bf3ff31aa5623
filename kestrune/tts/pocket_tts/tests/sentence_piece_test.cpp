#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kestrune/tts/pocket_tts/tests/sentence_piece_model_writer.hpp"
#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_tokenizer.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

using SentencePieceProto::ParseError;
using SentencePieceProto::ParseFailure;
using namespace kestrune::tts::testing;

ParseError parseError(const std::string& bytes) {
    try {
        SentencePieceProto::parse(bytes);
    } catch (const ParseFailure& e) {
        return e.error;
    }
    ADD_FAILURE() << "parsed";
    return ParseError::invalidData;
}

TEST(SentencePieceProto, ReadsPiecesAndSkipsEverythingElse) {
    std::string file = tag(2, 2) + varint(3) + "abc"  // trainer settings
                       + piece("a", -1.5f) + tag(7, 0) + varint(300) + tag(8, 1) + std::string(8, 'x') + tag(9, 5) + "abcd" +
                       bytesField(1, bytesField(1, "first") + bytesField(1, "\u2581b") + tag(5, 0) + varint(2)) +
                       bytesField(1, floatField(2, 4.f));
    auto pieces = SentencePieceProto::parse(file);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (SentencePieceProto::Piece{"a", -1.5f}));
    EXPECT_EQ(pieces[1], (SentencePieceProto::Piece{"\u2581b", 0.f}));  // the later text wins, no score
    EXPECT_EQ(pieces[2], (SentencePieceProto::Piece{"", 4.f}));
    EXPECT_TRUE(SentencePieceProto::parse("").empty());
}

TEST(SentencePieceProto, Refusals) {
    EXPECT_EQ(parseError(tag(4, 0) + std::string(9, '\x80') + "\x80"), ParseError::invalidData);  // ten-byte varint, top bit set
    EXPECT_EQ(parseError(tag(4, 3)), ParseError::invalidData);
    std::string whole = piece("hello", 1.f);
    EXPECT_EQ(parseError(whole.substr(0, whole.size() - 3)), ParseError::unexpectedEnd);
    EXPECT_EQ(parseError(tag(1, 2) + varint(uint64_t(-1))), ParseError::unexpectedEnd);
    EXPECT_EQ(parseError(tag(4, 1) + "abc"), ParseError::unexpectedEnd);
    EXPECT_EQ(parseError(bytesField(1, bytesField(1, "\xC3"))), ParseError::invalidUtf8);
    // A ten-byte varint whose last byte has only bit 0 set is bit 63.
    EXPECT_NO_THROW(SentencePieceProto::parse(tag(4, 0) + std::string(9, '\xff') + "\x01"));
}

TEST(SentencePieceTokenizer, UnknownScoreFollowsTheLowestScore) {
    EXPECT_EQ(SentencePieceTokenizer(model({{"a", -17.5f}, {"b", 2.f}})).unknownScore(), -27.5f);
    EXPECT_EQ(SentencePieceTokenizer(model({{"a", 1.f}, {"b", 2.f}})).unknownScore(), -10.f);
    SentencePieceTokenizer duplicate(model({{"a", 1.f}, {"b", 2.f}, {"a", 3.f}}));
    EXPECT_EQ(duplicate.pieceId("a"), 2);
    SentencePieceTokenizer empty("");
    EXPECT_TRUE(empty.encode("abc").empty());
}

TEST(SentencePieceTokenizer, MarksSpacesAndSearchesBestSegmentation) {
    SentencePieceTokenizer t(model({{"\u2581", -5.f},           // 0
                                    {"\u2581Hello", -1.f},      // 1
                                    {"\u2581world", -1.f},      // 2
                                    {"H", -3.f}, {"ello", -3.f},  // 3, 4
                                    {"\t", -1.f}}));             // 5
    EXPECT_TRUE(t.encode("").empty());
    EXPECT_EQ(t.encode(" "), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(t.encode("Hello world"), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(t.encode("Hello  world"), (std::vector<int64_t>{1, 0, 2}));
    EXPECT_EQ(t.encode("\tHello"), (std::vector<int64_t>{0, 5, 3, 4}));
}

TEST(SentencePieceTokenizer, EqualTotalsKeepTheLongerLastPiece) {
    // "ab" as one piece (-2) or as "a" + "b" (-1 + -1): equal, the longer stays.
    SentencePieceTokenizer t(model({{"\u2581", 0.f}, {"a", -1.f}, {"b", -1.f}, {"ab", -2.f}}));
    EXPECT_EQ(t.encode("ab"), (std::vector<int64_t>{0, 3}));
}

TEST(SentencePieceTokenizer, UnknownScalarsTakeAllTheirBytePiecesOrNone) {
    SentencePieceTokenizer both(model({{"\u2581", -1.f}, {"x", -1.f}, {"<0xC3>", -2.f}, {"<0xA9>", -2.f}}));
    EXPECT_EQ(both.encode("x\u00E9x"), (std::vector<int64_t>{0, 1, 2, 3, 1}));
    SentencePieceTokenizer one(model({{"\u2581", -1.f}, {"x", -1.f}, {"<0xC3>", -2.f}}));
    EXPECT_EQ(one.encode("x\u00E9x"), (std::vector<int64_t>{0, 1, 1}));
    // A scalar covered only by a longer piece still has the unknown path; the piece wins when better.
    SentencePieceTokenizer longer(model({{"\u2581", -1.f}, {"yz", -1.f}, {"<0x79>", -100.f}, {"z", -1.f}}));
    EXPECT_EQ(longer.encode("yz"), (std::vector<int64_t>{0, 1}));
}

TEST(SentencePieceTokenizer, ComparesPiecesUnderCanonicalEquivalence) {
    SentencePieceTokenizer t(model({{"\u2581", -1.f}, {"e\u0301t", -1.f}}));  // decomposed piece of 3 scalars
    EXPECT_EQ(t.encode("\u00E9t"), (std::vector<int64_t>{0, 1}));             // composed input of 2
    EXPECT_EQ(t.pieceId("\u00E9t"), 1);
}

// The model trained by Debian's sentencepiece must segment as its own encoder
// does. Texts with two segmentations of exactly equal score are left out: there
// our rule (the longer last piece stays) may differ from that encoder's.
TEST(SentencePieceTokenizer, AgreesWithTheSentencePieceEncoderOnATrainedModel) {
    const std::string model = test_support::besideProgram(POCKET_TTS_TEST_TOKENIZER).string();
    std::ifstream in(model, std::ios::binary);
    ASSERT_TRUE(in) << model;
    std::stringstream data;
    data << in.rdbuf();
    SentencePieceTokenizer t(data.str());
    EXPECT_GT(t.pieces().size(), 300u);
    const std::vector<std::string> texts = {"Hello world, this is a short test.", "The quick brown fox, two times!",
                                            "Caf\u00E9 na\u00EFve \u00FCber \u4F60\u597D", "two  spaces and\ttab"};
    // A file of this run's own: runs side by side must not read each other's text.
    std::string inputFile = ::testing::TempDir() + "spm_input_XXXXXX";
    const int fd = mkstemp(inputFile.data());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    close(fd);
    struct Remove {
        const std::string& path;
        ~Remove() { std::remove(path.c_str()); }
    } removal{inputFile};
    for (const auto& text : texts) {
        std::string command = std::string(SPM_ENCODE) + " --model=" + model + " --output_format=id";
        std::ofstream(inputFile, std::ios::trunc) << text << "\n";
        FILE* pipe = popen((command + " < " + inputFile).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<int64_t> want;
        long long id;
        while (std::fscanf(pipe, "%lld", &id) == 1) want.push_back(id);
        ASSERT_EQ(pclose(pipe), 0);
        EXPECT_EQ(t.encode(text), want) << text;
    }
}

}  // namespace
}  // namespace kestrune::tts
