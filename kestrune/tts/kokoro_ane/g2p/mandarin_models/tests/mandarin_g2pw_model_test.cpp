#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2pw_model.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/ml/model_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using namespace test_support::ml;
using Answers = std::map<std::int64_t, std::string>;
using Chars = std::vector<std::string>;
constexpr int length = 512;

// Labels in code point order: 0 ㄏㄠˇ, 1 ㄏㄠˋ, 2 ㄏㄤˊ, 3 ㄒㄧㄥˊ; 好 may read 0 or 1, 行 3 or 2.
const char* const catalogText = "好\tㄏㄠˇ\n好\tㄏㄠˋ\n行\tㄒㄧㄥˊ\n行\tㄏㄤˊ\n";
// [SEP] 3 → label 3; y 8 → label 0; x 9 → label 1; z 10 → label 2.
const char* const vocabText = "[PAD]\n[UNK]\n[CLS]\n[SEP]\n好\n行\n6\n7\ny\nx\nz\n";

struct ClassifierOptions {
    int offset = 1;                  // the token read is the one at target_position + offset
    std::string dtype = "fp32";      // of the scores
    std::string output = "logits";
};

// "logits" = one-hot, over the 4 labels, of the token id at target_position + offset, modulo 4:
// the choice depends on the character that follows the target.
std::filesystem::path tinyClassifier(const std::filesystem::path& parent, const ClassifierOptions& options) {
    ModelBuilder builder("g2pw");
    auto& f = builder.function("main");
    f.input("input_ids", {"int32", {1, length}});
    f.input("attention_mask", {"int32", {1, length}});
    f.input("token_type_ids", {"int32", {1, length}});
    f.input("target_position", {"int32", {1}});
    f.op("add", {{"x", var("target_position")}, {"y", i32(options.offset)}}, {"int32", {1}}, "next");
    f.op("gather", {{"x", var("input_ids")}, {"indices", var("next")}, {"axis", i32(1)}}, {"int32", {1, 1}}, "token");
    f.op("mod", {{"x", var("token")}, {"y", i32(4)}}, {"int32", {1, 1}}, "label");
    const std::string scores = options.dtype == "fp32" ? options.output : "scores32";
    f.op("one_hot",
         {{"indices", var("label")}, {"one_hot_vector_size", i32(4)}, {"axis", i32(-1)}, {"on_value", f32(1)},
          {"off_value", f32(0)}},
         {"fp32", {1, 1, 4}}, scores);
    if (options.dtype != "fp32")
        f.op("cast", {{"x", var(scores)}, {"dtype", str(options.dtype)}}, {options.dtype, {1, 1, 4}}, options.output);
    f.output(options.output);
    return builder.write(parent / (options.dtype + options.output + std::to_string(options.offset)));
}

class MandarinG2pwModelTest : public testing::Test {
protected:
    MandarinG2pwModel model(const ClassifierOptions& options = {}) {
        return MandarinG2pwModel(platform::ml::Model::load(tinyClassifier(folder_.path(), options)),
                                 MandarinBertTokenizer(MandarinBertTokenizer::parseVocabulary(vocabText)),
                                 MandarinPolyphoneCatalog(catalogText), length);
    }

private:
    platform::TemporaryFolder folder_;
};

TEST_F(MandarinG2pwModelTest, ChoosesTheBestScoringCandidateOfTheCharacter) {
    const auto g2pw = model();
    const Chars chars{"好", "x", "行", "z", "好", "z", "好", "行"};
    // 好 before x: ㄏㄠˋ; 行 before z: ㄏㄤˊ; 好 before z scores ㄏㄤˊ, not a candidate of 好, so
    // its candidates tie at 0 and the first stands; 好 before 行 (id 5): ㄏㄠˋ; 行 before [SEP]: ㄒㄧㄥˊ.
    EXPECT_EQ(g2pw.disambiguate(chars, {0, 2, 4, 6, 7}),
              (Answers{{0, "ㄏㄠˋ"}, {2, "ㄏㄤˊ"}, {4, "ㄏㄠˇ"}, {6, "ㄏㄠˋ"}, {7, "ㄒㄧㄥˊ"}}));
    // Out of range, not in the catalog, repeated: no entry or one entry, the rest still answered.
    EXPECT_EQ(g2pw.disambiguate(chars, {-1, 8, 1, 0, 0}), (Answers{{0, "ㄏㄠˋ"}}));
    EXPECT_EQ(g2pw.disambiguate(chars, {}), Answers{});
}

TEST_F(MandarinG2pwModelTest, TargetsBeyondTheFirstLengthMinusTwoCharactersGetNoAnswer) {
    const auto g2pw = model();
    Chars chars(512, "好");
    chars[509] = "行";  // followed by [SEP]: the 510th character is the last one kept
    EXPECT_EQ(g2pw.disambiguate(chars, {508, 509, 510, 511}), (Answers{{508, "ㄏㄠˋ"}, {509, "ㄒㄧㄥˊ"}}));
}

TEST_F(MandarinG2pwModelTest, ReadsOtherScoreTypesAsFloats) {
    const Chars chars{"好", "x", "行", "z"};
    const Answers expected{{0, "ㄏㄠˋ"}, {2, "ㄏㄤˊ"}};
    EXPECT_EQ(model({.dtype = "fp16"}).disambiguate(chars, {0, 2}), expected);
    EXPECT_EQ(model({.dtype = "int32"}).disambiguate(chars, {0, 2}), expected);
}

TEST_F(MandarinG2pwModelTest, AFailedPredictionFailsTheWholeCall) {
    // Reading two tokens ahead runs past the sequence for the 510th character.
    const auto g2pw = model({.offset = 2});
    Chars chars(510, "好");
    EXPECT_THROW(g2pw.disambiguate(chars, {0, 1, 509, 2, 3}), platform::ml::ModelError);
    EXPECT_EQ(g2pw.disambiguate(chars, {0, 1}).size(), 2u);

    try {
        model({.output = "scores"}).disambiguate({"好"}, {0});
        ADD_FAILURE() << "a model without logits answered";
    } catch (const MandarinG2pwModel::InferenceError& error) {
        EXPECT_EQ(error.errorDescription(), "g2pW model output 'logits' is missing");
    }
}

}  // namespace
}  // namespace kestrune::tts
