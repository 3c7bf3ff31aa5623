#include <gtest/gtest.h>

#include "kestrune/tts/data/jieba_hmm_converter.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

using Row = MandarinJiebaHmmTables::Row;
constexpr double never = MandarinJiebaHmmTables::unknownCharLogProb;

TEST(JiebaHmmConverter, OrdersStatesAndFillsWhatJiebaLeavesOut) {
    const auto tables = JiebaHmmConverter::tables(
        "P={'B': -0.25,\n 'E': -3.14e+100,\n 'M': -3.14e+100,\n 'S': -1.5}",
        "from __future__ import unicode_literals\nP={'B': {'E': -0.5, 'M': -0.75},\n 'S': {\"B\": -1e-3}}",
        "P={'B': {'\\u4f60': -1.0, '\\u597d': -2.0},\n 'S': {'\\u597d': -3.0, 'a': -4.0, '\\U0001F600': -5}}\n");
    EXPECT_EQ(tables.start(), (Row{-0.25, never, never, -1.5}));
    EXPECT_EQ(tables.trans()[0], (Row{never, -0.75, -0.5, never}));
    EXPECT_EQ(tables.trans()[1], (Row{never, never, never, never}));
    EXPECT_EQ(tables.trans()[3], (Row{-1e-3, never, never, never}));
    EXPECT_EQ(tables.emit().size(), 4u);
    EXPECT_EQ(tables.emission("你"), (Row{-1, never, never, never}));
    EXPECT_EQ(tables.emission("好"), (Row{-2, never, never, -3}));
    EXPECT_EQ(tables.emission("😀"), (Row{never, never, never, -5}));
}

TEST(JiebaHmmConverter, NamesTheFileItCannotRead) {
    try {
        JiebaHmmConverter::tables("P={'B': -0.25}", "P={'B': {'E': }}", "P={}");
        ADD_FAILURE() << "a broken literal was read";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("prob_trans.py: expected a number")) << error.what();
    }
    EXPECT_THROW(JiebaHmmConverter::tables("B = 1", "P={}", "P={}"), std::runtime_error);
    EXPECT_THROW(JiebaHmmConverter::tables("P={'B': -0.25", "P={}", "P={}"), std::runtime_error);
}

TEST(JiebaHmmConverter, RefusesDictsNestedDeeperThanAnyTable) {
    struct Case {
        int depth;
        bool reads;
    };
    for (const auto& c : {Case{2, true}, Case{16, true}, Case{17, false}, Case{100'000, false}}) {
        // Under a key that is no state's, so only the nesting can fail.
        std::string nested = "P={'X':";
        for (int i = 0; i < c.depth - 2; ++i) nested += "{'a':";
        nested += "{'a': -1.0}";
        nested += std::string(static_cast<std::size_t>(c.depth - 1), '}');
        try {
            JiebaHmmConverter::tables("P={}", "P={}", nested);
            EXPECT_TRUE(c.reads) << c.depth;
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.reads) << c.depth << ": " << error.what();
            EXPECT_TRUE(std::string(error.what()).starts_with("prob_emit.py: dicts nested")) << error.what();
        }
    }
}

TEST(JiebaHmmData, TheGeneratedTablesLoadAndSegment) {
    const std::filesystem::path assets = test_support::besideProgram(JIEBA_HMM_ASSETS);
    const auto tables = MandarinJiebaHmmTables::load(assets);
    EXPECT_EQ(tables.start()[0], static_cast<double>(static_cast<float>(-0.26268660809250016)));
    EXPECT_EQ(tables.start()[1], static_cast<double>(static_cast<float>(never)));
    EXPECT_EQ(tables.trans()[0][0], static_cast<double>(static_cast<float>(never)));  // begin never follows begin
    EXPECT_GT(tables.emit().size(), 5000u);
    EXPECT_GT(tables.emission("的")[3], tables.emission("的")[0]) << "的 stands alone more often than it begins";

    const auto images = tables.encoded();
    EXPECT_EQ(images.emit, platform::readFile(assets / "jieba_hmm_emit.bin"));

    // The cuts jieba's own Viterbi makes with this model.
    const MandarinJiebaHmm segmenter(tables);
    using Words = std::vector<std::string>;
    EXPECT_EQ(segmenter.segment("我们今天去北京大学看看"), (Words{"我们", "今天", "去", "北京大学", "看", "看"}));
    EXPECT_EQ(segmenter.segment("中华人民共和国"), Words{"中华人民共和国"});
    EXPECT_EQ(segmenter.segment("小明硕士毕业于中国科学院计算所"),
              (Words{"小明", "硕士", "毕业于", "中国", "科学院", "计算", "所"}));
    EXPECT_EQ(segmenter.segment("他来到了网易杭研大厦"), (Words{"他来", "到", "了", "网易", "杭", "研大厦"}));
}

}  // namespace
}  // namespace kestrune::tts
