#include "kestrune/tts/neu_tts/tokenizer/neu_tts_bpe_tokenizer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stop_token>

#include "kestrune/tts/neu_tts/neu_tts_prompt.hpp"
#include "kestrune/tts/neu_tts/tests/neu_tts_fixtures.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using namespace neu_tts_test;
using chatterbox_test::writeBytes;

class NeuTtsTokenizerTest : public ::testing::Test {
protected:
    NeuTtsBpeTokenizer tokenizer(const nlohmann::json& description) const {
        writeBytes(folder.path() / "tokenizer.json", description.dump());
        return NeuTtsBpeTokenizer(folder.path() / "tokenizer.json");
    }
    static std::vector<int64_t> bytes(std::string_view text) {
        return std::vector<int64_t>(reinterpret_cast<const unsigned char*>(text.data()),
                                    reinterpret_cast<const unsigned char*>(text.data()) + text.size());
    }
    std::string error(const nlohmann::json& description) const {
        try {
            tokenizer(description);
        } catch (const NeuTtsBpeTokenizer::TokenizerError& e) {
            return e.what();
        }
        return "(no error)";
    }

    test_support::ml::TempDir folder;
};

TEST_F(NeuTtsTokenizerTest, TheFallbackPatternSplitsDigitsContractionsAndWords) {
    auto description = tokenizerDescription();
    description["model"]["vocab"]["20"] = 260;
    description["model"]["vocab"]["La"] = 261;
    description["model"]["vocab"]["bad"] = "string ids are skipped";
    description["model"]["merges"] = {"H i", "2 0", nlohmann::json::array({"L", "a"}), 17};
    const auto t = tokenizer(description);
    EXPECT_EQ(t.splitPattern(), NeuTtsBpeTokenizer::fallbackPattern);
    EXPECT_FALSE(t.vocab().contains("bad"));
    EXPECT_EQ(t.encode("2024"), bytes("2024"));  // four one-digit pieces: "2 0" never meets
    EXPECT_EQ(t.encode("Hello world"), bytes("Hello world"));
    // "'LL" splits off as a contraction whatever its case, so "L a" cannot merge across.
    EXPECT_EQ(t.encode("'LLama"), bytes("'LLama"));
    EXPECT_EQ(t.encode("Lama"), (std::vector<int64_t>{261, 'm', 'a'}));
    // Special-token text is ordinary text.
    EXPECT_EQ(t.encode("<|TEXT_PROMPT_START|>"), bytes("<|TEXT_PROMPT_START|>"));
}

TEST_F(NeuTtsTokenizerTest, TakesTheSplitPatternOfTheDescription) {
    auto description = tokenizerDescription();
    description["model"]["vocab"]["20"] = 260;
    description["model"]["merges"] = {"H i", "2 0"};
    description["pre_tokenizer"] = {{"type", "Sequence"},
                                    {"pretokenizers",
                                     {{{"type", "Split"}, {"pattern", {{"String", "x"}}}},
                                      {{"type", "Split"}, {"pattern", {{"Regex", "[0-9]{2}|\\S"}}}},
                                      {{"type", "ByteLevel"}}}}};
    EXPECT_EQ(tokenizer(description).encode("2024"), (std::vector<int64_t>{260, '2', '4'}));
    description["pre_tokenizer"] = {{"type", "Sequence"}, {"pretokenizers", {{{"type", "ByteLevel"}}}}};
    EXPECT_EQ(tokenizer(description).splitPattern(), NeuTtsBpeTokenizer::fallbackPattern);
}

TEST_F(NeuTtsTokenizerTest, RefusesDescriptionsWithoutTheirParts) {
    EXPECT_EQ(error(nlohmann::json::array({1})), "Malformed tokenizer.json: root is not an object");
    EXPECT_EQ(error({{"model", {{"merges", nlohmann::json::array()}}}}),
              "Malformed tokenizer.json: missing model.vocab");
    EXPECT_EQ(error({{"model", {{"vocab", nlohmann::json::object()}}}}),
              "Malformed tokenizer.json: missing model.merges");
    auto description = tokenizerDescription();
    description.erase("added_tokens");
    description["model"]["vocab"]["<|speech_0|>"] = 399;
    const auto t = tokenizer(description);
    EXPECT_TRUE(t.addedTokens().empty());
    EXPECT_EQ(NeuTtsPrompt::specialTokenId(t, "<|speech_0|>"), 399);
    // Both maps: the added token wins.
    description = tokenizerDescription();
    description["model"]["vocab"]["<|speech_0|>"] = 399;
    EXPECT_EQ(NeuTtsPrompt::specialTokenId(tokenizer(description), "<|speech_0|>"), speech0);
}

// A byte-order mark before the description reads as the description; ids past 64 signed bits
// and a key holding NUL are passed over or kept as written; a key of bytes that are no UTF-8
// refuses the file as JSON that is not well formed.
TEST_F(NeuTtsTokenizerTest, ReadsAByteOrderMarkAndPassesOverIdsPast64Bits) {
    auto description = tokenizerDescription();
    description["model"]["vocab"]["La"] = 261;
    description["model"]["merges"] = {"L a"};
    const std::string text = description.dump();
    const fs::path file = folder.path() / "tokenizer.json";
    std::string edited = text;
    const std::string la = "\"La\":261";
    edited.replace(edited.find(la), la.size(), "\"La\":261,\"L\\u0000a\":262,\"big\":18446744073709551615,\"huge\":18446744073709551616");
    writeBytes(file, "\xEF\xBB\xBF" + edited);
    const NeuTtsBpeTokenizer t(file);
    EXPECT_EQ(t.encode("Lama"), (std::vector<int64_t>{261, 'm', 'a'}));
    EXPECT_EQ(t.vocab().count(std::string("L\0a", 3)), 1u);
    EXPECT_FALSE(t.vocab().contains("big"));
    EXPECT_FALSE(t.vocab().contains("huge"));
    edited.replace(edited.find("\"big\""), 5, "\"\xff\xfe\"");
    writeBytes(file, edited);
    EXPECT_THROW(NeuTtsBpeTokenizer{file}, nlohmann::json::parse_error);
}

class NeuTtsPromptTest : public NeuTtsTokenizerTest {
protected:
    std::string promptError(const nlohmann::json& description, std::string_view text,
                            const NeuTtsPrompt::SpeakerReference& reference, std::string_view emotion) const {
        try {
            NeuTtsPrompt::buildIds(tokenizer(description), text, reference, emotion);
        } catch (const NeuTtsPrompt::PromptError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(NeuTtsPromptTest, LaysOutTheTextPromptAndTheReferenceSpeech) {
    const auto t = tokenizer(tokenizerDescription());
    const NeuTtsPrompt::SpeakerReference reference{{5, 0}, "Hi"};
    EXPECT_EQ(
        NeuTtsPrompt::buildIds(t, "Hi", reference, "neutral"),
        (std::vector<int64_t>{textPromptStart, 256, 32, 256, textPromptEnd, generationStart, speech0 + 5, speech0}));
    EXPECT_EQ(NeuTtsPrompt::buildIds(t, "Hi", reference, "happy"),
              (std::vector<int64_t>{textPromptStart, 256, happyTag, 256, textPromptEnd, generationStart, speech0 + 5,
                                    speech0}));
    EXPECT_EQ(NeuTtsPrompt::buildIds(t, "Hi", {{}, "Hi"}, "sad").back(), generationStart);
    // Curly quotes straightened, compatibility forms composed.
    EXPECT_EQ(NeuTtsPrompt::cleaned("\u2018a\u2019 \u201Cb\u201D \uFB01"), "'a' \"b\" fi");
    EXPECT_EQ(NeuTtsPrompt::cleaned("\u2019\u2019\u201C\u201D\u2019"), "''\"\"'");
    // A stop asked for ends the cleanup with the cancellation error; one never asked for changes nothing.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(NeuTtsPrompt::cleaned("\u2018a\u2019", stopped.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(NeuTtsPrompt::cleaned("\u2018a\u2019 \uFB01", std::stop_source().get_token()), "'a' fi");
    // A power in superscripts is said, where NFKC made it another number (x2, 10−11, 28); a
    // footnote's mark after a word is left to NFKC.
    const std::pair<const char*, const char*> powers[] = {
        {"x\u00B2 + y\u00B3", "x squared + y cubed"},
        {"9.81 m/s\u00B2", "9.81 m/s squared"},
        {"6.67\u00D710\u207B\u00B9\u00B9 N", "6.67\u00D710 to the power of minus 11 N"},
        {"2\u2078 values, (a+b)\u00B2", "2 to the power of 8 values, (a+b) squared"},
        {"Smith\u00B9 wrote", "Smith1 wrote"},
        {"\u00B2 alone", "2 alone"},
    };
    for (const auto& [text, said] : powers) EXPECT_EQ(NeuTtsPrompt::cleaned(text), said) << text;

    EXPECT_EQ(
        NeuTtsPrompt::extractCodes(t, {256, speech0 + 7, generationEnd, speech0, speech0 + 65535, speech0 + 65536, 3}),
        (std::vector<int64_t>{7, 0, 65535}));
    EXPECT_TRUE(NeuTtsPrompt::extractCodes(t, {1, 2, generationEnd}).empty());
}

TEST_F(NeuTtsPromptTest, SpeechTokenIdsAtTheLimitsOfTheIdRangeNeverOverflow) {
    constexpr int64_t maxId = std::numeric_limits<int64_t>::max(), minId = std::numeric_limits<int64_t>::min();
    auto description = tokenizerDescription({"<|speech_0|>"});
    description["added_tokens"].push_back({{"id", maxId}, {"content", "<|speech_0|>"}});
    const auto highest = tokenizer(description);
    // Ids past the range wrap, as the model's 32-bit input narrows them.
    const auto ids = NeuTtsPrompt::buildIds(highest, "Hi", {{0, 2}, "Hi"}, "neutral");
    EXPECT_EQ(std::vector<int64_t>(ids.end() - 2, ids.end()), (std::vector<int64_t>{maxId, minId + 1}));
    EXPECT_EQ(NeuTtsPrompt::extractCodes(highest, {minId, maxId, -1, 0}), std::vector<int64_t>{0});

    description = tokenizerDescription({"<|speech_0|>"});
    description["added_tokens"].push_back({{"id", minId}, {"content", "<|speech_0|>"}});
    EXPECT_EQ(NeuTtsPrompt::extractCodes(tokenizer(description), {maxId, 1, minId + 65535, minId + 65536}),
              std::vector<int64_t>{65535});
}

TEST_F(NeuTtsPromptTest, RefusesUnknownNamesMissingTokensAndLongPrompts) {
    const NeuTtsPrompt::SpeakerReference reference{{1}, "Hi"};
    EXPECT_EQ(promptError(tokenizerDescription(), "Hi", reference, "Happy"),
              "Unknown emotion 'Happy'. Available: angry, disgusted, fearful, happy, neutral, sad, surprised");
    EXPECT_EQ(NeuTtsPrompt::PromptError::unknownSpeaker("robot").what(),
              std::string("Unknown speaker 'robot'. Available: emily, paul, sophie, steven"));
    EXPECT_EQ(promptError(tokenizerDescription({"<|SAD|>"}), "Hi", reference, "sad"),
              "Special token <|SAD|> missing from tokenizer vocabulary");
    EXPECT_EQ(promptError(tokenizerDescription({"<|SAD|>"}), "Hi", reference, "angry"), "(no error)");
    // "Hi Hi" is 3 ids: 6 around the codes.
    const NeuTtsPrompt::SpeakerReference fits{std::vector<int64_t>(762, 9), "Hi"};
    EXPECT_EQ(promptError(tokenizerDescription(), "Hi", fits, "neutral"), "(no error)");
    const NeuTtsPrompt::SpeakerReference tooLong{std::vector<int64_t>(763, 9), "Hi"};
    EXPECT_EQ(promptError(tokenizerDescription(), "Hi", tooLong, "neutral"),
              "Prompt is 769 tokens; prefill window is 768. Use shorter text.");
}

TEST_F(NeuTtsPromptTest, ReadsSpeakerReferences) {
    writeReference(folder.path() / "a.json", {4, 65535}, "Hello");
    const auto reference = NeuTtsPrompt::SpeakerReference::load(folder.path() / "a.json");
    EXPECT_EQ(reference.codes, (std::vector<int64_t>{4, 65535}));
    EXPECT_EQ(reference.text, "Hello");
    EXPECT_EQ(reference.json(), R"({"codes":[4,65535],"text":"Hello"})");
    writeBytes(folder.path() / "b.json", R"({"codes": [1]})");
    EXPECT_THROW(NeuTtsPrompt::SpeakerReference::load(folder.path() / "b.json"), nlohmann::json::exception);
    writeReference(folder.path() / "c.json", {70000}, "x");
    EXPECT_THROW(NeuTtsPrompt::SpeakerReference::load(folder.path() / "c.json"), nlohmann::json::exception);
}

// Codes that are no whole number of 64 bits are refused as they stand, not cut to one.
TEST_F(NeuTtsPromptTest, RefusesCodesThatAreNotWholeNumbers) {
    for (const char* codes : {"[88888888888888888888888888888888888888888, 1]", "[18446744073709551615]", "[3.5]", "[\"4\"]", "4"}) {
        SCOPED_TRACE(codes);
        writeBytes(folder.path() / "r.json", std::string(R"({"codes": )") + codes + R"(, "text": "Hi"})");
        EXPECT_THROW(NeuTtsPrompt::SpeakerReference::load(folder.path() / "r.json"), nlohmann::json::exception);
    }
    writeBytes(folder.path() / "r.json", R"({"codes": [65535, 0], "text": "Hi"})");
    EXPECT_EQ(NeuTtsPrompt::SpeakerReference::load(folder.path() / "r.json").codes, (std::vector<int64_t>{65535, 0}));
}

}  // namespace
}  // namespace kestrune::tts
