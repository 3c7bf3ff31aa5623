#include <gtest/gtest.h>

#include <stdexcept>
#include <stop_token>

#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

using Tokens = KokoroAneEnglishPhonemizer::Tokens;
using testing::failure;

class KokoroAneEnglishPhonemizerTest : public ::testing::Test {
protected:
    KokoroAneEnglishPhonemizer phonemizer{
        {{"hello", {"h", "ə", "l", "ˈ", "O"}},
         {"world", {"w", "ˈ", "ɜ", "ɹ", "l", "d"}},
         {"cat", {"k", "ˈ", "æ", "t"}},
         {"bus", {"b", "ˈ", "ʌ", "s"}},
         {"dog", {"d", "ˈ", "ɔ", "ɡ"}},
         {"mother", {"m", "ˈ", "ʌ", "ð", "ɚ"}},
         {"in", {"ˈ", "ɪ", "n"}},
         {"law", {"l", "ˈ", "ɔ"}},
         {"don't", {"d", "ˈ", "O", "n", "t"}},
         {"'twas", {"t", "w", "ˈ", "ʌ", "z"}},
         {"us", {"ˈ", "ʌ", "s"}},
         {"ai", {"ˈ", "I"}},
         {"silent", {}}},
        {{"F", {"ˈ", "ɛ", "f"}}, {"B", {"b", "ˈ", "i"}}, {"I", {"ˈ", "I"}}, {"U", {"j", "ˈ", "u"}},
         {"S", {"ˈ", "ɛ", "s"}}, {"NASA", {"n", "ˈ", "æ", "s", "ə"}}},
        {},
        {",", "!", ".", "'"}};

    std::vector<std::string> asked;
    std::string phonemize(std::string_view text) {
        return phonemizer.phonemize(text, [this](const std::string& key) -> std::optional<Tokens> {
            asked.push_back(key);
            if (key == "boom") throw std::runtime_error("model failed");
            if (key == "zorp") return Tokens{"z", "ˈ", "ɔ", "ɹ", "p"};
            return std::nullopt;
        });
    }
};

TEST_F(KokoroAneEnglishPhonemizerTest, ResolvesWordsInOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Hello, world!", "həlˈO, wˈɜɹld!"},
        {"...", "..."},
        {", hello", ", həlˈO"},
        {"US us", "jˈu ˈɛs ˈʌs"},           // the override reads letters; lower case is a plain word
        {"FBI", "ˈɛf bˈi ˈI"},
        {"SFBU", "ˈɛs ˈɛf bˈi jˈu"},        // short capitals that make no word: spelled
        {"NASA", "nˈæsə"},
        {"don’t 'twas", "dˈOnt twˈʌz"},
        {"'hello'", "' həlˈO'"},
        {"cat's bus's dog's", "kˈæts bˈʌsᵻz dˈɔɡz"},
        {"mother-in-law's", "mˈʌðɚ ˈɪn lˈɔz"},
        {"zorp", "zˈɔɹp"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(phonemize(text), phonemes) << text;
}

// A unit's plural the lexicon lacks was dropped ("parsecs" had no sound): the singular's
// reading takes the plural's ending; a word the lexicon lacks in both numbers still goes to
// the fallback.
TEST_F(KokoroAneEnglishPhonemizerTest, ReadsARegularPluralByItsSingular) {
    EXPECT_EQ(phonemize("cats dogs mothers laws"), "kˈæts dˈɔɡz mˈʌðɚz lˈɔz");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(phonemize("cats zorps Dogs"), "kˈæts");
    EXPECT_EQ(asked, (std::vector<std::string>{"zorps", "dogs"}));
}

TEST_F(KokoroAneEnglishPhonemizerTest, SendsTheKeyOfWhatNothingElseKnowsToTheFallback) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"xyz's", {"xyz's"}},
        {"co-op", {"co", "coop"}},  // the first unresolved piece ends the compound
        {"abc--", {"abc"}},
        {"Fbi ABCDEF", {"fbi", "abcdef"}},
        {"BUSI SUBIS", {"busi", "subis"}},  // short capitals that make a word: not spelled
        {"silent", {"silent"}},  // an empty entry hides the later maps
        {"-- --", {}},
    };
    for (const auto& [text, keys] : cases) {
        asked.clear();
        failure([&] { phonemize(text); });
        EXPECT_EQ(asked, keys) << text;
    }
    EXPECT_EQ(failure([&] { phonemize("boom"); }), "model failed");
}

// A stop that comes while a long text is read (here asked by the fallback at the first word it is
// given) ends the reading of the words the lexicon holds after it, which never reach the fallback.
TEST_F(KokoroAneEnglishPhonemizerTest, AStopDuringALongTextEndsItWithTheCancellationError) {
    std::string text = "zorp";
    while (text.size() < 20'000) text += " hello, world cat's";
    std::stop_source stop;
    const auto stopping = [&](const std::string&) -> std::optional<Tokens> {
        stop.request_stop();
        return Tokens{"z"};
    };
    std::string phonemes;
    EXPECT_THROW(phonemes = phonemizer.phonemize(text, stopping, stop.get_token()), tarvenic::hub::CancellationError);
    EXPECT_TRUE(phonemes.empty());
    // Never asked: read to its end as without a stop.
    const auto answering = [](const std::string&) -> std::optional<Tokens> { return Tokens{"z"}; };
    EXPECT_EQ(phonemizer.phonemize(text, answering, std::stop_source().get_token()), phonemizer.phonemize(text, answering));
    // A text of megabytes is split into words a piece at a time, which reads as it does whole:
    // apostrophes, marks and words that open with one stay as they are.
    for (const std::string unit : {"don't 'twas cat's, hello", "mother-in-law's 'hello' world!", "US us zorp"}) {
        std::string repeated, expected;
        const std::string once = phonemize(unit);
        while (repeated.size() < 70'000) {  // past one piece
            repeated += (repeated.empty() ? "" : " ") + unit;
            expected += (expected.empty() ? "" : " ") + once;
        }
        EXPECT_EQ(phonemize(repeated), expected) << unit;
    }
}

TEST_F(KokoroAneEnglishPhonemizerTest, FailsWithoutAnyOutput) {
    EXPECT_EQ(failure([&] { phonemize("  \n"); }), "KokoroAne input processing failed: (empty input)");
    EXPECT_EQ(failure([&] { phonemize(" § "); }),
              "KokoroAne input processing failed: produced no phonemes for input '§'");
    EXPECT_EQ(KokoroAneEnglishPhonemizer::normalizeKey("Rock-n-Roll"), "rocknroll");
    EXPECT_EQ(KokoroAneEnglishPhonemizer::splitWords("dogs' it's -x"),
              (std::vector<std::string>{"dogs", "'", "it's", "-x"}));
    // A dropped g and the elided words keep their apostrophe; a quote stays punctuation.
    EXPECT_EQ(KokoroAneEnglishPhonemizer::splitWords("goin' th' rock 'n' roll, 'bout 'so' in'"),
              (std::vector<std::string>{"goin'", "th'", "rock", "'n'", "roll", ",", "'bout", "'", "so", "'", "in", "'"}));
}

}  // namespace
}  // namespace kestrune::tts
