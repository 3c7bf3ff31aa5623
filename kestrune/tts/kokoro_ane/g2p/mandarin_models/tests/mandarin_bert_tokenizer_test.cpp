#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_bert_tokenizer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::tts {
namespace {

using Ids = std::vector<std::int32_t>;
using Vocabulary = MandarinBertTokenizer::Vocabulary;

class MandarinBertTokenizerTest : public testing::Test {
protected:
    std::filesystem::path write(const std::string& bytes) {
        const auto path = folder_.path() / ("vocab" + std::to_string(count_++) + ".txt");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string loadFailure(const std::string& bytes) {
        const auto path = write(bytes);
        try {
            MandarinBertTokenizer::load(path);
        } catch (const MandarinBertTokenizer::LoadError& error) {
            return error.errorDescription();
        }
        return "(loaded)";
    }

private:
    platform::TemporaryFolder folder_;
    int count_ = 0;
};

// [PAD] 0, [UNK] 1, [CLS] 2, [SEP] 3, 你 4, 好 5, a 6, é 7.
const std::string vocabText = "[PAD]\n[UNK]\n[CLS]\n[SEP]\n你\n好\na\n\u00e9\n";

TEST_F(MandarinBertTokenizerTest, NumbersLinesCountingEmptyOnesAndLaterDuplicatesWin) {
    const auto tokenizer = MandarinBertTokenizer::load(write("[PAD]\n[UNK]\n\n[CLS]\n[SEP]\nx\n你\nx"));
    EXPECT_EQ(tokenizer.padId(), 0);
    EXPECT_EQ(tokenizer.unkId(), 1);
    EXPECT_EQ(tokenizer.vocab().at(""), 2);
    EXPECT_EQ(tokenizer.clsId(), 3);
    EXPECT_EQ(tokenizer.sepId(), 4);
    EXPECT_EQ(tokenizer.vocab().at("x"), 7);
    EXPECT_EQ(tokenizer.vocab().at("你"), 6);
    EXPECT_EQ(tokenizer.vocab().size(), 7u);
}

TEST_F(MandarinBertTokenizerTest, LineEndsDoNotChangeTheMap) {
    const auto lf = MandarinBertTokenizer::load(write(vocabText)).vocab();
    EXPECT_EQ(lf.size(), 8u);  // the empty line after the final line feed takes no id
    EXPECT_EQ(MandarinBertTokenizer::load(write("[PAD]\r\n[UNK]\r\n[CLS]\r\n[SEP]\r\n你\r\n好\r\na\r\n\u00e9\r\n")).vocab(), lf);
    EXPECT_EQ(MandarinBertTokenizer::load(write(vocabText.substr(0, vocabText.size() - 1))).vocab(), lf);
    EXPECT_EQ(MandarinBertTokenizer::load(write(vocabText.substr(0, vocabText.size() - 1) + "\r")).vocab(), lf);
}

TEST_F(MandarinBertTokenizerTest, LoadFailures) {
    EXPECT_EQ(loadFailure("[PAD]\n[UNK]\n[SEP]\n"), "BERT vocab is missing required special token '[CLS]'");
    EXPECT_EQ(loadFailure("[UNK]\n[CLS]\n[SEP]\n"), "BERT vocab is missing required special token '[PAD]'");
    EXPECT_EQ(loadFailure(" [CLS]\n[SEP]\n[PAD]\n[UNK]\n"), "BERT vocab is missing required special token '[CLS]'");
    EXPECT_EQ(loadFailure("\n"), "BERT vocab is missing required special token '[CLS]'");
    const auto empty = write("");
    try {
        MandarinBertTokenizer::load(empty);
        ADD_FAILURE() << "an empty vocabulary loaded";
    } catch (const MandarinBertTokenizer::LoadError& error) {
        EXPECT_EQ(error.errorDescription(), "BERT vocab at " + empty.string() + " is empty");
    }
    EXPECT_THROW(MandarinBertTokenizer(Vocabulary{}), MandarinBertTokenizer::LoadError);
    EXPECT_THROW(MandarinBertTokenizer::load(write("[CLS]\n[SEP]\n[PAD]\n[UNK]\n\xff\n")), platform::FileError);
    EXPECT_THROW(MandarinBertTokenizer::load(write("") / "missing"), platform::FileError);
}

TEST_F(MandarinBertTokenizerTest, PadsShortSentencesToTheLength) {
    const auto tokenizer = MandarinBertTokenizer::load(write(vocabText));
    const auto encoded = tokenizer.encode({"你", "好", "嗎"});
    ASSERT_EQ(encoded.inputIds.size(), 512u);
    EXPECT_EQ(Ids(encoded.inputIds.begin(), encoded.inputIds.begin() + 5), (Ids{2, 4, 5, 1, 3}));
    EXPECT_EQ(std::count(encoded.inputIds.begin() + 5, encoded.inputIds.end(), 0), 507);
    EXPECT_EQ(Ids(encoded.attentionMask.begin(), encoded.attentionMask.begin() + 5), Ids(5, 1));
    EXPECT_EQ(std::count(encoded.attentionMask.begin() + 5, encoded.attentionMask.end(), 0), 507);
    EXPECT_EQ(encoded.tokenTypeIds, Ids(512, 0));
    EXPECT_EQ(encoded.tokenPositionForChar, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(MandarinBertTokenizerTest, KeepsTheFirstLengthMinusTwoCharacters) {
    const auto tokenizer = MandarinBertTokenizer::load(write(vocabText));
    std::vector<std::string> chars(600, "你");
    chars[509] = "好";
    chars[510] = "a";
    const auto encoded = tokenizer.encode(chars);
    ASSERT_EQ(encoded.inputIds.size(), 512u);
    EXPECT_EQ(encoded.inputIds[510], 5);
    EXPECT_EQ(encoded.inputIds[511], 3);
    EXPECT_EQ(encoded.attentionMask, Ids(512, 1));
    ASSERT_EQ(encoded.tokenPositionForChar.size(), 510u);
    EXPECT_EQ(encoded.tokenPositionForChar.back(), 510);

    EXPECT_EQ(tokenizer.encode(chars, 2).inputIds, (Ids{2, 3}));
    EXPECT_TRUE(tokenizer.encode(chars, 2).tokenPositionForChar.empty());
    const auto none = tokenizer.encode({}, 4);
    EXPECT_EQ(none.inputIds, (Ids{2, 3, 0, 0}));
    EXPECT_EQ(none.attentionMask, (Ids{1, 1, 0, 0}));
}

TEST_F(MandarinBertTokenizerTest, LooksUpCharactersUnchangedUpToCanonicalEquivalence) {
    const auto tokenizer = MandarinBertTokenizer::load(write(vocabText));
    const auto encoded = tokenizer.encode({"A", "a", "e\u0301", "\u00e9"}, 6);
    EXPECT_EQ(encoded.inputIds, (Ids{2, 1, 6, 7, 7, 3}));
}

}  // namespace
}  // namespace kestrune::tts
