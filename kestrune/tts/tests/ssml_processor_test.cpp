#include <gtest/gtest.h>


#include "kestrune/tts/ssml/ssml_processor.hpp"
#include "kestrune/tts/ssml/ssml_tag_parser.hpp"

namespace kestrune::tts {
namespace {

struct ProcessCase {
    std::string input;
    std::string text;
    std::vector<std::int64_t> indexes;  // of the overrides, in result order
};

TEST(SSMLProcessor, ReplacesTagsAndCountsWordsBeforeEachPhonemeTag) {
    const ProcessCase cases[] = {
        {"Hello world", "Hello world", {}},
        {"<speak>Hello</speak>", "<speak>Hello</speak>", {}},
        {"I use <sub alias=\"World Wide Web\">WWW</sub> daily", "I use World Wide Web daily", {}},
        {"On <say-as interpret-as=\"date\" format=\"dmy\">25/12/2024</say-as>",
         "On twenty-fifth December twenty twenty-four", {}},
        {"<sub alias=\"World Wide Web\">WWW</sub> is <phoneme ph=\"k u l\">cool</phoneme>", "World Wide Web is cool", {4}},
        {"<sub>WWW</sub>", "<sub>WWW</sub>", {}},
        {"don't <phoneme ph=\"s t ɑ p\">stop</phoneme>", "don't stop", {1}},
        {"well-known <phoneme ph=\"f æ k t\">fact</phoneme>", "well-known fact", {2}},
        {"<PHONEME PH='a'>x</phoneme> <say-as interpret-as=\"cardinal\">7</SAY-AS>", "x seven", {0}},
        {"<phoneme alphabet=\"ipa\" ph=\"a'>x</phoneme>", "x", {0}},
        {"<phoneme graph=\"a\">x</phoneme>", "<phoneme graph=\"a\">x</phoneme>", {}},
        {"<say-as interpret-as=\"x\"><sub alias=\"y\">z</sub></say-as>", "<say-as interpret-as=\"x\">y</say-as>", {}},
        {"<phoneme ph=\"a\"/> x", "<phoneme ph=\"a\"/> x", {}},
        {"\U0001F600 <phoneme ph=\"a\">x</phoneme>", "\U0001F600 x", {1}},
        // A mark the tag's word begins with joins the character before it, but the word before still ends there.
        {"a.<phoneme ph=\"x\">\u0301b</phoneme>", "a.\u0301b", {1}},
        {"a<phoneme ph=\"x\">\u0301b</phoneme> c <phoneme ph=\"y\">d</phoneme>", "a\u0301b c d", {0, 2}},
    };
    for (const auto& c : cases) {
        const SSMLProcessingResult result = SSMLProcessor::process(c.input);
        EXPECT_EQ(result.text, c.text) << c.input;
        std::vector<std::int64_t> indexes;
        for (const auto& entry : result.phoneticOverrides) indexes.push_back(entry.wordIndex);
        EXPECT_EQ(indexes, c.indexes) << c.input;
    }
}

TEST(SSMLProcessor, DescribesThePhonemesOfATag) {
    const auto result = SSMLProcessor::process("Say <phoneme ph=\"h ə l oʊ\">hello</phoneme> now.");
    EXPECT_EQ(result.text, "Say hello now.");
    ASSERT_EQ(result.phoneticOverrides.size(), 1u);
    const TtsPhoneticOverride& entry = result.phoneticOverrides[0];
    EXPECT_EQ(entry.wordIndex, 1);
    EXPECT_EQ(entry.tokens, (std::vector<std::string>{"h", "ə", "l", "oʊ"}));
    EXPECT_EQ(entry.scalarTokens, (std::vector<std::string>{"h", " ", "ə", " ", "l", " ", "o", "ʊ"}));
    EXPECT_EQ(entry.raw, "h ə l oʊ");
    EXPECT_EQ(entry.word, "hello");
}

TEST(SSMLProcessor, KeepsTheLaterTagFirstOnEqualWordIndex) {
    const auto result =
        SSMLProcessor::process("<phoneme ph=\"f u\">foo</phoneme><phoneme ph=\"b ɑ r\">bar</phoneme>");
    EXPECT_EQ(result.text, "foobar");
    ASSERT_EQ(result.phoneticOverrides.size(), 2u);
    EXPECT_EQ(result.phoneticOverrides[0].word, "bar");
    EXPECT_EQ(result.phoneticOverrides[1].word, "foo");
    EXPECT_EQ(result.phoneticOverrides[0].wordIndex, 0);
    EXPECT_EQ(result.phoneticOverrides[1].wordIndex, 0);
}

TEST(SSMLProcessor, KeepsContentSpacesButTrimsTheWord) {
    const auto result = SSMLProcessor::process("a <phoneme ph=\" h aɪ \"> hi </phoneme> b");
    EXPECT_EQ(result.text, "a  hi  b");
    ASSERT_EQ(result.phoneticOverrides.size(), 1u);
    EXPECT_EQ(result.phoneticOverrides[0].word, "hi");
    EXPECT_EQ(result.phoneticOverrides[0].tokens, (std::vector<std::string>{"h", "aɪ"}));
    EXPECT_EQ(result.phoneticOverrides[0].raw, " h aɪ ");
}

TEST(SSMLProcessor, EmptyPhonemeStringIsOneEmptyToken) {
    const auto result = SSMLProcessor::process("<phoneme ph=\"\">x</phoneme>");
    ASSERT_EQ(result.phoneticOverrides.size(), 1u);
    EXPECT_EQ(result.phoneticOverrides[0].tokens, std::vector<std::string>{""});
    EXPECT_TRUE(result.phoneticOverrides[0].scalarTokens.empty());
}

TEST(SSMLProcessor, CountsTheWordsBeforeEveryTagOfALongText) {
    // 16,000 tags in half a megabyte: the words counted again for each tag took tens of seconds.
    constexpr int tags = 16000;
    std::string text;
    for (int i = 0; i < tags; ++i) text += "word <phoneme ph=\"a\">b</phoneme> ";
    const auto result = SSMLProcessor::process(text);
    ASSERT_EQ(result.phoneticOverrides.size(), std::size_t(tags));
    EXPECT_EQ(result.phoneticOverrides.front().wordIndex, 1);
    EXPECT_EQ(result.phoneticOverrides[tags / 2].wordIndex, tags + 1);
    EXPECT_EQ(result.phoneticOverrides.back().wordIndex, 2 * tags - 1);
}

TEST(SSMLTagParser, ReadsAttributesAndOrdersLatestFirst) {
    const auto tags = SSMLTagParser::parse(
        "<say-as interpret-as='date'>1/2/2000</say-as> <sub alias=\"b\">a</sub> <phoneme ph=\"x\">y</phoneme>");
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<SSMLParsedTag::Phoneme>(tags[0].type));
    EXPECT_TRUE(std::holds_alternative<SSMLParsedTag::Sub>(tags[1].type));
    const auto& sayAs = std::get<SSMLParsedTag::SayAs>(tags[2].type);
    EXPECT_EQ(sayAs.interpretAs, "date");
    EXPECT_EQ(sayAs.format, std::nullopt);
    EXPECT_EQ(tags[2].range.lower, 0u);
    EXPECT_EQ(std::get<SSMLParsedTag::Phoneme>(tags[0].type).alphabet, "ipa");
}

}  // namespace
}  // namespace kestrune::tts
