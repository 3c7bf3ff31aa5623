#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_dict.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::tts {
namespace {

using Readings = std::vector<std::string>;

std::string readings(const Readings& list) {
    std::string out(1, static_cast<char>(list.size()));
    for (const auto& reading : list) out += static_cast<char>(reading.size()) + reading;
    return out;
}

std::string single(std::uint32_t codePoint, const Readings& list) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((codePoint >> (8 * i)) & 0xFF);
    return out + readings(list);
}

std::string phrase(const std::string& text, const Readings& list) {
    return std::string{static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)} + text +
           readings(list);
}

template <typename Parse>
std::string failure(Parse parse, const std::string& bytes) {
    try {
        parse(bytes);
    } catch (const MandarinPinyinDict::LoadError& error) {
        return error.errorDescription();
    }
    return "(parsed)";
}

TEST(MandarinPinyinDictTest, ParsesSingles) {
    const auto singles = MandarinPinyinDict::parseSingles(
        single(0x4E2D, {"zhōng", "zhòng"}) + single(0x884C, {"xíng"}) + single(0x884C, {"háng", "xíng"}) +
        single(0x20, {}) + single(0xD800, {""}) + single(0x110000, {"a"}));
    EXPECT_EQ(singles.at(0x4E2D), (Readings{"zhōng", "zhòng"}));
    EXPECT_EQ(singles.at(0x884C), (Readings{"háng", "xíng"}));
    EXPECT_EQ(singles.at(0x20), Readings{});
    EXPECT_EQ(singles.at(0xD800), Readings{""});
    EXPECT_EQ(singles.at(0x110000), Readings{"a"});
    EXPECT_TRUE(MandarinPinyinDict::parseSingles("").empty());
}

TEST(MandarinPinyinDictTest, ParsesPhrasesAndCountsCharacters) {
    const auto phrases = MandarinPinyinDict::parsePhrases(
        phrase("银行", {"yín", "háng"}) + phrase("", {"a"}) + phrase("e\u0301", {"x"}) + phrase("\u00e9", {"é"}) +
        phrase("中华人民", {"zhōng", "huá", "rén", "mín"}));
    EXPECT_EQ(phrases.at("银行"), (Readings{"yín", "háng"}));
    EXPECT_EQ(phrases.at(""), Readings{"a"});
    EXPECT_EQ(phrases.at("\u00e9"), Readings{"é"});
    EXPECT_EQ(phrases.size(), 4u);

    const MandarinPinyinDict dict(phrases, {});
    EXPECT_EQ(dict.maxPhraseCharCount(), 4);
    EXPECT_EQ(MandarinPinyinDict({}, {}).maxPhraseCharCount(), 1);
}

TEST(MandarinPinyinDictTest, RejectsMalformedFiles) {
    const auto good = single(0x4E2D, {"zhōng"});
    const std::pair<std::string, const char*> singles[] = {
        {good + "x", "singles"},
        {good.substr(0, 4), "singles"},
        {single(0x4E2D, {"a", "b"}).substr(0, 7), "singles pinyin"},
        {good.substr(0, good.size() - 1), "singles pinyin payload"},
        {single(0x4E2D, {"\xff"}), "singles pinyin utf8"},
    };
    for (const auto& [bytes, place] : singles)
        EXPECT_EQ(failure(MandarinPinyinDict::parseSingles, bytes), std::string("Mandarin G2P dict ") + place + " is truncated");

    const auto tenBytes = std::string{10, 0} + "123456789";
    const std::pair<std::string, const char*> phrases[] = {
        {phrase("银行", {"yín"}) + "x", "phrases"},
        {tenBytes, "phrases payload"},
        {phrase("\xff\xfe", {"x", "y"}).substr(0, 5), "phrases utf8"},
        {phrase("银行", {"yín", "háng"}).substr(0, 14), "phrases pinyin"},
        {phrase("银行", {"yín"}).substr(0, 11), "phrases pinyin payload"},
        {phrase("银行", {"\xc3"}), "phrases pinyin utf8"},
    };
    for (const auto& [bytes, place] : phrases)
        EXPECT_EQ(failure(MandarinPinyinDict::parsePhrases, bytes), std::string("Mandarin G2P dict ") + place + " is truncated");
}

TEST(MandarinPinyinDictTest, LoadsBothFiles) {
    platform::TemporaryFolder folder;
    const auto singlesFile = folder.path() / "pinyin_single.bin";
    const auto phrasesFile = folder.path() / "pinyin_phrases.bin";
    std::ofstream(singlesFile, std::ios::binary) << single(0x4E2D, {"zhōng"});
    std::ofstream(phrasesFile, std::ios::binary) << phrase("银行", {"yín", "háng"});
    const auto dict = MandarinPinyinDict::load(singlesFile, phrasesFile);
    EXPECT_EQ(dict.singles().at(0x4E2D), Readings{"zhōng"});
    EXPECT_EQ(dict.phrases().at("银行"), (Readings{"yín", "háng"}));
    EXPECT_EQ(dict.maxPhraseCharCount(), 2);

    EXPECT_THROW(MandarinPinyinDict::load(singlesFile, folder.path() / "missing.bin"), platform::FileError);
    std::ofstream(singlesFile, std::ios::binary) << "x";
    // A malformed singles file fails before the (missing) phrases file is read.
    EXPECT_THROW(MandarinPinyinDict::load(singlesFile, folder.path() / "missing.bin"), MandarinPinyinDict::LoadError);
}

}  // namespace
}  // namespace kestrune::tts
