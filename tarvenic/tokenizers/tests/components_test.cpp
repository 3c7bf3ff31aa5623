#include <gtest/gtest.h>

#include "tarvenic/tokenizers/decoders.hpp"
#include "tarvenic/tokenizers/normalizers.hpp"
#include "tarvenic/tokenizers/post_processors.hpp"
#include "tarvenic/tokenizers/pre_tokenizers.hpp"
#include "tarvenic/tokenizers/tests/fixtures.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {
namespace {

using Tokens = std::vector<std::string>;
using fixtures::tree;

const std::string G = "\xC4\xA0";       // Ġ, the byte-level space
const std::string C = "\xC4\x8A";       // Ċ, the byte-level line feed
using fixtures::spaceMark;

// Pre-tokenizers

struct PreTokenizerCase {
    std::string section;
    std::string text;
    bool firstSection;
    Tokens pieces;
};

class PreTokenizers : public testing::TestWithParam<PreTokenizerCase> {};

TEST_P(PreTokenizers, CutTextIntoPieces) {
    const auto& c = GetParam();
    const auto preTokenizer = PreTokenizerFactory::fromConfig(tree(c.section));
    ASSERT_TRUE(preTokenizer) << c.section;
    const PreTokenizerOptions options =
        c.firstSection ? PreTokenizerOptions{PreTokenizerOption::firstSection} : PreTokenizerOptions{};
    EXPECT_EQ(preTokenizer->preTokenize(c.text, options), c.pieces) << c.section << " on '" << c.text << "'";
}

const std::string byteLevel = R"({"type": "ByteLevel"})";
const std::string byteLevelPrefix = R"({"type": "ByteLevel", "add_prefix_space": true})";
const std::string byteLevelNoRegex = R"({"type": "ByteLevel", "use_regex": false, "add_prefix_space": "t"})";
const std::string metaspace =
    R"({"type": "Metaspace", "replacement": "▁", "add_prefix_space": true, "prepend_scheme": "first"})";

INSTANTIATE_TEST_SUITE_P(
    Sections, PreTokenizers,
    testing::Values(
        PreTokenizerCase{byteLevel, "Hello world!", true, {"Hello", G + "world", "!"}},
        PreTokenizerCase{byteLevel, "I'm", true, {"I", "'m"}},
        PreTokenizerCase{byteLevel, "a  b", true, {"a", G, G + "b"}},
        PreTokenizerCase{byteLevel, "a\nb", true, {"a", C, "b"}},
        PreTokenizerCase{byteLevel, "\xC3\xB1", true, {"\xC3\x83\xC2\xB1"}},
        PreTokenizerCase{byteLevel, "", true, {}},
        PreTokenizerCase{byteLevelPrefix, "Hello world", true, {G + "Hello", G + "world"}},
        PreTokenizerCase{byteLevelPrefix, "I'm", true, {G + "I", G + "'m"}},
        PreTokenizerCase{byteLevelNoRegex, "", true, {G}},
        PreTokenizerCase{byteLevelNoRegex, "a b", true, {G + "a" + G + "b"}},
        PreTokenizerCase{metaspace, "Hello world", true, {spaceMark + "Hello", spaceMark + "world"}},
        PreTokenizerCase{metaspace, "Hello world", false, {"Hello", spaceMark + "world"}},
        PreTokenizerCase{metaspace, spaceMark + "Hi", true, {spaceMark + "Hi"}},
        PreTokenizerCase{R"({"type": "Metaspace"})", "a b c", true, {"a", " b", " c"}},
        PreTokenizerCase{R"({"type": "Split", "pattern": {"String": "-"}})", "a-b", true, {"a", "-", "b"}},
        PreTokenizerCase{R"({"type": "Split", "pattern": {"String": "-"}, "invert": true})", "a-b", true, {"a", "b"}},
        PreTokenizerCase{R"({"type": "Split", "pattern": {"String": "-"}})", "--a", true, {"-", "-", "a"}},
        PreTokenizerCase{R"({"type": "Split", "pattern": {"Regex": "\\d+"}, "invert": true})", "a12b", true,
                         {"a", "12", "b"}},
        PreTokenizerCase{R"({"type": "Split"})", "a-b", true, {"a-b"}},
        PreTokenizerCase{R"({"type": "Whitespace"})", "  a b  ", true, {"a", "b"}},
        PreTokenizerCase{R"({"type": "WhitespaceSplit"})", "a\tb", true, {"a", "b"}},
        PreTokenizerCase{R"({"type": "BertPreTokenizer"})", "Hi, you!", true, {"Hi", ",", "you", "!"}},
        PreTokenizerCase{R"({"type": "Punctuation"})", "Hi, you", true, {"Hi", ",", " you"}},
        PreTokenizerCase{R"({"type": "Digits"})", "abc123", true, {"abc", "123"}},
        PreTokenizerCase{R"({"type": "Digits", "individual_digits": true})", "abc123", true, {"abc", "1", "2", "3"}},
        PreTokenizerCase{R"({"type": "Sequence", "pretokenizers": [{"type": "ByteLevel"}, {"kind": "x"}]})",
                         "Hello world!", true, {"Hello", G + "world", "!"}},
        PreTokenizerCase{R"({"type": "Sequence", "pretokenizers": [{"type": "Whitespace"}, {"type": "Digits"}]})",
                         "ab12 c", true, {"ab", "12", "c"}}));

// Decoders

struct DecoderCase {
    std::string section;
    Tokens tokens;
    Tokens decoded;
};

class Decoders : public testing::TestWithParam<DecoderCase> {};

TEST_P(Decoders, TurnTokensBackIntoText) {
    const auto& c = GetParam();
    const auto decoder = DecoderFactory::fromConfig(tree(c.section), std::unordered_set<std::string>{"<|endoftext|>"});
    ASSERT_TRUE(decoder) << c.section;
    EXPECT_EQ(decoder->decode(c.tokens), c.decoded) << c.section;
}

const std::string fffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Sections, Decoders,
    testing::Values(
        DecoderCase{byteLevel, {"Hello", G + "world"}, {"Hello world"}},
        DecoderCase{byteLevel, {"Hi", "<|endoftext|>", G + "there"}, {"Hi", "<|endoftext|>", " there"}},
        DecoderCase{byteLevel, {"\xC3\x83"}, {fffd}},
        DecoderCase{byteLevel, {"\xC3\x83", "\xC2\xB1"}, {"\xC3\xB1"}},
        DecoderCase{byteLevel, {}, {}},
        DecoderCase{R"({"type": "Sequence", "decoders": [{"type": "ByteLevel"}]})", {"<|endoftext|>"},
                    {"<|endoftext|>"}},
        DecoderCase{R"({"type": "WordPiece", "prefix": "##", "cleanup": true})", {"Hello", "##world", "!"},
                    {"Hello", "world", "!"}},
        DecoderCase{R"({"type": "WordPiece", "prefix": "##"})", {"Hello", "##world", "!"}, {"Hello", "world", " !"}},
        DecoderCase{R"({"type": "WordPiece", "prefix": "##"})", {"##a", "b"}, {"##a", " b"}},
        DecoderCase{R"({"type": "WordPiece", "prefix": "##", "cleanup": true})", {"I", "do not"}, {"I", " don't"}},
        DecoderCase{R"({"type": "WordPiece", "prefix": "##"})", {}, {}},
        DecoderCase{R"({"type": "ByteFallback"})", {"<0x41>", "b"}, {"A", "b"}},
        DecoderCase{R"({"type": "ByteFallback"})", {"x", "<0xC3>", "<0xB1>"}, {"x", "\xC3\xB1"}},
        DecoderCase{R"({"type": "ByteFallback"})", {"<0xZZ>", "<0x4>", "<0xC3>"}, {"<0xZZ>", "<0x4>", fffd}},
        DecoderCase{R"({"type": "ByteFallback"})", {}, {}},
        DecoderCase{R"({"type": "Fuse"})", {"a", "b"}, {"ab"}},
        DecoderCase{R"({"type": "Fuse"})", {}, {""}},
        DecoderCase{R"({"type": "Strip", "content": " ", "start": 1, "stop": 0})", {"  a "}, {" a "}},
        DecoderCase{R"({"type": "Strip", "content": "x", "start": 5, "stop": 1})", {"xxaxx", "xx"}, {"ax", ""}},
        DecoderCase{R"({"type": "Metaspace", "replacement": "▁", "add_prefix_space": true})",
                    {spaceMark + "Hello", spaceMark + "world"}, {"Hello", " world"}},
        DecoderCase{R"({"type": "Metaspace"})", {"a_b"}, {"a b"}},
        DecoderCase{R"({"type": "Replace", "pattern": {"String": "▁"}, "content": " "})", {spaceMark + "a" + spaceMark + "b"},
                    {" a b"}},
        DecoderCase{R"json({"type": "Replace", "pattern": {"Regex": "(a)(b)"}, "content": "$2$1"})json", {"ab"}, {"ba"}},
        DecoderCase{R"({"type": "Replace", "pattern": {"String": "x"}})", {"x"}, {"x"}}));

// Post-processors

struct PostProcessorCase {
    std::string section;
    Tokens tokens;
    std::optional<Tokens> pair;
    bool addSpecialTokens;
    Tokens result;
};

class PostProcessors : public testing::TestWithParam<PostProcessorCase> {};

TEST_P(PostProcessors, FrameTokensWithSpecialTokens) {
    const auto& c = GetParam();
    const auto processor = PostProcessorFactory::fromConfig(tree(c.section));
    ASSERT_TRUE(processor) << c.section;
    EXPECT_EQ(processor->postProcess(c.tokens, c.pair, c.addSpecialTokens), c.result) << c.section;
}

const std::string templateSection = R"({"type": "TemplateProcessing",
    "single": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A"}}, {"SpecialToken": {"id": "</s>"}}],
    "pair": [{"Sequence": {"id": "A"}}, {"SpecialToken": {"id": "|"}}, {"Sequence": {"id": "B"}}]})";
const std::string bertSection = R"({"type": "BertProcessing", "sep": ["[SEP]", 102], "cls": ["[CLS]", 101]})";
const std::string robertaSection = R"({"type": "RobertaProcessing", "sep": ["</s>", 2], "cls": ["<s>", 0]})";

INSTANTIATE_TEST_SUITE_P(
    Sections, PostProcessors,
    testing::Values(
        PostProcessorCase{templateSection, {"a", "b"}, std::nullopt, true, {"<s>", "a", "b", "</s>"}},
        PostProcessorCase{templateSection, {"a", "b"}, std::nullopt, false, {"a", "b"}},
        PostProcessorCase{templateSection, {"a"}, Tokens{"b"}, true, {"a", "|", "b"}},
        PostProcessorCase{R"({"type": "TemplateProcessing", "single": [{"Sequence": {"id": "B"}}], "pair": []})",
                          {"a"}, std::nullopt, true, {}},
        PostProcessorCase{R"({"type": "TemplateProcessing", "single": [], "pair": []})", {"a"}, std::nullopt, true, {}},
        PostProcessorCase{bertSection, {"a"}, std::nullopt, true, {"[CLS]", "a", "[SEP]"}},
        PostProcessorCase{bertSection, {"a"}, Tokens{"b"}, true, {"[CLS]", "a", "[SEP]", "b", "[SEP]"}},
        PostProcessorCase{bertSection, {"a"}, Tokens{}, true, {"[CLS]", "a", "[SEP]"}},
        PostProcessorCase{bertSection, {"a"}, Tokens{"b"}, false, {"a", "b"}},
        PostProcessorCase{robertaSection, {"a"}, std::nullopt, true, {"<s>", "a", "</s>"}},
        PostProcessorCase{robertaSection, {"a"}, Tokens{"b"}, true, {"<s>", "a", "</s>", "</s>", "b", "</s>"}},
        PostProcessorCase{robertaSection, {"a"}, Tokens{"b"}, false, {"a", "b"}},
        PostProcessorCase{robertaSection, {"  a  ", " a", " ", "  ", "   "}, std::nullopt, false,
                          {" a ", " a", " ", "", ""}},
        PostProcessorCase{R"({"type": "RobertaProcessing", "sep": ["</s>", 2], "cls": ["<s>", 0],
                              "add_prefix_space": false})",
                          {"  a  "}, std::nullopt, false, {"a"}},
        PostProcessorCase{R"({"type": "RobertaProcessing", "sep": ["</s>", 2], "cls": ["<s>", 0],
                              "trim_offsets": false})",
                          {"  a  "}, std::nullopt, false, {" a "}},
        PostProcessorCase{R"({"type": "ByteLevel"})", {"a"}, Tokens{"b"}, true, {"a"}},
        PostProcessorCase{R"({"type": "Sequence", "processors": [)" + templateSection + R"(, {"type": "ByteLevel"}, 7]})",
                          {"a"}, std::nullopt, true, {"<s>", "a", "</s>"}}));

// Normalizers

struct NormalizerCase {
    std::string section;
    std::string text;
    std::string normalized;
};

class Normalizers : public testing::TestWithParam<NormalizerCase> {};

TEST_P(Normalizers, RewriteText) {
    const auto& c = GetParam();
    const auto normalizer = NormalizerFactory::fromConfig(tree(c.section));
    ASSERT_TRUE(normalizer) << c.section;
    EXPECT_EQ(normalizer->normalize(c.text), c.normalized) << c.section << " on '" << c.text << "'";
}

const std::string tilde = "\xEF\xBD\x9E";  // fullwidth tilde

INSTANTIATE_TEST_SUITE_P(
    Sections, Normalizers,
    testing::Values(
        NormalizerCase{R"({"type": "Bert"})", "H\xC3\xA9llo\tW\xC3\xB6rld", "hello world"},
        NormalizerCase{R"({"type": "BertNormalizer", "lowercase": false})", "H\xC3\xA9llo", "H\xC3\xA9llo"},
        NormalizerCase{R"({"type": "Bert"})", "a\r\nb\xE2\x80\x8B" "c\x07", "a bc"},
        NormalizerCase{R"({"type": "Bert"})", "中文", " 中  文 "},
        NormalizerCase{R"({"type": "Precompiled"})", "a\xE2\x80\x8B" "b", "a b"},
        NormalizerCase{R"({"type": "Precompiled"})", "a" + tilde + "b", "a" + tilde + "b"},
        NormalizerCase{R"({"type": "Precompiled"})", tilde + "a" + tilde + tilde + "b" + tilde, "a" + tilde + "b"},
        NormalizerCase{R"({"type": "Precompiled"})", "\xEF\xAC\x81", "fi"},
        NormalizerCase{R"({"type": "StripAccents"})", "e\xCC\x81", "\xC3\xA9"},
        NormalizerCase{R"({"type": "NFD"})", "\xC3\xA9", "e\xCC\x81"},
        NormalizerCase{R"({"type": "NFKC"})", "\xEF\xAC\x81", "fi"},
        NormalizerCase{R"({"type": "Strip"})", "  a b  ", "a b"},
        NormalizerCase{R"({"type": "Strip", "strip_right": false})", "  a b  ", "a b  "},
        NormalizerCase{R"({"type": "Prepend", "prepend": "▁"})", "", spaceMark},
        NormalizerCase{R"({"type": "Lowercase", "extra": [1, 2]})", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},
        NormalizerCase{R"({"type": "Replace", "pattern": {"String": " "}, "content": "▁"})", "a b", "a" + spaceMark + "b"},
        NormalizerCase{R"({"type": "Sequence", "normalizers": [{"type": "Lowercase"}, {"type": "Prepend", "prepend": "_"}, {}]})",
                       "AB", "_ab"}));

// Construction failures

struct FailureCase {
    std::string kind;
    std::string section;
    std::string message;
};

class ComponentFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(ComponentFailures, ReportTheComponentsMessage) {
    const auto& c = GetParam();
    const hub::Config section = tree(c.section);
    try {
        if (c.kind == "pre") PreTokenizerFactory::fromConfig(section);
        if (c.kind == "decoder") DecoderFactory::fromConfig(section);
        if (c.kind == "post") PostProcessorFactory::fromConfig(section);
        if (c.kind == "normalizer") NormalizerFactory::fromConfig(section);
        ADD_FAILURE() << "accepted " << c.section;
    } catch (const TokenizerConfigurationError& error) {
        EXPECT_EQ(error.what(), c.message) << c.section;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ComponentFailures,
    testing::Values(
        FailureCase{"pre", R"({"type": "Unknown"})", "Unsupported PreTokenizer type: Unknown"},
        FailureCase{"pre", R"({"type": ""})", "Unsupported PreTokenizer type: "},
        FailureCase{"pre", R"({"type": "Sequence"})", "No pretokenizers in Sequence"},
        FailureCase{"decoder", R"({"type": "Nope"})", "Unsupported Decoder type: Nope"},
        FailureCase{"decoder", R"({"type": "Sequence", "decoders": {}})", "No decoders in Sequence"},
        FailureCase{"decoder", R"({"type": "WordPiece"})", "Missing `prefix` configuration for WordPieceDecoder."},
        FailureCase{"decoder", R"({"type": "Strip", "start": 1, "stop": 1})",
                    "Incorrect StripDecoder configuration: can't parse `content`."},
        FailureCase{"decoder", R"({"type": "Strip", "content": " ", "start": "1", "stop": 1})",
                    "Incorrect StripDecoder configuration: can't parse `start`."},
        FailureCase{"decoder", R"({"type": "Strip", "content": " ", "start": 1})",
                    "Incorrect StripDecoder configuration: can't parse `stop`."},
        FailureCase{"decoder", R"({"type": "Replace", "pattern": {"Regex": "(a"}, "content": ""})",
                    "Cannot build regexp from (a"},
        FailureCase{"post", R"({"type": "Other"})", "Unsupported PostProcessor type: Other"},
        FailureCase{"post", R"({"type": "TemplateProcessing"})", "Missing `single` processor configuration"},
        FailureCase{"post", R"({"type": "TemplateProcessing", "single": []})", "Missing `pair` processor configuration"},
        FailureCase{"post", R"({"type": "BertProcessing"})", "Missing `sep` processor configuration"},
        FailureCase{"post", R"({"type": "RobertaProcessing", "sep": ["</s>", 2]})", "Missing `cls` processor configuration"},
        FailureCase{"post", R"({"type": "RobertaProcessing", "sep": ["</s>", -1], "cls": ["<s>", 0]})",
                    "Missing `sep` processor configuration"},
        FailureCase{"post", R"({"type": "Sequence"})", "Missing `processors` configuration"},
        FailureCase{"normalizer", R"({"type": "Fancy"})", "Unsupported Normalizer type: Fancy"},
        FailureCase{"normalizer", R"({"type": "Sequence"})", "No normalizers in Sequence"},
        FailureCase{"normalizer", R"({"type": "Replace", "pattern": {"Regex": "["}, "content": ""})",
                    "Cannot build regexp from ["}));

TEST(ComponentFactories, AbsentSectionsBuildNothing) {
    for (const std::string section : {"null", "{}", R"({"type": 3})"}) {
        EXPECT_FALSE(PreTokenizerFactory::fromConfig(tree(section))) << section;
        EXPECT_FALSE(DecoderFactory::fromConfig(tree(section))) << section;
        EXPECT_FALSE(PostProcessorFactory::fromConfig(tree(section))) << section;
        EXPECT_FALSE(NormalizerFactory::fromConfig(tree(section))) << section;
    }
    EXPECT_FALSE(PreTokenizerFactory::fromConfig(std::nullopt));
}

}  // namespace
}  // namespace tarvenic::tokenizers
