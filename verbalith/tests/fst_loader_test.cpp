#include "verbalith/fst/loader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "verbalith/tests/fst_test_grammar.hpp"

namespace verbalith::fst {
namespace {

using testing::grammarOf;
using testing::gzipped;
using testing::openfstBytes;

void expectSameGrammar(const Grammar& a, const Grammar& b) {
    EXPECT_EQ(testing::describe(a), testing::describe(b));
}

LoadFailure::Stage failureStage(const std::string& stored) {
    auto loaded = try_load_gz(stored);
    EXPECT_TRUE(std::holds_alternative<LoadFailure>(loaded));
    return std::holds_alternative<LoadFailure>(loaded) ? std::get<LoadFailure>(loaded).stage
                                                       : LoadFailure::Stage::gzip;
}

const Grammar sample = grammarOf({{"ab", "x", -0.5f}, {"c", "yz", 1.0f}});

TEST(LoadGz, ReadsWhatOpenFstWroteStateByState) {
    const std::optional<Grammar> loaded = load_gz(gzipped(openfstBytes(sample)), "sample.fst");
    ASSERT_TRUE(loaded);
    expectSameGrammar(*loaded, sample);
}

TEST(LoadGz, DamagedDeflateDataOrChecksumIsAGzipFailure) {
    const std::string good = gzipped(openfstBytes(sample));
    std::string damagedData = good;
    damagedData[good.size() / 2] = static_cast<char>(damagedData[good.size() / 2] ^ 0x5A);
    EXPECT_EQ(failureStage(damagedData), LoadFailure::Stage::gzip);
    std::string damagedCrc = good;
    damagedCrc[good.size() - 6] = static_cast<char>(damagedCrc[good.size() - 6] ^ 0x01);  // the CRC-32 precedes the 4-byte length
    EXPECT_EQ(failureStage(damagedCrc), LoadFailure::Stage::gzip);
    EXPECT_EQ(failureStage(good.substr(0, good.size() - 3)), LoadFailure::Stage::gzip);
    std::string trailing = good;
    trailing.push_back('\0');
    EXPECT_EQ(failureStage(trailing), LoadFailure::Stage::gzip);
}

TEST(LoadGz, ANameOrTimeStampChangeLoadsTheSameGrammar) {
    std::string stored = gzipped(openfstBytes(sample));
    stored[4] = 0x12;  // MTIME
    const std::optional<Grammar> loaded = load_gz(stored, "sample.fst");
    ASSERT_TRUE(loaded);
    expectSameGrammar(*loaded, sample);
}

TEST(LoadGz, ReportsOnceAndGivesNoGrammarInsteadOfEndingTheProcess) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(load_gz("not gzip at all", "de_classify.fst"));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed.starts_with("verbalith: loading the grammar de_classify.fst failed: bundled grammar is valid gzip: "))
        << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
}

TEST(ParseOpenFst, RefusesAnyOtherFormAndEveryCountBeyondTheData) {
    const std::string good = openfstBytes(sample);
    const auto stage = [](const std::string& bytes) {
        auto parsed = parse_openfst((bytes));
        return std::holds_alternative<LoadFailure>(parsed) ? std::get<LoadFailure>(parsed).detail : "";
    };
    EXPECT_EQ(stage(good), "");

    std::string badMagic = good;
    badMagic[0] ^= 1;
    EXPECT_EQ(stage(badMagic), "bad magic number");
    std::string otherType = good;
    std::memcpy(otherType.data() + 8, "VECTOR", 6);
    EXPECT_EQ(stage(otherType), "not a vector transducer");
    std::string otherArc = good;
    otherArc[8 + 6 + 4] = 'S';
    EXPECT_EQ(stage(otherArc), "arc type is not standard");

    // Header: magic 4, "vector" 4+6, "standard" 4+8, version 4, flags 4, properties 8,
    // start 8, states 8, arcs 8.
    const std::size_t statesAt = 4 + 10 + 12 + 4 + 4 + 8 + 8;
    std::string manyStates = good;
    const std::int64_t huge = std::int64_t(1) << 40;
    std::memcpy(manyStates.data() + statesAt, &huge, 8);
    EXPECT_EQ(stage(manyStates), "state count exceeds the data");
    std::string badStart = good;
    const std::int64_t start = 1000;
    std::memcpy(badStart.data() + statesAt - 8, &start, 8);
    EXPECT_EQ(stage(badStart), "start state out of range");
    std::string manyArcs = good;
    std::memcpy(manyArcs.data() + statesAt + 16 + 4, &huge, 8);  // state 0's arc count
    EXPECT_EQ(stage(manyArcs), "arc count exceeds the data");
    EXPECT_NE(stage(good.substr(0, good.size() - 1)), "");
    EXPECT_EQ(stage(good + "x"), "data after the last state");
    EXPECT_EQ(stage(""), "bad magic number");
}

TEST(ParseOpenFst, RefusesLabelsThatAreNoBytes) {
    const Grammar wide = testing::singleArc(300, 1);
    auto parsed = parse_openfst((openfstBytes(wide)));
    ASSERT_TRUE(std::holds_alternative<LoadFailure>(parsed));
    EXPECT_EQ(std::get<LoadFailure>(parsed).message(), "bundled grammar is valid OpenFST binary: label is not a byte");
}

}  // namespace
}  // namespace verbalith::fst
