#include "kestrune/tts/g2p/multilingual_g2p_model.hpp"

#include <gtest/gtest.h>

#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

using testing::successorTable;
using testing::writeMultilingualG2PModels;
using Strings = std::vector<std::string>;
using Language = MultilingualG2PLanguage;

constexpr int vocabularySize = 300;
constexpr int byteToken(unsigned char byte) { return byte + 3; }

class MultilingualG2PModelTest : public ::testing::Test {
protected:
    std::filesystem::path kokoro() const { return temp.path() / ".cache" / "kestrune" / "Models" / "kokoro"; }

    platform::TemporaryFolder temp{"kestrune-mg2p-"};
    tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", temp.path().string()};
};

// The echo decoder returns the encoder's bytes, so the result spells what the model was fed.
TEST_F(MultilingualG2PModelTest, FeedsTheTaggedWordByteByByte) {
    writeMultilingualG2PModels(kokoro(), {}, vocabularySize);
    MultilingualG2PModel model;
    EXPECT_EQ(model.phonemize("été", Language::french), (Strings{"<", "f", "r", "a", ">", ":", "é", "t", "é"}));
    EXPECT_EQ(model.phonemize("hi", Language::americanEnglish),
              (Strings{"<", "e", "n", "g", "-", "u", "s", ">", ":", "h", "i"}));
}

using testing::G2PChainCase;

TEST_F(MultilingualG2PModelTest, ReadsTheProducedBytesBackAsCharacters) {
    const G2PChainCase cases[] = {
        {"end first", {{0, 1}}, std::nullopt},
        {"two characters", {{0, byteToken('a')}, {byteToken('a'), byteToken(0xC9)}, {byteToken(0xC9), byteToken(0x99)}},
         Strings{"a", "ə"}},
        {"tokens without a byte", {{0, 2}, {2, byteToken('a')}, {byteToken('a'), 299}}, Strings{"a"}},
        {"ends inside a character", {{0, byteToken(0xC3)}}, std::nullopt},
        {"spaces until the step limit", {{0, byteToken(' ')}, {byteToken(' '), byteToken(' ')}}, Strings{}},
        {"line breaks are not trimmed", {{0, byteToken('\n')}, {byteToken('\n'), 1}}, Strings{"\n"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(kokoro());
        writeMultilingualG2PModels(kokoro(), successorTable(vocabularySize, 1, c.links), vocabularySize);
        MultilingualG2PModel model;
        EXPECT_EQ(model.phonemize("x", Language::spanish), c.phonemes) << c.name;
    }
}

TEST_F(MultilingualG2PModelTest, AMissingModelIsNamedAndThrownAlsoUnderCI) {
    tarvenic::hub::testing_support::ScopedEnvironment inCi{"CI", "true"};
    MultilingualG2PModel model;
    try {
        model.phonemize("x", Language::french);
        FAIL();
    } catch (const MultilingualG2PError& error) {
        EXPECT_EQ(error.kind(), MultilingualG2PError::Kind::modelLoadFailed);
        EXPECT_EQ(std::string(error.what()), "Failed to load multilingual G2P model: MultilingualG2PEncoder.mlmodelc not found at " +
                                                 (kokoro() / "MultilingualG2PEncoder.mlmodelc").string());
    }
}

TEST(MultilingualG2PLanguage, MapsCodesAndVoiceNames) {
    const std::pair<const char*, std::optional<Language::Value>> voices[] = {
        {"af_heart", Language::americanEnglish}, {"ff_siwis", Language::french},
        {"zf_001", Language::mandarinChinese},   {"jf_alpha", Language::japanese},
        {"pm_santa", Language::brazilianPortuguese}, {"AF_heart", std::nullopt},
        {"q", std::nullopt},                     {"xx_1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [voice, expected] : voices) {
        const auto language = Language::fromKokoroVoice(voice);
        ASSERT_EQ(language.has_value(), expected.has_value()) << voice;
        if (language) {
            EXPECT_EQ(Language::Value(*language), *expected) << voice;
        }
    }
    EXPECT_EQ(Language::fromRawValue("por-bz"), Language(Language::brazilianPortuguese));
    for (const char* code : {"POR-BZ", "fr", "eng", "fra "}) EXPECT_FALSE(Language::fromRawValue(code)) << code;
    for (Language::Value value : Language::allCases) {
        EXPECT_EQ(Language::fromRawValue(Language(value).rawValue()), Language(value));
    }
    EXPECT_EQ(Language(Language::french).prefix(), "<fra>: ");
}

}  // namespace
}  // namespace kestrune::tts
