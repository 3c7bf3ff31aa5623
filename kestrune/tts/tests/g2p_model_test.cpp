#include "kestrune/tts/g2p/g2p_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kestrune/tts/g2p/g2p_tensors.hpp"
#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

using testing::successorTable;
using testing::writeG2PModels;
using testing::writeG2PVocabulary;
using Strings = std::vector<std::string>;

const nlohmann::json vocabulary = {
    {"grapheme_to_id", {{"h", 10}, {"i", 11}, {"é", 12}, {"ab", 13}, {"", 14}}},
    {"id_to_phoneme", {{"5", "h"}, {"6", "aɪ"}, {"10", "H"}, {"11", "I"}, {"12", "E"}, {"x7", "bad"}}},
};

class G2PModelTest : public ::testing::Test {
protected:
    std::filesystem::path kokoro() const { return temp.path() / ".cache" / "kestrune" / "Models" / "kokoro"; }

    platform::TemporaryFolder temp{"kestrune-g2p-"};
    tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", temp.path().string()};
    tarvenic::hub::testing_support::ScopedEnvironment ci{"CI", std::nullopt};
};

struct EchoCase {
    const char* word;
    std::optional<Strings> phonemes;
};

// The echo decoder replays what the encoder was fed, so each row shows the input ids.
TEST_F(G2PModelTest, FeedsStartCharacterIdsAndEnd) {
    writeG2PVocabulary(kokoro(), vocabulary);
    writeG2PModels(kokoro(), {}, 16);
    G2PModel model;
    const EchoCase cases[] = {
        {"hi", Strings{"H", "I"}},
        {"hqi", Strings{"H", "I"}},      // q has no id: the unknown id 3, never a phoneme
        {"he\u0301", Strings{"H", "E"}},  // a decomposed é is the same character as the key
        {"", std::nullopt},              // start and end only: the first choice is the end
        {"q", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(model.phonemize(c.word), c.phonemes) << c.word;
}

TEST_F(G2PModelTest, ReadsTheTokenIdsOfTheVocabulary) {
    nlohmann::json custom = vocabulary;
    custom["bos_token_id"] = 4;
    custom["eos_token_id"] = 8;
    custom["unk_token_id"] = 2.0;  // not an integer: stays 3
    writeG2PVocabulary(kokoro(), custom);
    writeG2PModels(kokoro(), {}, 16);
    G2PModel model;
    // The encoder sees [4, 10, 11, 8]; the end token 8 stops the replay.
    EXPECT_EQ(model.phonemize("hi"), (Strings{"H", "I"}));
}

using testing::G2PChainCase;

TEST_F(G2PModelTest, DecodesGreedilyUntilTheEndToken) {
    writeG2PVocabulary(kokoro(), vocabulary);
    const G2PChainCase cases[] = {
        {"chain", {{1, 5}, {5, 6}, {6, 2}}, Strings{"h", "aɪ"}},
        {"end first", {{1, 2}}, std::nullopt},
        {"id without phoneme", {{1, 5}, {5, 9}, {9, 6}, {6, 2}}, Strings{"h", "aɪ"}},
        {"special ids", {{1, 3}, {3, 0}, {0, 5}, {5, 2}}, Strings{"h"}},
        {"no end in 64 steps", {{1, 5}, {5, 5}}, Strings(64, "h")},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(kokoro() / "G2PDecoder.mlmodelc");
        writeG2PModels(kokoro(), successorTable(16, 2, c.links), 16);
        G2PModel model;
        EXPECT_EQ(model.phonemize("hi"), c.phonemes) << c.name;
    }
}

TEST_F(G2PModelTest, MissingFilesAreNamedAndTheLoadIsRepeated) {
    G2PModel model;
    const std::string vocabularyPath = (kokoro() / "g2p_vocab.json").string();
    try {
        model.ensureModelsAvailable();
        FAIL();
    } catch (const G2PModel::G2PModelError& error) {
        EXPECT_EQ(error.kind(), G2PModel::G2PModelError::Kind::vocabLoadFailed);
        EXPECT_EQ(std::string(error.what()), "Failed to load G2P g2p_vocab.json: g2p_vocab.json not found at " + vocabularyPath);
    }
    writeG2PVocabulary(kokoro(), vocabulary);
    // A load failure reaches the caller also with CI set.
    tarvenic::hub::testing_support::ScopedEnvironment inCi{"CI", "1"};
    try {
        model.phonemize("hi");
        FAIL();
    } catch (const G2PModel::G2PModelError& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to load G2P model: G2PEncoder.mlmodelc not found at " +
                                                 (kokoro() / "G2PEncoder.mlmodelc").string());
    }
    writeG2PModels(kokoro(), successorTable(16, 2, {{1, 6}}), 16);
    EXPECT_EQ(model.phonemize("hi"), Strings{"aɪ"});
}

TEST_F(G2PModelTest, RejectsAVocabularyOfTheWrongShape) {
    const nlohmann::json wrong[] = {
        {{"grapheme_to_id", {{"h", "10"}}}, {"id_to_phoneme", nlohmann::json::object()}},
        {{"grapheme_to_id", {{"h", 1.5}}}, {"id_to_phoneme", nlohmann::json::object()}},
        {{"grapheme_to_id", nlohmann::json::object()}, {"id_to_phoneme", {{"1", 1}}}},
        {{"grapheme_to_id", nlohmann::json::object()}},
        nlohmann::json::array(),
    };
    for (const auto& document : wrong) {
        writeG2PVocabulary(kokoro(), document);
        G2PModel model;
        try {
            model.ensureModelsAvailable();
            ADD_FAILURE() << document.dump();
        } catch (const G2PModel::G2PModelError& error) {
            EXPECT_STREQ(error.what(), "Failed to load G2P g2p_vocab.json: invalid JSON structure") << document.dump();
        }
    }
    std::filesystem::create_directories(kokoro());
    std::ofstream(kokoro() / "g2p_vocab.json") << "{\"grapheme_to_id\": ";
    G2PModel model;
    EXPECT_THROW(model.ensureModelsAvailable(), nlohmann::json::parse_error);
}

TEST(GreedyToken, TakesTheFirstStrictMaximumAndNeverNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> row;
        std::int64_t expected;
    } cases[] = {
        {{0.1f, 0.7f, 0.7f, 0.2f}, 1},
        {{nan, 0.5f, nan}, 1},
        {{nan, nan}, 0},
        {{-inf, -inf}, 0},
        {{-3.0f, -1.0f}, 1},
    };
    for (const auto& c : cases) {
        const auto width = static_cast<std::int64_t>(c.row.size());
        // Two positions: the first is noise, the second the row under test.
        platform::ml::MultiArray logits({1, 2, width}, platform::ml::MultiArrayDataType::Float32);
        for (std::int64_t v = 0; v < width; ++v) {
            logits.setValueAt({0, 0, v}, v == 0 ? 9.0 : 0.0);
            logits.setValueAt({0, 1, v}, c.row[std::size_t(v)]);
        }
        EXPECT_EQ(greedyToken(logits, 1), c.expected);
    }
    EXPECT_EQ(greedyToken(platform::ml::MultiArray({1, 1, 0}, platform::ml::MultiArrayDataType::Float32), 0), 0);
}

}  // namespace
}  // namespace kestrune::tts
