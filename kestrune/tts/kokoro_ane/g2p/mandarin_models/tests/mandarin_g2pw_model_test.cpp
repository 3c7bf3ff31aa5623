#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2pw_model.hpp"
#include "platform/base/temporary_folder.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/tests/mandarin_g2pw_test_model.hpp"
#include "platform/ml/model_error.hpp"

namespace kestrune::tts {
namespace {

using namespace g2pw_test;
using Answers = std::map<std::int64_t, std::string>;
using Chars = std::vector<std::string>;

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
