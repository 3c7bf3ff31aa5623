#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stop_token>

#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/g2p/raw_deflate.hpp"
#include "kestrune/tts/lux_tts/tests/lux_tts_test_files.hpp"
#include "kestrune/tts/tests/english_normalizer_probes.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/ml/model_builder.hpp"
#include "tarvenic/hub/url_error.hpp"
#include "test_support/paths/beside_program.hpp"

namespace kestrune::tts {
namespace {

using nlohmann::json;

const char* const lexicon =
    "hello\thəlˈoʊ\nworld\twˈɜːld\nwait\twˈeɪt\nwhat\twˈʌt\nexample\tɪɡzˈæmpəl\ncom\tkˈɑːm\n"
    "yahoo\tjˈɑːhuː\nmail\tmˈeɪl\na\tə\nb\tbˈiː\nc\tsˈiː\nd\tdˈiː\n3\tθɹˈiː\n4\tfˈɔːɹ\n"
    "lead\tlˈiːd\nhad\thˈæd\nnot\tnˈɑːt\ni\tˈaɪ\nto\ttuː\nand\tˈænd\nwell\twˈɛl\nwell-known\tWK\nknown\tnˈoʊn\n"
    // mid, final, unstr, vowel, pause, start, rvar
    "w\tM\tF\tU\tV\tP\tS\tR\n"
    "the\tðə\t\tðə\tðəɹ\n"
    "at\tˈæt\t\tət\tˈæɾ\n"
    "or\tˈɔː\t\tɚ\tˈɔːɹ\n"
    "nasa\tnˈæsə\n";

json aux() {
    json document = testing_files::emptyAux();
    document["phrases"] = {
        {"a b", {{"mid", "AB"}}},
        {"a b c", {{"mid", "ABC"}}},
        {"b c", {{"final", "BC-final"}}},
        {"c d", {{"start", "CD-start"}, {"flags", {"$atend"}}}},
        {"d c", {{"startcap", "DC-startcap"}, {"start", "DC-start"}, {"midcap", "DC-midcap"}, {"mid", "DC-mid"},
                 {"vowel", "DC-vowel"}, {"r", "DC-r"}}},
    };
    document["homographs"] = {{"lead", {{"past", "lˈɛd"}, {"verb", "LV"}, {"noun", "LN"}}},
                              {"bass", {{"noun", "bˈæs"}}}};
    document["flag_sets"] = {{"pastf", {"had"}}, {"verbf", {"to", "i"}}, {"verbextend", {"not"}},
                             {"nounf", {"the"}}, {"pause", {"and"}}, {"allcaps", {"nasa"}}};
    document["letters"] = {{"n", "ˈɛn"}, {"a", "ˈeɪ"}, {"s", "ˈɛs"}, {"f", "ˈɛf"}};
    return document;
}

class LuxTtsPhonemize : public testing::Test {
protected:
    test_support::ml::TempDir dir;
    LuxTtsG2p g2p = testing_files::loadG2p(dir.path(), lexicon, aux());
};

TEST_F(LuxTtsPhonemize, WritesClausesWithTheirPunctuation) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   ", ""},
        {"Hello, world.", "həlˈoʊ, wˈɜːld."},
        {"Hello. World.", "həlˈoʊ. wˈɜːld."},  // a space after a sentence's mark
        {"example.com", "ɪɡzˈæmpəl dˈɑːt kˈɑːm"},
        {"Yahoo!Mail", "jˈɑːhuː ˈɛkskləmˌeɪʃən mˈeɪl"},
        {"hello.\" World", "həlˈoʊ. wˈɜːld"},  // a closing quote or bracket after the mark: no "dot"
        {"hello.] World", "həlˈoʊ. wˈɜːld"},
        {"(hello!) world", "həlˈoʊ! wˈɜːld"},
        {"What?!", "wˈʌt!"},
        {"wait… what", "wˈeɪt wˈʌt"},  // an ellipsis or an attached "?" ends the clause with a space
        {"wait?what", "wˈeɪt wˈʌt"},
        {"wait: what", "wˈeɪt: wˈʌt"},
        {"b,d", "bˈiː dˈiː"},
        {"b \u2014 d", "bˈiː; dˈiː"},
        {"3-4", "θɹˈiː fˈɔːɹ"},
        {"d - b", "dˈiː bˈiː"},
        {"d & b %", "dˈiː bˈiː"},
        {"well-known", "WK"},
        {"hello-world", "həlˈoʊwˈɜːld"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

// A stop asked for before a long text ends it with the cancellation error, in one run of words
// without a mark, in many sentences and across blank lines alike; a stop never asked for changes
// nothing.
TEST_F(LuxTtsPhonemize, AStopEndsALongTextWithTheCancellationError) {
    std::string oneRun, sentences, paragraphs;
    for (int k = 0; k < 2000; ++k) {
        oneRun += "hello world ";
        sentences += "Hello world. ";
        paragraphs += "hello world\n\n";
    }
    std::stop_source stopped;
    stopped.request_stop();
    for (const std::string& text : {oneRun, sentences, paragraphs, std::string("hello")}) {
        const std::string row = text.substr(0, 14) + "... (" + std::to_string(text.size()) + " bytes)";
        EXPECT_THROW(g2p.phonemize(text, stopped.get_token()), tarvenic::hub::CancellationError) << row;
        EXPECT_THROW(g2p.phonemizeNormalized(text, stopped.get_token()), tarvenic::hub::CancellationError) << row;
        EXPECT_THROW(LuxTtsEnglishNormalizer::normalize(text, stopped.get_token()), tarvenic::hub::CancellationError)
            << row;
    }
    const std::stop_source never;
    for (const std::string text : {"Hello world. What, at the world?", "hello\n\nworld", "at 4 or 3"})
        EXPECT_EQ(g2p.phonemize(text, never.get_token()), g2p.phonemize(text)) << text;
}

// One word of a megabyte is read in one piece: a stop ends the reading of the word itself, by
// its letters, its ending or its capitals; a stop never asked for reads it as before.
TEST_F(LuxTtsPhonemize, AStopEndsTheReadingOfOneLongWord) {
    std::string letters, capitalised, possessive;
    while (letters.size() < 60'000) letters += "quorvanestrilbe";
    capitalised = "Q" + letters;
    possessive = letters + "'s";
    std::stop_source stopped;
    stopped.request_stop();
    for (const std::string& word : {letters, capitalised, possessive}) {
        const std::string row = word.substr(0, 12) + "... (" + std::to_string(word.size()) + " bytes)";
        EXPECT_THROW(g2p.oovPron(word, stopped.get_token()), tarvenic::hub::CancellationError) << row;
        EXPECT_THROW(g2p.selectWord(word, std::nullopt, true, true, std::nullopt, false, false, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << row;
        const std::stop_source never;
        EXPECT_EQ(g2p.oovPron(word, never.get_token()), g2p.oovPron(word)) << row;
    }
    EXPECT_THROW(LuxTtsG2p::letterToSound(letters, stopped.get_token()), tarvenic::hub::CancellationError);
    EXPECT_EQ(LuxTtsG2p::letterToSound("quorvane", std::stop_source().get_token()), LuxTtsG2p::letterToSound("quorvane"));
}

TEST_F(LuxTtsPhonemize, ReadsInitialismsAsTheirLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"N.A.S. hello", "ˌɛnˌeɪˈɛs həlˈoʊ"},     // a word in lower case follows: no sentence ends
        {"N.A.S. Hello", "ˌɛnˌeɪˈɛs. həlˈoʊ"},    // a capital follows: the last period is the sentence's
        {"hello N.A.S.", "həlˈoʊ ˌɛnˌeɪˈɛs."},
        {"hello N.A.S, world", "həlˈoʊ ˌɛnˌeɪˈɛs, wˈɜːld"},  // the last letter without its period
        {"hello N.A.S., world", "həlˈoʊ ˌɛnˌeɪˈɛs, wˈɜːld"},  // a mark right after the period, not "dot"
        {"(hello N.A.S.) world", "həlˈoʊ ˌɛnˌeɪˈɛs wˈɜːld"},
        {"n.a. 3", "ˌɛnˈeɪ θɹˈiː"},
        {"F. hello", "ˈɛf. həlˈoʊ"},               // one letter is no initialism
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

TEST_F(LuxTtsPhonemize, NormalizesRawTextFirst) {
    EXPECT_EQ(g2p.phonemize("Wait...what"), "wˈeɪt wˈʌt");
    EXPECT_EQ(g2p.phonemize("\u201chello\u201d\uff0cworld"), "həlˈoʊ wˈɜːld");
}

TEST_F(LuxTtsPhonemize, PrefersTheLongestAcceptablePhrase) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b c d", "ABC dˈiː"},
        {"a b d", "AB dˈiː"},
        {"a \"b c", "ə BC-final"},  // the quote breaks the span; "b c" has only a final form
        {"b c d", "bˈiː sˈiː dˈiː"},  // "b c" not at the end: no acceptable variant
        {"c d", "CD-start"},
        {"c d b", "sˈiː dˈiː bˈiː"},  // the at-end-only start form needs the whole clause
        {"D c", "DC-startcap"},
        {"b D c b", "bˈiː DC-midcap bˈiː"},
        {"b d c", "bˈiː dˈiː sˈiː"},  // at the end without a final form: word by word
        {"b d c the", "bˈiː DC-mid ðə"},
        {"b d c a", "bˈiː DC-vowel ə"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

TEST_F(LuxTtsPhonemize, ChoosesHomographReadingsFromTheWordsBefore) {
    const std::pair<const char*, const char*> cases[] = {
        {"had lead lead lead", "hˈæd lˈɛd lˈɛd lˈiːd"},
        {"to lead lead", "tuː LV lˈiːd"},
        {"to not lead", "tuː nˈɑːt LV"},
        {"I lead", "ˈaɪ LV"},
        {"i lead", "ˈaɪ lˈiːd"},
        {"the bass", "ðə bˈæs"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

TEST_F(LuxTtsPhonemize, MarksPauseWordsAfterTwoItemsAndNotLast) {
    // "w" before a pause takes its pause variant; otherwise the context variants apply.
    const std::pair<const char*, const char*> cases[] = {
        {"b w and hello", "bˈiː P ˈænd həlˈoʊ"},
        {"w and hello", "V ˈænd həlˈoʊ"},
        {"b \"w and hello", "bˈiː V ˈænd həlˈoʊ"},  // the count restarts at the quote
        {"b c w and", "bˈiː sˈiː V ˈænd"},  // the last item is never a pause
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

TEST_F(LuxTtsPhonemize, SpellsCapitalsUnlessListedAsWords) {
    EXPECT_EQ(g2p.phonemizeNormalized("NASA"), "nˈæsə");
    EXPECT_EQ(g2p.phonemizeNormalized("NSF"), "ˌɛnˌɛsˈɛf");
}

struct Context {
    bool atEnd, atStart;
    std::optional<char32_t> next;
    bool nextIsBreak, stressedAfter;
    const char* expected;
};

TEST_F(LuxTtsPhonemize, SelectsTheVariantThatFitsWhatFollows) {
    const Context cases[] = {
        // atEnd, atStart, next phone, next is a break, stress after
        {true, false, U'ɹ', true, true, "F"},
        {false, false, std::nullopt, false, false, "U"},
        {false, false, U'ɹ', true, true, "P"},
        {false, true, U'a', true, true, "P"},
        {false, false, U'ɹ', false, true, "R"},
        {false, true, U'a', false, true, "V"},
        {false, true, U'm', false, true, "S"},
        {false, false, U'm', false, true, "M"},
    };
    for (const Context& c : cases)
        EXPECT_EQ(g2p.selectWord("w", std::nullopt, c.atEnd, c.atStart, c.next, c.nextIsBreak, c.stressedAfter), c.expected)
            << c.expected;
}

TEST_F(LuxTtsPhonemize, KeepsTheLinkingROrFlapInReducedForms) {
    EXPECT_EQ(g2p.selectWord("the", std::nullopt, false, false, U'ɪ', false, false), "ðəɹ");
    EXPECT_EQ(g2p.selectWord("at", std::nullopt, false, false, U'ɪ', false, false), "əɾ");
    EXPECT_EQ(g2p.selectWord("or", std::nullopt, false, false, U'ɪ', false, false), "ɚ");
    EXPECT_EQ(g2p.selectWord("at", std::nullopt, false, false, U'm', false, false), "ət");
}

TEST_F(LuxTtsPhonemize, UsesHomographsEvenForWordsMissingFromTheLexicon) {
    EXPECT_EQ(g2p.selectWord("Bass", std::string("noun"), false, false, std::nullopt, false, true), "bˈæs");
    EXPECT_EQ(g2p.selectWord("lead", std::string("adjective"), false, false, std::nullopt, false, true), "lˈiːd");
    EXPECT_EQ(g2p.selectHyph({"hello", "w"}, std::nullopt, true, false, std::nullopt, false, false), "həlˈoʊF");
}

// The files the build generates from the CMU dictionary.
TEST(LuxTtsG2pGeneratedData, LoadsWithReadingsForHomographsAndLetters) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    EXPECT_GT(g2p.entryCount(), 100'000u);
    EXPECT_EQ(g2p.lookup("hello")->mid, "həlˈoʊ");
    EXPECT_EQ(g2p.lookup("aardvark")->mid, "ˈɑːɹdvˌɑːɹk");
    const auto& lead = g2p.homographs().at("lead");
    EXPECT_EQ(lead.at("noun"), "lˈɛd");
    EXPECT_EQ(lead.at("verb"), "lˈiːd");
    EXPECT_EQ(lead.at("past"), "lˈɛd");
    EXPECT_EQ(g2p.letters().size(), 26u);
    EXPECT_EQ(g2p.letters().at("w"), "dˈʌbəljuː");
    EXPECT_EQ(g2p.phonemize("They will lead."), "ðˈeɪ wˈɪl lˈiːd.");
    // Contractions come from the dictionary's spelling without the apostrophe or from their parts.
    EXPECT_EQ(g2p.phonemize("I’m sure they didn't, weren't they?"), "ˈaɪm ʃˈʊɹ ðˈeɪ dˈɪdənt, wˈɜːɹnt ðˈeɪ?");
}

// A word said differently as verb and as noun takes the reading the words beside it choose.
TEST(LuxTtsG2pGeneratedData, ReadsHeteronymsByTheWordsBesideThem) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"We live near the river.", "wˈiː lˈɪv nˈɪɹ ðə ɹˈɪvəɹ."},
        {"They record every meeting.", "ðˈeɪ ɹəkˈɔːɹd ˈɛvəɹiː mˈiːtɪŋ."},
        {"Present your ticket.", "pɹiːzˈɛnt jˈɔːɹ tˈɪkət."},
        {"He was content with the result.", "hˈiː wˈɑːz kəntˈɛnt wˈɪð ðə ɹɪzˈʌlt."},
        {"She seemed content with it.", "ʃˈiː sˈiːmd kəntˈɛnt wˈɪð ˈɪt."},
        {"Soldiers who desert are punished.", "sˈoʊlʤəɹz hˈuː dɪzˈɜːɹt ˈɑːɹ pˈʌnɪʃt."},
        {"Did you read the letter?", "dˈɪd jˈuː ɹˈiːd ðə lˈɛtəɹ?"},
        {"Please close the window.", "plˈiːz klˈoʊz ðə wˈɪndoʊ."},
        {"They produce cheese.", "ðˈeɪ pɹədˈuːs ʧˈiːz."},
        {"What does it cost?", "wˈʌt dˈʌz ˈɪt kˈɑːst?"},
        {"They refuse to pay.", "ðˈeɪ ɹəfjˈuːz tˈuː pˈeɪ."},
        {"Wind the clock.", "wˈaɪnd ðə klˈɑːk."},
        {"We increase prices.", "wˈiː ɪnkɹˈiːs pɹˈaɪsəz."},
        {"Record the show.", "ɹəkˈɔːɹd ðə ʃˈoʊ."},
        {"The old record spun.", "ðə ˈoʊld ɹˈɛkəɹd spˈʌn."},
        {"She sings bass in the choir.", "ʃˈiː sˈɪŋz bˈeɪs ɪn ðə kwˈaɪəɹ."},
        {"The results present a clear picture.", "ðə ɹɪzˈʌlts pɹiːzˈɛnt ə klˈɪɹ pˈɪkʧəɹ."},
        {"There was a minute amount of dust.", "ðˈɛɹ wˈɑːz ə maɪnˈuːt əmˈaʊnt ˈʌv dˈʌst."},
        {"I read that book yesterday.", "ˈaɪ ɹˈɛd ðˈæt bˈʊk jˈɛstəɹdˌeɪ."},
        {"Yesterday we read it.", "jˈɛstəɹdˌeɪ wˈiː ɹˈɛd ˈɪt."},
        {"Have you read it?", "hˈæv jˈuː ɹˈɛd ˈɪt?"},
        {"We read it and replied.", "wˈiː ɹˈɛd ˈɪt ˈænd ɹɪplˈaɪd."},
        {"I read the last page.", "ˈaɪ ɹˈiːd ðə lˈæst pˈeɪʤ."},
        {"The security update broke it.", "ðə sɪkjˈʊɹətiː ˈʌpdeɪt bɹˈoʊk ˈɪt."},
        {"We update it weekly.", "wˈiː əpdˈeɪt ˈɪt wˈiːkliː."},
        {"Subtract the offset first.", "səbtɹˈækt ðə ˈɔːfsɛt fˈɜːɹst."},
        {"Fix crashes on upgrades.", "fˈɪks kɹˈæʃɪz ˈɑːn ˈʌpɡɹeɪdz."},
        {"They upgrade often.", "ðˈeɪ əpɡɹˈeɪd ˈɔːfən."},
        {"She is Polish.", "ʃˈiː ˈɪz pˈoʊlɪʃ."},
        {"Polish the car.", "pˈɑːlɪʃ ðə kˈɑːɹ."},
        {"They speak Polish a little.", "ðˈeɪ spˈiːk pˈoʊlɪʃ ə lˈɪtəl."},
        {"They spoke Polish the whole time.", "ðˈeɪ spˈoʊk pˈoʊlɪʃ ðə hˈoʊl tˈaɪm."},
        {"She writes Polish an hour a day.", "ʃˈiː ɹˈaɪts pˈoʊlɪʃ ˈæn ˈaʊəɹ ə dˈeɪ."},
        {"They dove under the waves.", "ðˈeɪ dˈoʊv ˈʌndəɹ ðə wˈeɪvz."},
        {"The dove flew away.", "ðə dˈʌv flˈuː əwˈeɪ."},
        {"That entry looks invalid.", "ðˈæt ˈɛntɹiː lˈʊks ɪnvˈælɪd."},
        {"Keep the flags updatable.", "kˈiːp ðə flˈæɡz əpdˈeɪtəbəl."},
        {"Fix: reject invalid headers.", "fˈɪks: ɹɪʤˈɛkt ɪnvˈælɪd hˈɛdəɹz."},
        {"Reject unknown options.", "ɹɪʤˈɛkt ənnˈoʊn ˈɑːpʃənz."},
        {"Reject malformed packets.", "ɹɪʤˈɛkt mˈælfˌɔːɹmd pˈækɪts."},
        {"The reject pile grew.", "ðə ɹˈiːʤɛkt pˈaɪl ɡɹˈuː."},
        {"They sold every reject.", "ðˈeɪ sˈoʊld ˈɛvəɹiː ɹˈiːʤɛkt."},
        // A pronoun in -self has its main stress on self, where the dictionary stresses both.
        {"I did it myself.", "ˈaɪ dˈɪd ˈɪt mˌaɪsˈɛlf."},
        {"One must look after oneself.", "wˈʌn mˈʌst lˈʊk ˈæftəɹ wˌʌnsˈɛlf."},
        {"They did it themselves.", "ðˈeɪ dˈɪd ˈɪt ðɛmsˈɛlvz."},
        {"The book sat on the bookshelf.", "ðə bˈʊk sˈæt ˈɑːn ðə bˈʊkʃˌɛlf."},
        // Produce that nothing beside it tells is the verb; at a clause's end, or beside a word
        // of the market, the noun.
        {"Factories produce cars.", "fˈæktəɹiːz pɹədˈuːs kˈɑːɹz."},
        {"Bees produce honey.", "bˈiːz pɹədˈuːs hˈʌniː."},
        {"Produce more energy.", "pɹədˈuːs mˈɔːɹ ˈɛnəɹʤiː."},
        {"Buy fresh produce.", "bˈaɪ fɹˈɛʃ pɹˈoʊduːs."},
        {"Local produce sells well.", "lˈoʊkəl pɹˈoʊduːs sˈɛlz wˈɛl."},
        {"Farms sell produce and meat.", "fˈɑːɹmz sˈɛl pɹˈoʊduːs ˈænd mˈiːt."},
    };
    for (const auto& [text, expected] : sentences) EXPECT_EQ(g2p.phonemize(text), expected) << text;
}

// Words the lexicon lacks: auto- before a participle or a word in -ation leaves it the main
// stress, the there-, where- and here- words stress their particle, key names written short are said in full, and re- before a
// hyphen is again.
TEST(LuxTtsG2pGeneratedData, SaysWordsTheDictionaryLacksFromTheirParts) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"The disks were autodetected.", "ðə dˈɪsks wəɹ ˌɔːtoʊdɪtˈɛktəd."},
        {"Delete the autogenerated files.", "dɪlˈiːt ðə ˌɔːtoʊʤˈɛnəɹˌeɪtəd fˈaɪlz."},
        {"The drives were automounted.", "ðə dɹˈaɪvz wəɹ ˌɔːtoʊmˈaʊntəd."},
        {"It was autoconfigured.", "ˈɪt wˈɑːz ˌɔːtoʊkənfˈɪɡjəɹd."},
        {"The module is autoloaded.", "ðə mˈɑːʤuːl ˈɪz ˌɔːtoʊlˈoʊdəd."},
        {"The subpopulation grew.", "ðə sˌʌbpˌɑːpjəlˈeɪʃən ɡɹˈuː."},
        // A noun made with auto- is stressed on it.
        {"Run autoconf first.", "ɹˈʌn ˈɔːtoʊkˌɑːnf fˈɜːɹst."},
        {"Enable autostart now.", "ɛnˈeɪbəl ˈɔːtoʊstˌɑːɹt nˈaʊ."},
        {"Autoconfiguration failed.", "ˌɔːtoʊkənfˌɪɡjəɹˈeɪʃən fˈeɪld."},
        {"The terms thereof apply.", "ðə tˈɜːɹmz ðɛɹˈʌv əplˈaɪ."},
        {"The land whereof I spoke.", "ðə lˈænd wɛɹˈʌv ˈaɪ spˈoʊk."},
        {"They agreed thereto.", "ðˈeɪ əɡɹˈiːd ðɛɹtˈuː."},
        {"Read the wiki first.", "ɹˈiːd ðə wˈɪkiː fˈɜːɹst."},
        {"Press Ctrl and Esc.", "pɹˈɛs kəntɹˈoʊl ˈænd ɪskˈeɪp."},
        {"The Postfix server runs bullseye.", "ðə pˈoʊstfɪks sˈɜːɹvəɹ ɹˈʌnz bˈʊlzaɪ."},
        // Re- before a hyphen is again, not the note of the scale.
        {"They re-install it.", "ðˈeɪ ɹˌiːɪnstˈɔːl ˈɪt."},
        {"Please re-run the script.", "plˈiːz ɹˌiːɹˈʌn ðə skɹˈɪpt."},
        {"You can re-enable it later.", "jˈuː kˈæn ɹˌiːɛnˈeɪbəl ˈɪt lˈeɪtəɹ."},
        {"Re-read the manual first.", "ɹˌiːɹˈiːd ðə mˈænjuːəl fˈɜːɹst."},
        {"We re-use the old disks.", "wˈiː ɹˌiːjˈuːs ðə ˈoʊld dˈɪsks."},
        {"Then re-create the file.", "ðˈɛn ɹˌiːkɹiːˈeɪt ðə fˈaɪl."},
        {"Avoid a re-installation now.", "əvˈɔɪd ə ɹˌiːˌɪnstəlˈeɪʃən nˈaʊ."},
        {"Always re-check the result.", "ˈɔːlwˌeɪz ɹˌiːʧˈɛk ðə ɹɪzˈʌlt."},
        // Re- (again) before a word read either way makes the verb; a hyphenated piece read either
        // way is read as the pieces beside it ask (the metal before free, the adjective before
        // action), a particle after it making a noun (a close-up); told by nothing, lead is the metal there.
        {"Rewind the tape.", "ɹiːwˈaɪnd ðə tˈeɪp."},
        {"The lead-free solder melts.", "ðə lˈɛdfɹˈiː sˈɑːdəɹ mˈɛlts."},
        {"It is a live-action film.", "ˈɪt ˈɪz ə lˈaɪvˈækʃən fˈɪlm."},
        {"Take a close-up and a lead-in.", "tˈeɪk ə klˈoʊsˈʌp ˈænd ə lˈiːdɪn."},
        // But the verb's noun before any other particle (a wind-up), and a command before a
        // compound; re- before a vowel and a word read either way is read as the words beside it ask.
        {"Turn the wind-up key.", "tˈɜːɹn ðə wˈaɪndˈʌp kˈiː."},
        {"Use lead-free solder.", "jˈuːz lˈɛdfɹˈiː sˈɑːdəɹ."},
        {"Reexport the file.", "ɹˌiːɪkspˈɔːɹt ðə fˈaɪl."},
        {"The reexports are slow.", "ðə ɹˌiːˈɛkspɔːɹts ˈɑːɹ slˈoʊ."},
        {"It really works.", "ˈɪt ɹˈɪliː wˈɜːɹks."},
        // The dictionary marks each stress alike: these take the last.
        {"In July we rest.", "ɪn ʤˌuːlˈaɪ wˈiː ɹˈɛst."},
        {"Nevertheless, it is not there anymore.", "nˌɛvəɹðəlˈɛs, ˈɪt ˈɪz nˈɑːt ðˈɛɹ ˌɛniːmˈɔːɹ."},
        {"The lead-lined box, a lead-time.", "ðə lˈɛdlˈaɪnd bˈɑːks, ə lˈiːdtˈaɪm."},
    };
    for (const auto& [text, expected] : sentences) EXPECT_EQ(g2p.phonemize(text), expected) << text;
}

// Capitals are letters unless said as a word or shouted; a dotted initialism's A is a letter.
TEST(LuxTtsG2pGeneratedData, SpellsCapitalsUnlessSaidAsWordsOrShouted) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"They moved to L.A. last year.", "ðˈeɪ mˈuːvd tˈuː ˌɛlˈeɪ lˈæst jˈɪɹ."},
        {"The PIN and the RAM are fine.", "ðə pˈɪn ˈænd ðə ɹˈæm ˈɑːɹ fˈaɪn."},
        {"I AM HERE at noon.", "ˈaɪ ˈæm hˈɪɹ ˈæt nˈuːn."},
        {"She works in IT support.", "ʃˈiː wˈɜːɹks ɪn ˌaɪtˈiː səpˈɔːɹt."},
        {"SEE Uncle Tom lead them to FREEDOM.", "sˈiː ˈʌŋkəl tˈɑːm lˈiːd ðˈɛm tˈuː fɹˈiːdəm."},
        {"The OS runs on the CADDR.", "ðə ˌoʊˈɛs ɹˈʌnz ˈɑːn ðə sˌiːˌeɪdˌiːdˌiːˈɑːɹ."},
        {"SEE Uncle Tom now.", "sˈiː ˈʌŋkəl tˈɑːm nˈaʊ."},
        {"I am SO tired tonight.", "ˈaɪ ˈæm sˈoʊ tˈaɪəɹd tənˈaɪt."},
        {"I can't GET in there.", "ˈaɪ kˈænt ɡˈɛt ɪn ðˈɛɹ."},
        {"Call IT SUPPORT if the printer jams.", "kˈɔːl ˌaɪtˈiː səpˈɔːɹt ˈɪf ðə pɹˈɪntəɹ ʤˈæmz."},
        {"The WHO WARNING came late.", "ðə dˌʌbəljuːˌeɪʧˈoʊ wˈɔːɹnɪŋ kˈeɪm lˈeɪt."},
        // An initialism spelled wherever it stands is letters among shouted words too.
        {"PLEASE BRING YOUR ID TO THE DESK.", "plˈiːz bɹˈɪŋ jˈɔːɹ ˌaɪdˈiː tˈuː ðə dˈɛsk."},
        // Four or five capitals the lexicon holds are the word shouted; others are letters.
        {"Did you read the NEWS today?", "dˈɪd jˈuː ɹˈiːd ðə nˈuːz tədˈeɪ?"},
        {"The ARCH is old.", "ðə ˈɑːɹʧ ˈɪz ˈoʊld."},
        {"Check the LOGS first.", "ʧˈɛk ðə lˈɔːɡz fˈɜːɹst."},
        {"Open the HTML file.", "ˈoʊpən ðə ˌeɪʧtˌiːˌɛmˈɛl fˈaɪl."},
        // Lower-case os is the system, as the other front ends say it, not the Latin bone.
        {"Import os and sys first.", "ɪmpˈɔːɹt ˌoʊˈɛs ˈænd sˈɪs fˈɜːɹst."},
        {"The guest os type is set.", "ðə ɡˈɛst ˌoʊˈɛs tˈaɪp ˈɪz sˈɛt."},
        // Two capitals beside a piece with small letters or digits are letters, not mount, as,
        // saint or doctor.
        {"The call is MT-Safe but AS-Unsafe.", "ðə kˈɔːl ˈɪz ˌɛmtˈiːsˈeɪf bˈʌt ˌeɪˈɛsənsˈeɪf."},
        {"Plug in the ST-Link probe and boot DR-DOS.", "plˈʌɡ ɪn ðə ˌɛstˈiːlˈɪŋk pɹˈoʊb ˈænd bˈuːt dˌiːˈɑːɹdˈɔːs."},
    };
    for (const auto& [text, expected] : sentences) EXPECT_EQ(g2p.phonemize(text), expected) << text;
}

// Words of Unix and C manuals are said as their users say them (EnglishSystemWords), as the
// other front ends say them, not sounded out by the spelling rules (glibc as glib k).
TEST(LuxTtsG2pGeneratedData, SaysManualWordsAsTheirUsersDo) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"Redirect stdout and keep stderr.", "ɹˌiːdəɹˈɛkt stˈændəɹd ˈaʊt ˈænd kˈiːp stˈændəɹd ˈɛɹəɹ."},
        {"Add it to fstab and rebuild the initrd.", "ˈæd ˈɪt tˈuː ˌɛfˈɛs tˈæb ˈænd ɹiːbˈɪld ðə ɪn ˈɪt ˌɑːɹdˈiː."},
        {"Each ioctl and sysctl call is logged.", "ˈiːʧ ˌaɪˈoʊ kəntɹˈoʊl ˈænd sˈɪs kəntɹˈoʊl kˈɔːl ˈɪz lˈɔːɡd."},
        {"Use snprintf and not sprintf.", "jˈuːz ˌɛsˈɛn pɹˈɪnt ˈɛf ˈænd nˈɑːt ˈɛs pɹˈɪnt ˈɛf."},
        {"Programs that call setuid or getpid.", "pɹˈoʊɡɹˌæmz ðˈæt kˈɔːl sˈɛt jˌuːˌaɪdˈiː ˈɔːɹ ɡˈɛt pˌiːˌaɪdˈiː."},
        {"The prerm script runs.", "ðə pɹˈiː ˌɑːɹˈɛm skɹˈɪpt ɹˈʌnz."},
        {"Link glibc and the pthread library.", "lˈɪŋk ʤˈiː lˈɪb sˈiː ˈænd ðə pˈiː θɹˈɛd lˈaɪbɹˌɛɹiː."},
        {"Read dmesg and run ldconfig.", "ɹˈiːd dˈiː mˈɛsəʤ ˈænd ɹˈʌn ˌɛldˈiː kənfˈɪɡ."},
        {"Retry on EAGAIN and EINTR.", "ɹiːtɹˈaɪ ˈɑːn ˈiː əɡˈɛn ˈænd ˈiː ɪntˈɜːɹ."},
        {"Then ESRCH and EBADF follow.", "ðˈɛn ˈiː sˈɜːɹʧ ˈænd ˈiː bˈæd ˈɛf fˈɑːloʊ."},
        {"Both ioctls and cgroups are listed.", "bˈoʊθ ˌaɪˈoʊ kəntɹˈoʊlz ˈænd sˈiː ɡɹˈuːps ˈɑːɹ lˈɪstəd."},
        {"Use chmod, chown, then chgrp.", "jˈuːz sˌiːˈeɪʧ mˈɑːd, sˌiːˈeɪʧ ˈoʊn, ðˈɛn sˌiːˈeɪʧ ɡɹˈuːp."},
        {"Use printf with %s and %5.2f here.", "jˈuːz pɹˈɪnt ˈɛf wˈɪð pəɹsˈɛnt ˈɛs ˈænd pəɹsˈɛnt fˈaɪv pˈɔɪnt tˈuː ˈɛf hˈɪɹ."},
        {"The sys module holds the path.", "ðə sˈɪs mˈɑːʤuːl hˈoʊldz ðə pˈæθ."},
    };
    for (const auto& [text, expected] : sentences) EXPECT_EQ(g2p.phonemize(text), expected) << text;
}

// A lower-case word the lexicon lacks that no English word could be is an initialism, or letters
// before a word; one that could be a word is sounded out.
TEST(LuxTtsG2pGeneratedData, SpellsLowerCaseWordsNoEnglishWordCouldBe) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"Plug the usb stick in.", "plˈʌɡ ðə jˌuːˌɛsbˈiː stˈɪk ɪn."},
        {"The amd driver crashed.", "ðə ˌeɪˌɛmdˈiː dɹˈaɪvəɹ kɹˈæʃt."},
        {"The cpu runs hot today.", "ðə sˌiːpˌiːjˈuː ɹˈʌnz hˈɑːt tədˈeɪ."},
        {"Check the cgroup limits first.", "ʧˈɛk ðə sˈiː ɡɹˈuːp lˈɪməts fˈɜːɹst."},
        {"Compress it with gzip tonight.", "kəmpɹˈɛs ˈɪt wˈɪð ʤˈiː zˈɪp tənˈaɪt."},
        {"Install xlib before you build.", "ɪnstˈɔːl ˈɛks lˈɪb bɪfˈɔːɹ jˈuː bˈɪld."},
        {"Fix the misc tools first.", "fˈɪks ðə mˈɪsk tˈuːlz fˈɜːɹst."},
        {"The xanthic dye faded.", "ðə zˈænθɪk dˈaɪ fˈeɪdəd."},
        {"The splendid view amazed us.", "ðə splˈɛndəd vjˈuː əmˈeɪzd ˈʌs."},
        // n before k or a final c is the n of sink; asy- opens with s.
        {"The async call returns.", "ðə ˈeɪsɪŋk kˈɔːl ɹɪtˈɜːɹnz."},
        {"The asyncs pile up.", "ðə ˈeɪsɪŋks pˈaɪl ˈʌp."},
        {"Run unkink on it.", "ɹˈʌn ˈʌnkɪŋk ˈɑːn ˈɪt."},
    };
    for (const auto& [text, expected] : sentences) EXPECT_EQ(g2p.phonemize(text), expected) << text;
}

// A capital A is the article or the letter by the rule every English front end reads it with:
// the article between shouted words and before a title, the letter before a key or a pair.
TEST(LuxTtsG2pGeneratedData, ReadsACapitalAAsTheOtherFrontEndsDo) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"I HAD A DREAM last night.", "ˈaɪ hˈæd ə dɹˈiːm lˈæst nˈaɪt."},
        {"WE HAD A PLAN FOR TONIGHT.", "wˈiː hˈæd ə plˈæn fˈɔːɹ tənˈaɪt."},
        {"OPEN A WINDOW PLEASE.", "ˈoʊpən ə wˈɪndoʊ plˈiːz."},
        {"We played it in A Major.", "wˈiː plˈeɪd ˈɪt ɪn ˈeɪ mˈeɪʤəɹ."},
        {"She played the nocturne in A Minor yesterday.", "ʃˈiː plˈeɪd ðə nˈɑːktəɹn ɪn ˈeɪ mˈaɪnəɹ jˈɛstəɹdˌeɪ."},
        {"It was A Midsummer Night's Dream, I think.", "ˈɪt wˈɑːz ə mˈɪdsˌʌməɹ nˈaɪts dɹˈiːm, ˈaɪ θˈɪŋk."},
        {"The fuse is rated 20A for the heater.", "ðə fjˈuːz ˈɪz ɹˈeɪtəd twˈɛntiː ˈeɪ fˈɔːɹ ðə hˈiːtəɹ."},
        {"My blood type is A and hers is B.", "mˈaɪ blˈʌd tˈaɪp ˈɪz ˈeɪ ˈænd həɹz ˈɪz bˈiː."},
    };
    for (const auto& [text, expected] : sentences) EXPECT_EQ(g2p.phonemize(text), expected) << text;
}

// A Greek letter by its name, a Greek word by its letters' names, as English readers name them:
// each letter was a bare stress mark.
TEST(LuxTtsG2pGeneratedData, SaysGreekLettersByTheirNames) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"Let θ be small.", "lˈɛt θˈeɪtə bˈiː smˈɔːl."},
        {"The Δ and Ω marks.", "ðə dˈɛltə ˈænd oʊmˈɛɡə mˈɑːɹks."},
        {"The word λόγος.", "ðə wˈɜːɹd lˈæmdə ˈoʊmɪkɹən ɡˈæmə ˈoʊmɪkɹən sˈɪɡmə."},
    };
    for (const auto& [text, expected] : sentences) EXPECT_EQ(g2p.phonemize(text), expected) << text;
}

// Real sentences through normalizer and converter, as a speaker says them.
TEST(LuxTtsG2pGeneratedData, ReadsSentencesAsTheyAreSaid) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> sentences[] = {
        {"Don't worry, we'll meet at 7 o'clock.", "dˈoʊnt wˈɜːɹiː, wˈiːl mˈiːt ˈæt sˈɛvən əklˈɑːk."},
        {"It's only 7 o'clock.", "ˈɪts ˈoʊnliː sˈɛvən əklˈɑːk."},
        {"Dr. Smith arrived. Mrs Brown left.", "dˈɑːktəɹ smˈɪθ əɹˈaɪvd. mˈɪsəz bɹˈaʊn lˈɛft."},
        {"The U.S. team won.", "ðə jˌuːˈɛs tˈiːm wˈʌn."},
        {"Mrs. Jones works on Main St.", "mˈɪsəz ʤˈoʊnz wˈɜːɹks ˈɑːn mˈeɪn stɹˈiːt."},
        {"O'Brien called twice.", "oʊbɹˈaɪən kˈɔːld twˈaɪs."},
        {"I'm sure they didn't, weren't they?", "ˈaɪm ʃˈʊɹ ðˈeɪ dˈɪdənt, wˈɜːɹnt ðˈeɪ?"},
        {"She'll call tomorrow.", "ʃˈiːl kˈɔːl təmˈɑːɹˌoʊ."},
        {"We're late, aren't we?", "wˈiːɹ lˈeɪt, ˈɑːɹənt wˈiː?"},
        {"They've gone to McDonald's.", "ðˈeɪv ɡˈɔːn tˈuː məkdˈɑːnəldz."},
        {"You'd like it.", "jˈuːd lˈaɪk ˈɪt."},
        {"It costs $4.50.", "ˈɪt kˈɑːsts fˈɔːɹ dˈɑːləɹz, fˈɪftiː sˈɛnts."},
        {"He was born in 1984.", "hˈiː wˈɑːz bˈɔːɹn ɪn nˈaɪntˌiːn ˈeɪtiːfˈɔːɹ."},
        {"She turned 21 on the 3rd.", "ʃˈiː tˈɜːɹnd twˈɛntiːwˈʌn ˈɑːn ðə θˈɜːɹd."},
        {"About 50% of people agreed.", "əbˈaʊt fˈɪftiː pəɹsˈɛnt ˈʌv pˈiːpəl əɡɹˈiːd."},
        {"Add 1/2 cup of sugar.", "ˈæd wˈʌn hˈæf kˈʌp ˈʌv ʃˈʊɡəɹ."},
        {"Pi is about 3.14.", "pˈaɪ ˈɪz əbˈaʊt θɹˈiː pˈɔɪnt wˈʌn fˈɔːɹ."},
        {"The price is £10.", "ðə pɹˈaɪs ˈɪz tˈɛn pˈaʊndz."},
        {"We sold 1,200 tickets.", "wˈiː sˈoʊld wˈʌn θˈaʊzənd, tˈuː hˈʌndɹəd tˈɪkəts."},
        {"Turn left at the 2nd light.", "tˈɜːɹn lˈɛft ˈæt ðə sˈɛkənd lˈaɪt."},
        {"NASA launched a rocket.", "nˈæsə lˈɔːnʧt ə ɹˈɑːkət."},
        {"The FBI agent left.", "ðə ˌɛfbˌiːˈaɪ ˈeɪʤənt lˈɛft."},
        // The main stress where the ending or the beginning of the word takes it.
        {"However, I understand the information.", "hˌaʊˈɛvəɹ, ˈaɪ ˌʌndəɹstˈænd ðə ˌɪnfəɹmˈeɪʃən."},
        {"We introduced an introvert.", "wˈiː ˌɪntɹədˈuːst ˈæn ˈɪntɹəvəɹt."},
        {"The horizontal lines were manufactured here.", "ðə hˌɔːɹəzˈɑːntəl lˈaɪnz wəɹ mˌænjəfˈækʧəɹd hˈɪɹ."},
        // Un-, dis- and mis- before a word leave it the main stress; a union is no prefix's.
        {"An unexpected guest might disappear.", "ˈæn ˌʌnɪkspˈɛktɪd ɡˈɛst mˈaɪt dˌɪsəpˈɪɹ."},
        {"A misunderstanding about the union.", "ə mˌɪsəndəɹstˈændɪŋ əbˈaʊt ðə jˈuːnjən."},
        {"The engineer drew an economic diagram in public.", "ðə ˌɛnʤənˈɪɹ dɹˈuː ˈæn ˌɛkənˈɑːmɪk dˈaɪəɡɹˌæm ɪn pˈʌblɪk."},
        {"Engineering students famously watch television.", "ˌɛnʤənˈɪɹɪŋ stˈuːdənts fˈeɪməsliː wˈɑːʧ tˈɛləvˌɪʒən."},
        {"The fundamental rule is not necessarily universal.",
         "ðə fˌʌndəmˈɛntəl ɹˈuːl ˈɪz nˈɑːt nˌɛsəsˈɛɹəliː jˌuːnəvˈɜːɹsəl."},
        {"An individual guarantee from California.", "ˈæn ˌɪndəvˈɪʤəwəl ɡˌɛɹəntˈiː fɹˈʌm kˌæləfˈɔːɹnjə."},
        {"The coefficient for Europeans and soybean yields.",
         "ðə kˌoʊəfˈɪʃənt fˈɔːɹ jˌʊɹəpˈiːənz ˈænd sˈɔɪbˌiːn jˈiːldz."},
        // Without such an ending, two unstressed syllables after the last stressed one, or a last
        // vowel after it as in names from other languages, give it the main stress.
        {"A rudimentary documentary on Yokohama and Nicaragua.",
         "ə ɹˌuːdəmˈɛntəɹiː dˌɑːkjəmˈɛntəɹiː ˈɑːn jˌoʊkəhˈɑːmə ˈænd nˌɪkəɹˈɑːɡwə."},
        // Accented Latin letters as their plain letters, not words cut at them.
        {"We met Zo\u00EB in Z\u00FCrich at the caf\u00E9.", "wˈiː mˈɛt zˈoʊiː ɪn zˈʊɹɪk ˈæt ðə kəfˈeɪ."},
        {"S\u00F8ren and H\u00E9ctor were na\u00EFve.", "sˈoʊɹən ˈænd hˈɛktəɹ wəɹ nˈaɪˌiːv."},
        // Onsets of borrowed words are no letters to spell.
        {"This kludge works.", "ðˈɪs klˈʌʤ wˈɜːɹks."},
        // Words the dictionary holds only in other forms (configured, fjords).
        {"Configure it, then edit the config.", "kənfˈɪɡjəɹ ˈɪt, ðˈɛn ˈɛdət ðə kənfˈɪɡ."},
        {"We are configuring a fjord map.", "wˈiː ˈɑːɹ kənfˈɪɡjəɹɪŋ ə fjˈɔːɹd mˈæp."},
        // Words of manual pages that the dictionary lacks, which the spelling rules misread.
        {"Start the daemon and initialize the executable.", "stˈɑːɹt ðə dˈiːmən ˈænd ɪnˈɪʃəlˌaɪz ðə ɪɡzˈɛkjətəbəl."},
        {"Every inode holds a descriptor and a boolean.", "ˈɛvəɹiː ˈaɪnˌoʊd hˈoʊldz ə dɪskɹˈɪptəɹ ˈænd ə bˈuːliːən."},
        {"Two daemons parse the headers and the macros.", "tˈuː dˈiːmənz pˈɑːɹs ðə hˈɛdəɹz ˈænd ðə mˈækɹoʊz."},
        // A lower-case id or ip is said by its letters, as the capitals are.
        {"Print the user id, the group ids and the ip of each host.",
         "pɹˈɪnt ðə jˈuːzəɹ ˌaɪdˈiː, ðə ɡɹˈuːp ˌaɪdˈiːz ˈænd ðə ˌaɪpˈiː ˈʌv ˈiːʧ hˈoʊst."},
        // Formats and interfaces said as words, not spelled nor read by the spelling rules.
        {"Store the YAML, the JSON and the conf file.", "stˈɔːɹ ðə jˈæməl, ðə ʤˈeɪsən ˈænd ðə kˈɑːnf fˈaɪl."},
        {"The SCSI bus follows POSIX.", "ðə skˈʌziː bˈʌs fˈɑːloʊz pˈɑːzɪks."},
        // Import heading a clause is its verb whatever follows; after a verb of handling data,
        // a heteronym is its object.
        {"Import one or more packages.", "ɪmpˈɔːɹt wˈʌn ˈɔːɹ mˈɔːɹ pˈækəʤəz."},
        // A label run on from another starts a clause: an imperative before its article.
        {"Old profile Import an archive.", "ˈoʊld pɹˈoʊfˌaɪl ɪmpˈɔːɹt ˈæn ˈɑːɹkˌaɪv."},
        {"Delete folder Construct a circle.", "dɪlˈiːt fˈoʊldəɹ kənstɹˈʌkt ə sˈɜːɹkəl."},
        {"Pour it into the glass.", "pˈɔːɹ ˈɪt ˈɪntuː ðə ɡlˈæs."},
        // So are other heteronyms before a plural or counted object; rejects told by nothing is
        // the verb.
        {"Combine two scans.", "kəmbˈaɪn tˈuː skˈænz."},
        {"Transfer funds now.", "tɹænsfˈɜːɹ fˈʌndz nˈaʊ."},
        {"A filter which rejects spam.", "ə fˈɪltəɹ wˈɪʧ ɹɪʤˈɛkts spˈæm."},
        {"The script removes objects that are unused.", "ðə skɹˈɪpt ɹiːmˈuːvz ˈɑːbʤɛkts ðˈæt ˈɑːɹ ənjˈuːzd."},
        {"The metadata names the filesystems.", "ðə mˈɛtədˌeɪtə nˈeɪmz ðə fˈaɪlsˌɪstəmz."},
        {"We hiked the fjell with Fjalar.", "wˈiː hˈaɪkt ðə fjˈɛl wˈɪð fjˈeɪləɹ."},
        {"Although the picnic was overcrowded, it was fantastic.", "ˌɔːlðˈoʊ ðə pˈɪknˌɪk wˈɑːz ˌoʊvəɹkɹˈaʊdɪd, ˈɪt wˈɑːz fæntˈæstɪk."},
        // With one unstressed syllable between two stresses, an ending stressed itself or the root
        // of a verb made with prefixes takes the main stress; a compound noun keeps the first, and
        // a stressed -ic gives it to a syllable before it.
        {"The committee recommended an independent review.", "ðə kəmˈɪtiː ɹˌɛkəmˈɛndəd ˈæn ˌɪndɪpˈɛndənt ɹˌiːvjˈuː."},
        {"Each row represents a Japanese word.", "ˈiːʧ ɹˈoʊ ɹˌɛpɹəzˈɛnts ə ʤˌæpənˈiːz wˈɜːɹd."},
        {"Fill in the questionnaire about the interface.", "fˈɪl ɪn ðə kwˌɛsʧənˈɛɹ əbˈaʊt ðə ˈɪntəɹfˌeɪs."},
        {"The figures correspond to an inexpensive model.", "ðə fˈɪɡjəɹz kˌɔːɹəspˈɑːnd tˈuː ˈæn ˌɪnɪkspˈɛnsɪv mˈɑːdəl."},
        {"Politics can be entertaining.", "pˈɑːlətˌɪks kˈæn bˈiː ˌɛntəɹtˈeɪnɪŋ."},
        {"They contradict the overview on the Internet.", "ðˈeɪ kˌɑːntɹədˈɪkt ðə ˈoʊvəɹvjˌuː ˈɑːn ðə ˈɪntəɹnˌɛt."},
        {"An adolescent with hepatitis was interviewed.", "ˈæn ˌædəlˈɛsənt wˈɪð hˌɛpətˈaɪtəs wˈɑːz ˈɪntəɹvjˌuːd."},
        {"We cannot comprehend an immature answer.", "wˈiː kænˈɑːt kˌɑːmpɹiːhˈɛnd ˈæn ˌɪmətjˈʊɹ ˈænsəɹ."},
        {"The results were inconsistent with the Portuguese report.",
         "ðə ɹɪzˈʌlts wəɹ ˌɪnkənsˈɪstənt wˈɪð ðə pˌɔːɹʧəɡˈiːz ɹiːpˈɔːɹt."},
        {"Ascertain whether the millionaire worked overtime.", "ˌæsəɹtˈeɪn wˈɛðəɹ ðə mˌɪljənˈɛɹ wˈɜːɹkt ˈoʊvəɹtˌaɪm."},
        {"Celebrate the hypotheses with a telephone and an input.",
         "sˈɛləbɹˌeɪt ðə haɪpˈɑːθəsˌiːz wˈɪð ə tˈɛləfˌoʊn ˈænd ˈæn ˈɪnpˌʊt."},
        // A noun the lexicon lacks, made with sub-, super-, pseudo- and their like, is stressed on
        // the prefix; an adjective, and a word of multi-, keep the stress of their rest.
        {"Each subsystem has a submenu.", "ˈiːʧ sˈʌbsˌɪstəm hˈæz ə sˈʌbmˌɛnjuː."},
        {"The superuser edits the pseudocode.", "ðə sˈuːpəɹjˌuːzəɹ ˈɛdɪts ðə sˈuːdoʊkˌoʊd."},
        {"Add a subfolder for the microservice.", "ˈæd ə sˈʌbfˌoʊldəɹ fˈɔːɹ ðə mˈaɪkɹoʊsˌɜːɹvəs."},
        {"A counterexample breaks the subgraph.", "ə kˈaʊntəɹɪɡzˌæmpəl bɹˈeɪks ðə sˈʌbɡɹˌæf."},
        {"Run the postprocessor on each substring.", "ɹˈʌn ðə pˈoʊstpɹˌɑːsˌɛsəɹ ˈɑːn ˈiːʧ sˈʌbstɹˌɪŋ."},
        {"The cyberattack hit a subsection.", "ðə sˈaɪbəɹətˌæk hˈɪt ə sˈʌbsˌɛkʃən."},
        {"Follow the hyperlink to the subtree.", "fˈɑːloʊ ðə hˈaɪpəɹlˌɪŋk tˈuː ðə sˈʌbtɹˌiː."},
        {"A multithreaded reader of subatomic data.", "ə mˌʌltiːθɹˈɛdəd ɹˈiːdəɹ ˈʌv sˌʌbətˈɑːmɪk dˈeɪtə."},
        {"Tune each hyperparameter in a multicore subdirectory.", "tˈuːn ˈiːʧ hˈaɪpəɹpəɹˌæmətəɹ ɪn ə mˌʌltiːkˈɔːɹ sˈʌbdəɹˌɛktəɹiː."},
        {"Hello, world!", "həlˈoʊ, wˈɜːɹld!"},
        {"What's the weather like in Boston?", "wˈʌts ðə wˈɛðəɹ lˈaɪk ɪn bˈɑːstən?"},
        {"Let's go to London next week.", "lˈɛts ɡˈoʊ tˈuː lˈʌndən nˈɛkst wˈiːk."},
        {"He hasn't seen it yet.", "hˈiː hˈæzənt sˈiːn ˈɪt jˈɛt."},
        {"Who's coming to the party?", "hˈuːz kˈʌmɪŋ tˈuː ðə pˈɑːɹtiː?"},
        {"That's the best idea I've heard.", "ðˈæts ðə bˈɛst aɪdˈiːə ˈaɪv hˈɜːɹd."},
        {"Wait... where's my phone?", "wˈeɪt wˈɛɹz mˈaɪ fˈoʊn?"},
        {"Visit St. Louis soon.", "vˈɪzət sˈeɪnt lˈuːɪs sˈuːn."},
        {"I work on Baker St.", "ˈaɪ wˈɜːɹk ˈɑːn bˈeɪkəɹ stɹˈiːt."},
        {"The meeting is on May 5.", "ðə mˈiːtɪŋ ˈɪz ˈɑːn mˈeɪ fˈaɪv."},
        {"Call me at 9.", "kˈɔːl mˈiː ˈæt nˈaɪn."},
        {"In 2005, prices rose.", "ɪn tˈuː θˈaʊzənd fˈaɪv, pɹˈaɪsəz ɹˈoʊz."},
        {"We'd better hurry, it's late.", "wˈiːd bˈɛtəɹ hˈɜːɹiː, ˈɪts lˈeɪt."},
        {"Mr O'Neill isn't here.", "mˈɪstəɹ oʊnˈiːl ˈɪzənt hˈɪɹ."},
        {"The U.S.A. and the U.K. signed.", "ðə jˌuːˌɛsˈeɪ ˈænd ðə jˌuːkˈeɪ sˈaɪnd."},
        {"Doesn't she work there?", "dˈʌznt ʃˈiː wˈɜːɹk ðˈɛɹ?"},
        {"It'll be ready in 10 minutes.", "ˈɪtəl bˈiː ɹˈɛdiː ɪn tˈɛn mˈɪnəts."},
        {"I'd rather stay home, e.g. tonight.", "ˈaɪd ɹˈæðəɹ stˈeɪ hˈoʊm, fˈɔːɹ ɪɡzˈæmpəl tənˈaɪt."},  // as Verbalith says it
        // Telephone numbers, money, degrees, British spellings, titles, roman numerals, ranges,
        // clock times, streets, days, units, shouted words and words said from a known stem.
        {"Call the front desk at 555-0199 before noon.", "kˈɔːl ðə fɹˈʌnt dˈɛsk ˈæt fˈaɪv fˈaɪv fˈaɪv, ˈoʊ wˈʌn nˈaɪn nˈaɪn bɪfˈɔːɹ nˈuːn."},
        {"Dial (617) 555-0123 for the box office.", "dˈaɪəl sˈɪks wˈʌn sˈɛvən, fˈaɪv fˈaɪv fˈaɪv, ˈoʊ wˈʌn tˈuː θɹˈiː fˈɔːɹ ðə bˈɑːks ˈɔːfəs."},
        {"The repair came to $2,480 in the end.", "ðə ɹɪpˈɛɹ kˈeɪm tˈuː tˈuː θˈaʊzənd, fˈɔːɹ hˈʌndɹəd ˈeɪtiː dˈɑːləɹz ɪn ðə ˈɛnd."},
        {"The bill came to £1,250 last month.", "ðə bˈɪl kˈeɪm tˈuː wˈʌn θˈaʊzənd, tˈuː hˈʌndɹəd fˈɪftiː pˈaʊndz lˈæst mˈʌnθ."},
        {"A ticket costs €42 at the door.", "ə tˈɪkət kˈɑːsts fˈɔːɹtiːtˈuː jˈuːɹoʊz ˈæt ðə dˈɔːɹ."},
        {"Lunch was €8.50 for the two of us.", "lˈʌnʧ wˈɑːz ˈeɪt jˈuːɹoʊz, fˈɪftiː sˈɛnts fˈɔːɹ ðə tˈuː ˈʌv ˈʌs."},
        {"It costs ¥500 in Tokyo.", "ˈɪt kˈɑːsts fˈaɪv hˈʌndɹəd jˈɛn ɪn tˈoʊkiːˌoʊ."},
        {"It reached 97°F by the afternoon.", "ˈɪt ɹˈiːʧt nˈaɪntiːsˈɛvən dɪɡɹˈiːz fˈɛɹənhˌaɪt bˈaɪ ðə ˈæftəɹnˌuːn."},
        {"Water boils at 100°C at sea level.", "wˈɔːtəɹ bˈɔɪlz ˈæt wˈʌn hˈʌndɹəd dɪɡɹˈiːz sˈɛlsiːəs ˈæt sˈiː lˈɛvəl."},
        {"We are organising a picnic for Saturday.", "wˈiː ˈɑːɹ ˈɔːɹɡənˌaɪzɪŋ ə pˈɪknˌɪk fˈɔːɹ sˈætəɹdiː."},
        {"I didn't realise how late it was.", "ˈaɪ dˈɪdənt ɹˈiːlˌaɪz hˈaʊ lˈeɪt ˈɪt wˈɑːz."},
        {"She waited whilst he packed the car.", "ʃˈiː wˈeɪtəd wˈaɪlst hˈiː pˈækt ðə kˈɑːɹ."},
        {"They apologised for the behaviour of their neighbours.", "ðˈeɪ əpˈɑːləʤˌaɪzd fˈɔːɹ ðə bɪhˈeɪvjəɹ ˈʌv ðˈɛɹ nˈeɪbəɹz."},
        {"Col. Mustard was in the library.", "kˈɜːɹnəl mˈʌstəɹd wˈɑːz ɪn ðə lˈaɪbɹˌɛɹiː."},
        {"Henry VIII had six wives.", "hˈɛnɹiː ðə ˈeɪtθ hˈæd sˈɪks wˈaɪvz."},
        {"World War II ended in 1945.", "wˈɜːɹld wˈɔːɹ tˈuː ˈɛndəd ɪn nˈaɪntˌiːn fˈɔːɹtiːfˈaɪv."},
        {"Read Chapter XII tonight.", "ɹˈiːd ʧˈæptəɹ twˈɛlv tənˈaɪt."},  // the imperative, not the past
        {"The store is open Mon–Fri, 9–5.", "ðə stˈɔːɹ ˈɪz ˈoʊpən mˈʌndiː tˈuː fɹˈaɪdiː, nˈaɪn tˈuː fˈaɪv."},
        {"The train leaves at 6:45 a.m. sharp.", "ðə tɹˈeɪn lˈiːvz ˈæt sˈɪks fˈɔːɹtiːfˈaɪv ˌeɪˈɛm ʃˈɑːɹp."},
        {"The flat is at 12 Elm Rd., Apt. 4B.", "ðə flˈæt ˈɪz ˈæt twˈɛlv ˈɛlm ɹˈoʊd, əpˈɑːɹtmənt fˈɔːɹ bˈiː."},
        {"Sen. Warren spoke on Sat. morning.", "sˈɛnətəɹ wˈɔːɹən spˈoʊk ˈɑːn sˈætəɹdiː mˈɔːɹnɪŋ."},
        {"The shelf is 6 ft tall and holds 40 kg.", "ðə ʃˈɛlf ˈɪz sˈɪks fˈiːt tˈɔːl ˈænd hˈoʊldz fˈɔːɹtiː kˈɪləɡɹˌæmz."},
        {"NEWS FLASH: the dam held.", "nˈuːz flˈæʃ: ðə dˈæm hˈɛld."},
        {"Their flowcharts made troubleshooting easy.", "ðˈɛɹ flˈoʊʧˌɑːɹts mˈeɪd tɹˈʌbəlʃˌuːtɪŋ ˈiːziː."},
        // An abbreviation in the lexicon (dep, the department) is no part of a longer word, and
        // re before a word keeps that word's stress.
        {"The API is deprecated now.", "ðə ˌeɪpˌiːˈaɪ ˈɪz dˈɛpɹəkətəd nˈaʊ."},
        {"Add the deps to the list.", "ˈæd ðə dˈɛps tˈuː ðə lˈɪst."},
        {"Please replace the filter.", "plˈiːz ɹˌiːplˈeɪs ðə fˈɪltəɹ."},
        {"We refill the tank.", "wˈiː ɹˌiːfˈɪl ðə tˈæŋk."},
        {"The dept is closed.", "ðə dˈɛpt ˈɪz klˈoʊzd."},
        {"The doxygen documentation needs it.", "ðə dˈɑːksɪʤən dˌɑːkjəmɛntˈeɪʃən nˈiːdz ˈɪt."},
        {"The department replied.", "ðə dɪpˈɑːɹtmənt ɹɪplˈaɪd."},
        {"The proverbs were nothin' special.", "ðə pɹˈɑːvəɹbz wəɹ nˈʌθɪn spˈɛʃəl."},
        {"She said 'hello' and left.", "ʃˈiː sˈɛd həlˈoʊ ˈænd lˈɛft."},
        {"Rock 'n' roll never died.", "ɹˈɑːk ən ɹˈoʊl nˈɛvəɹ dˈaɪd."},
        {"Let 'em in, ma'am.", "lˈɛt əm ɪn, mˈæm."},
        {"A car sold Grade A beef.", "ə kˈɑːɹ sˈoʊld ɡɹˈeɪd ˈeɪ bˈiːf."},
        {"They sat in a circle by the fire.", "ðˈeɪ sˈæt ɪn ə sˈɜːɹkəl bˈaɪ ðə fˈaɪəɹ."},  // no letter A
        {"The fish live in cold water.", "ðə fˈɪʃ lˈɪv ɪn kˈoʊld wˈɔːtəɹ."},
        {"The corner shop is open 24/7 now.", "ðə kˈɔːɹnəɹ ʃˈɑːp ˈɪz ˈoʊpən twˈɛntiː fˈɔːɹ sˈɛvən nˈaʊ."},
        {"Debian ships thousands of packages.", "dˈɛbiːən ʃˈɪps θˈaʊzəndz ˈʌv pˈækəʤəz."},
        // Names the lexicon lacks, sounded out rather than spelled.
        {"Linus Torvalds answered Tolkien's readers.", "lˈaɪnəs tˈɔːɹvəldz ˈænsəɹd tˈɑːlkiːnz ɹˈiːdəɹz."},
        {"Dijkstra and Kernighan wrote about Fortran.", "dˈɪʤkstɹə ˈænd kˈɜːɹnaɪən ɹˈoʊt əbˈaʊt fˈɔːɹtɹən."},
        {"Our FORTRAN programs ran at NASA.", "ˈaʊəɹ fˈɔːɹtɹˌæn pɹˈoʊɡɹˌæmz ɹˈæn ˈæt nˈæsə."},  // six capitals: a word
        // Fewer capitals whose letters make a word are sounded out; the others are spelled.
        {"They moved the PASCAL code to UNIX.", "ðˈeɪ mˈuːvd ðə pæskˈæl kˈoʊd tˈuː jˈuːnɪks."},
        {"The SIGMA team met at NORAD.", "ðə sˈɪɡmə tˈiːm mˈɛt ˈæt nˈoʊɹəd."},
        {"Save the PNG as a TIFF.", "sˈeɪv ðə pˌiːˌɛnʤˈiː ˈæz ə tˈɪf."},
        // Initialisms the dictionary holds in lower case, stressed on their last letter.
        {"Type ls, then cd to it.", "tˈaɪp ˌɛlˈɛs, ðˈɛn sˌiːdˈiː tˈuː ˈɪt."},
        {"It is OK at 33 rpm.", "ˈɪt ˈɪz ˌoʊkˈeɪ ˈæt θˈɜːɹdiːθɹˈiː ˌɑːɹpˌiːˈɛm."},
        {"The sh script runs ok.", "ðə ˌɛsˈeɪʧ skɹˈɪpt ɹˈʌnz ˌoʊkˈeɪ."},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(g2p.phonemize(text), phonemes) << text;
}

bool isSpelledCapitals(std::string_view word) {
    return word.size() <= 5 && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Whatever the normalizer writes, the lexicon must hold: a word it lacks would be spelled.
TEST(LuxTtsG2pGeneratedData, TheLexiconHoldsEveryWordTheNormalizerWrites) {
    LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
    const LuxTtsG2p g2p;
    std::vector<std::string> abbreviations;
    for (const auto& [regex, expansion] : LuxTtsEnglishNormalizer::abbreviations()) {
        std::string pattern = regex.pattern();  // (?i)\bmrs\b
        abbreviations.push_back(pattern.substr(6, pattern.size() - 8));
    }
    const std::vector<std::string> units = {"km", "m", "cm", "mm", "ft", "in.", "yd", "mi", "mph", "kg", "g", "mg",
                                            "lb", "lbs", "oz", "mL", "L", "Hz", "kHz", "MHz", "GHz", "KB", "MB",
                                            "GB", "TB", "kbps", "Mbps", "kW", "kWh", "ms", "hr", "hrs", "sec"};
    std::set<std::string> missing;
    for (const std::string& probe : normalizer_probes::englishNormalizerProbes(units, abbreviations)) {
        for (const std::string& word : normalizer_probes::writtenWords(probe, LuxTtsEnglishNormalizer::normalize(probe)))
            // Up to five capitals (WWW, HTTP) are read as their letters.
            if (word.size() > 1 && !g2p.lookup(word) && !isSpelledCapitals(word)) missing.insert(word);
    }
    std::string list;
    for (const auto& word : missing) list += " " + word;
    EXPECT_TRUE(missing.empty()) << "missing:" << list;
}

TEST(LuxTtsG2pGeneratedData, TheLexiconHoldsTheApostropheForms) {
    const auto folder = test_support::besideProgram(LUX_TTS_DATA_DIR);
    const std::string text = raw_deflate::inflate(platform::readFile(folder / "luxtts_en_us_lexicon.tsv.zz"));
    std::size_t forms = 0;
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t end = std::min(text.find('\n', line), text.size());
        const std::size_t tab = text.find('\t', line);
        if (tab < end && text.find('\'', line) < tab) ++forms;
        line = end + 1;
    }
    EXPECT_GE(forms, 100u);
    LuxTtsG2p::setResourceFolder(folder);
    const LuxTtsG2p g2p;
    const std::pair<const char*, const char*> cases[] = {
        {"don't", "dˈoʊnt"}, {"we'll", "wˈiːl"}, {"it's", "ˈɪts"}, {"o'clock", "əklˈɑːk"}, {"O'Brien", "oʊbɹˈaɪən"},
        {"mcdonald's", "məkdˈɑːnəldz"}, {"missus", "mˈɪsəz"},
        // Words the dictionary stresses wrongly or lacks.
        {"sometimes", "sˈʌmtaɪmz"}, {"forbidden", "fəɹbˈɪdən"}, {"into", "ˈɪntuː"}, {"email", "ˈiːmeɪl"}, {"dereference", "diːɹˈɛfəɹəns"},
    };
    for (const auto& [word, pronunciation] : cases) {
        ASSERT_TRUE(g2p.lookup(word)) << word;
        EXPECT_EQ(g2p.lookup(word)->mid, pronunciation) << word;
    }
}

}  // namespace
}  // namespace kestrune::tts
