#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>
#include <string>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "platform/base/temporary_folder.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "verbalith/fst/embedded_grammar.hpp"

namespace kestrune::tts {
namespace {

using Lexicon = StyleTTS2Phonemizer::Lexicon;

class StyleTTS2PhonemizerTest : public ::testing::Test {
protected:
    std::filesystem::path kokoro() const { return temp.path() / ".cache" / "kestrune" / "Models" / "kokoro"; }
    // A working fallback: every word becomes "ɡ" (token 5).
    void writeFallbackModel() {
        testing::writeG2PVocabulary(kokoro(), {{"grapheme_to_id", nlohmann::json::object()},
                                               {"id_to_phoneme", {{"5", "\u0261"}}}});
        testing::writeG2PModels(kokoro(), testing::successorTable(8, 2, {{1, 5}}), 8);
    }
    std::string failure(const StyleTTS2Phonemizer& phonemizer, const std::string& text) {
        try {
            return "no error: " + phonemizer.phonemize(text);
        } catch (const StyleTTS2Error& error) {
            EXPECT_EQ(error.kind(), StyleTTS2Error::Kind::phonemizationFailed);
            return error.what();
        }
    }
    bool logged(AppLogger::Level level, const std::string& message) {
        const auto entries = captured.log().entries();
        return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
            return entry.message == message && entry.type == AppLogger::systemLogType(level);
        });
    }

    platform::TemporaryFolder temp{"kestrune-phonemizer-"};
    tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", temp.path().string()};
    kestrune::testing::CapturedLog captured;
    G2PModel g2p;  // fails to load until a test writes its files
};

TEST_F(StyleTTS2PhonemizerTest, EmptyMapsAndAFailingModelPassWordsThrough) {
    const StyleTTS2Phonemizer phonemizer({}, {}, g2p);
    EXPECT_EQ(phonemizer.phonemize("   "), "");
    EXPECT_EQ(phonemizer.phonemize("\n\n"), "");
    EXPECT_EQ(phonemizer.phonemize("..."), ". . .");
    EXPECT_EQ(phonemizer.phonemize("zyx."), "zyx .");
    EXPECT_EQ(failure(phonemizer, "zyx"), "StyleTTS2 phonemization failed: no words resolved by lexicon or G2P (input='zyx')");
    const std::string longInput = std::string(100, 'q');
    EXPECT_EQ(failure(phonemizer, longInput),
              "StyleTTS2 phonemization failed: no words resolved by lexicon or G2P (input='" + std::string(40, 'q') + "')");
    EXPECT_TRUE(logged(AppLogger::Level::warning,
                       "G2P failed for 'zyx': Failed to load G2P g2p_vocab.json: g2p_vocab.json not found at " +
                           (kokoro() / "g2p_vocab.json").string() + "; passing graphemes"));
}

TEST_F(StyleTTS2PhonemizerTest, ResolvesWordsByLetterNamesLexiconAndModelInThatOrder) {
    writeFallbackModel();
    const Lexicon lower = {{"hello", {"h", "ə", "l", "ˈO"}}, {"us", {"ˈ", "ʌ", "s"}}, {"wellknown", {"w", "ɛ", "l"}},
                           {"don't", {"d", "ˈO", "n", "t"}}, {"ai", {}}};
    const Lexicon letters = {{"U", {"j", "ˈ", "u"}}, {"S", {"ˈ", "ɛ", "s"}}, {"N", {"ˈ", "ɛ", "n"}},
                             {"A", {"ˈ", "A"}},      {"I", {"ˈ", "I"}}};
    const StyleTTS2Phonemizer phonemizer(lower, letters, g2p);
    const std::pair<const char*, const char*> cases[] = {
        {"hello", "həlˈoʊ"},
        {"Hello!", "həlˈoʊ !"},
        {"US", "jˈu ˈɛs"},             // forced letter names before the entry of "us"
        {"us", "ˈʌs"},
        {"NSAU", "ˈɛn ˈɛs ˈeɪ jˈu"},   // short capitals missing from the maps: spelled
        {"NASA", "ɡ"},                  // unless their letters make a word: the model
        {"SUNNA", "ɡ"},
        {"NNNNN", "ˈɛn ˈɛn ˈɛn ˈɛn ˈɛn"},
        {"Nasa", "ɡ"},                  // mixed case: the model
        {"NASANAS", "ɡ"},               // seven capitals: the model
        {"well-known", "wɛl"},          // whole, then the key without the hyphen
        {"Don't", "dˈoʊnt"},
        {"(hello)", "ɡ həlˈoʊ ɡ"},      // marks outside the cleaner's set are words
        {"AI", "ˈeɪ ˈaɪ"},
        {"hello-us", "həlˈoʊ ˈʌs"},     // a hyphenated word unknown whole: piece by piece
        {"NSAU-hello", "ˈɛn ˈɛs ˈeɪ jˈu həlˈoʊ"},
        {"hello-zyx", "ɡ"},             // a piece unknown: the whole word to the model
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(phonemizer.phonemize(text), phonemes) << text;
}

TEST_F(StyleTTS2PhonemizerTest, ForcedLetterNamesWithoutLetterEntriesFallBackToTheLexicon) {
    const StyleTTS2Phonemizer phonemizer({{"us", {"ˈ", "ʌ", "s"}}}, {{"X", {"ɛks"}}}, g2p);
    EXPECT_EQ(phonemizer.phonemize("US"), "ˈʌs");
    EXPECT_TRUE(logged(AppLogger::Level::notice,
                       "Letter-name override 'US' unspellable (missing per-letter lexicon entries); falling back "
                       "to the bundled pronunciation"));
    EXPECT_TRUE(logged(AppLogger::Level::debug, "Phonemized 1 tokens \u2014 lexicon hits: 1, G2P fallback: 0"));
}

// A stop requested before a text ends the work before any word is read: no phonemes come back
// and the model is never asked for a word.
TEST_F(StyleTTS2PhonemizerTest, AStopRequestedBeforeATextEndsItUnread) {
    const StyleTTS2Phonemizer phonemizer({{"hello", {"h", "ə", "l", "ˈO"}}}, {}, g2p);
    std::string words, sentences;
    while (words.size() < 20'000) words += "hello zyx on 12 May and then qwv again ";
    while (sentences.size() < 20'000) sentences += "Hello zyx. Then qwv at 9 a.m.! ";
    for (const std::string& text : {words, sentences, std::string("hello zyx")}) {
        std::stop_source stop;
        stop.request_stop();
        std::string phonemes;
        EXPECT_THROW(phonemes = phonemizer.phonemize(text, stop.get_token()), tarvenic::hub::CancellationError)
            << text.substr(0, 40);
        EXPECT_TRUE(phonemes.empty());
        const auto entries = captured.log().entries();
        EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.message.starts_with("G2P failed");
        })) << text.substr(0, 40);
    }
    EXPECT_EQ(phonemizer.phonemize("hello", std::stop_source().get_token()), "həlˈoʊ");
}

// A suite of its own, so that it runs in a process where no text has loaded the grammars yet: the
// phonemizer is built with its manager's models and loads the normalizer's grammars then, not
// inside the first text, where no stop reaches.
TEST(StyleTTS2PhonemizerConstruction, LoadsTheNormalizersGrammarsBeforeAnyText) {
    G2PModel absent;
    const StyleTTS2Phonemizer phonemizer({}, {}, absent);
    for (const verbalith::fst::EmbeddedGrammar* grammar :
         {&verbalith::fst::en::CLASSIFY, &verbalith::fst::en::VERBALIZE, &verbalith::fst::en::POST})
        EXPECT_EQ(grammar->loadCount(), 1u) << grammar->memberName();
}

TEST(StyleTTS2PhonemizerShorthand, ExpandsOnlyTheFiveDiphthongLetters) {
    EXPECT_EQ(StyleTTS2Phonemizer::expandLexiconShorthand("AIOWYBə"), "eɪaɪoʊaʊɔɪBə");
}

}  // namespace
}  // namespace kestrune::tts
