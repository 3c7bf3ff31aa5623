#include <gtest/gtest.h>

#include <stop_token>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/tests/sentence_piece_model_writer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune::tts {
namespace {

using Synth = PocketTtsSynthesizer;
using L = PocketTtsLanguage;

const SentencePieceTokenizer& characters() {
    static const SentencePieceTokenizer t(testing::characterModel());
    return t;
}

struct SentenceCase {
    const char* text;
    L language;
    std::vector<std::string> sentences;
};

class PocketTtsSentences : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(PocketTtsSentences, Split) {
    const auto& c = GetParam();
    EXPECT_EQ(Synth::splitSentences(c.text, c.language), c.sentences) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PocketTtsSentences,
    ::testing::Values(SentenceCase{"Dr. Smith arrived. He sat.", L::english, {"Dr. Smith arrived.", "He sat."}},
                      SentenceCase{"J. R. went home.", L::english, {"J. R. went home."}},
                      SentenceCase{"It costs 3.50 today.", L::english, {"It costs 3.50 today."}},
                      SentenceCase{"Mme. Dupont est l\u00E0.", L::french24L, {"Mme. Dupont est l\u00E0."}},
                      SentenceCase{"Mme. Dupont est l\u00E0.", L::english, {"Mme.", "Dupont est l\u00E0."}},
                      SentenceCase{"Wait! Really? Yes.", L::english, {"Wait!", "Really?", "Yes."}},
                      SentenceCase{"He said \"go.\" Then left", L::english, {"He said \"go.", "\" Then left"}},
                      SentenceCase{"  ", L::english, {}},
                      // A dotted word ends a sentence only before a capital; a period inside a
                      // word ends none; a word shortened before a number keeps it.
                      SentenceCase{"We meet at 7 a.m. on Mondays. Come.", L::english,
                                   {"We meet at 7 a.m. on Mondays.", "Come."}},
                      SentenceCase{"The U.S. team won. I left at 9 p.m. Then I slept.", L::english,
                                   {"The U.S. team won.", "I left at 9 p.m.", "Then I slept."}},
                      SentenceCase{"See Fig. 3 at example.com, e.g. now. I said no. Then left.", L::english,
                                   {"See Fig. 3 at example.com, e.g. now.", "I said no.", "Then left."}},
                      // Spanish has abbreviations of its own.
                      SentenceCase{"La Sra. Gil y el Dr. Paz viven en la Avda. Sol, núm. 5. Adiós.", L::spanish,
                                   {"La Sra. Gil y el Dr. Paz viven en la Avda. Sol, núm. 5.", "Adiós."}},
                      SentenceCase{"Ud. y el Ing. Ruiz, en el 44 a.C. y hoy.", L::spanish24L,
                                   {"Ud. y el Ing. Ruiz, en el 44 a.C. y hoy."}},
                      // The shortenings Verbalith's readers know end no sentence either.
                      SentenceCase{"He lives on Park Ave. near the zoo. Bye.", L::english,
                                   {"He lives on Park Ave. near the zoo.", "Bye."}},
                      SentenceCase{"Add 2 lb. of flour. Stir.", L::english, {"Add 2 lb. of flour.", "Stir."}},
                      SentenceCase{"Due by Jan. 9, or Sept. 30. Call in Dec. Then rest.", L::english,
                                   {"Due by Jan. 9, or Sept. 30.", "Call in Dec.", "Then rest."}},
                      SentenceCase{"Vive en la Col. Roma con el Excmo. Sr. Gil. Adiós.", L::spanish,
                                   {"Vive en la Col. Roma con el Excmo. Sr. Gil.", "Adiós."}},
                      SentenceCase{"Dijo que no. Luego se fue.", L::spanish, {"Dijo que no.", "Luego se fue."}},
                      SentenceCase{"Le Prof. Martin arrive. Oui.", L::french24L, {"Le Prof. Martin arrive.", "Oui."}}));

// A sentence of a quarter megabyte whose periods end nothing (dotted words, addresses,
// abbreviations) is read once: reading the sentence again at each period once took minutes.
TEST(PocketTtsText, SplitsALongSentenceOfPeriodsInOnePass) {
    for (const std::string_view unit : {"a.b", "e.g. x ", "Dr. ", "1.2."}) {
        std::string text;
        while (text.size() < 250'000) text += unit;
        const auto sentences = Synth::splitSentences(text, L::english);
        ASSERT_EQ(sentences.size(), 1u) << unit;
        EXPECT_EQ(sentences.front(), platform::unicode::trimmingSpacesAndTabs(text)) << unit;
    }
}

TEST(PocketTtsText, ClausesKeepThousandsSeparators) {
    EXPECT_EQ(Synth::splitAtClauseBoundaries("1,000 people came, then left"),
              (std::vector<std::string>{"1,000 people came,", "then left"}));
    EXPECT_EQ(Synth::splitAtClauseBoundaries("a;b: c,"), (std::vector<std::string>{"a;", "b:", "c,"}));
}

TEST(PocketTtsText, Normalization) {
    EXPECT_EQ(Synth::normalizeText("  hello world,,  ", false, L::english), (Synth::NormalizedText{"        Hello world.", 3}));
    EXPECT_EQ(Synth::normalizeText("  hello world,,  ", true, L::english), (Synth::NormalizedText{"hello world,,", 1}));
    EXPECT_EQ(Synth::normalizeText("one two three four five", false, L::english),
              (Synth::NormalizedText{"One two three four five.", 1}));
    EXPECT_EQ(Synth::normalizeText("\u201Cquoted\u201D \u2018x\u2019\t\n y!", false, L::english).text, "        \"quoted\" 'x' y!");
    EXPECT_EQ(Synth::normalizeText("\u00ABoui\u00BB\u00A0non a b c", false, L::french24L).text, "\"oui\" non a b c.");
    EXPECT_EQ(Synth::normalizeText("\u00ABoui\u00BB\u00A0non a b c", false, L::english).text, "\u00ABoui\u00BB non a b c.");
    EXPECT_EQ(Synth::normalizeText("\u00DFa b c d e", false, L::german).text, "SSa b c d e.");  // upper case may be longer
    EXPECT_EQ(Synth::normalizeText("", false, L::english), (Synth::NormalizedText{"        ", 3}));
    // A first character longer than the first bytes read for it is upper-cased whole.
    std::string marked = "q";
    for (int k = 0; k < 300; ++k) marked += "\u0303";
    EXPECT_EQ(Synth::normalizeText(marked + "q a b c d", false, L::english).text, "Q" + marked.substr(1) + "q a b c d.");
    EXPECT_EQ(Synth::normalizeText(marked, false, L::english).text, "        Q" + marked.substr(1) + ".");
}

TEST(PocketTtsText, BudgetsAndFrameEstimates) {
    EXPECT_EQ(Synth::effectiveMaxTokensPerChunk(512, 126), 385);
    EXPECT_EQ(Synth::effectiveMaxTokensPerChunk(512, 510), 1);
    EXPECT_EQ(Synth::effectiveMaxTokensPerChunk(50, 0), 50);
    struct Bad {
        int64_t requested, position;
        const char* text;
    };
    for (auto [requested, position, text] :
         {Bad{512, 511, "Processing failed: PocketTTS voice conditioning uses 511 of 512 cache positions, leaving too little room for generation"},
          Bad{0, 0, "Processing failed: PocketTTS maxTokensPerChunk must be greater than zero"},
          Bad{10, -1, "Processing failed: PocketTTS voice cache position cannot be negative"}}) {
        try {
            Synth::effectiveMaxTokensPerChunk(requested, position);
            ADD_FAILURE() << text;
        } catch (const PocketTTSError& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    std::string ten = "a b c d e f g h i j";
    EXPECT_EQ(Synth::estimateRequiredCacheFrames(""), 25);
    EXPECT_EQ(Synth::estimateMaxFrames(""), 25);
    EXPECT_EQ(Synth::estimateRequiredCacheFrames("word"), 32);
    EXPECT_EQ(Synth::estimateMaxFrames("word"), 37);
    EXPECT_EQ(Synth::estimateRequiredCacheFrames(ten), 88);
    EXPECT_EQ(Synth::estimateMaxFrames(ten), 150);
    EXPECT_EQ(Synth::estimateRequiredCacheFrames("a\tb\nc"), 44);  // any white space separates here
    EXPECT_EQ(Synth::estimateMaxFrames("a\tb\nc"), 37);            // only spaces here
}

// With one token per character, "aa bb cc" normalizes to 8 spaces + "Aa bb cc." (18 tokens);
// five words or more get no prefix: k two-letter words cost 3k + 9 tokens below five, 3k + 1 from five.
TEST(PocketTtsText, WordSplittingAndTheOrphanRule) {
    EXPECT_EQ(Synth::splitAtWordBoundaries("aa bb cc dd ee ff", characters(), 18, std::nullopt, L::english),
              (std::vector<std::string>{"aa bb cc", "dd ee ff"}));
    EXPECT_EQ(Synth::splitAtWordBoundaries("aa bb cc dd ee ff gg", characters(), 18, std::nullopt, L::english),
              (std::vector<std::string>{"aa bb cc", "dd ee", "ff gg"}));
    EXPECT_EQ(Synth::splitAtWordBoundaries("word", characters(), 1, std::nullopt, L::english), (std::vector<std::string>{"word"}));
    // With a voice position the chunk's audio frames must fit the cache too: "        Go now." is 16
    // tokens and 38 frames, so 458 + 54 just fits.
    EXPECT_EQ(Synth::splitAtWordBoundaries("Go now", characters(), 100, 458, L::english), (std::vector<std::string>{"Go now"}));
    EXPECT_EQ(Synth::splitAtWordBoundaries("Go now", characters(), 100, 459, L::english), (std::vector<std::string>{"Go", "now"}));
}

TEST(PocketTtsText, Chunking) {
    auto chunk = [](std::string_view text, int64_t max, std::optional<int64_t> preferred) {
        return Synth::chunkTextWithMetadata(text, characters(), max, preferred, std::nullopt, L::english);
    };
    using C = Synth::TextChunk;
    EXPECT_EQ(chunk("", 50, std::nullopt), (std::vector<C>{{"", false}}));
    EXPECT_EQ(chunk("  Hi   there  ", 50, std::nullopt), (std::vector<C>{{"Hi there", false}}));
    // Raw "Go now. Stop it." is 17 tokens, with "Run." 22: over the preferred 20.
    EXPECT_EQ(chunk("Go now. Stop it. Run.", 30, 20), (std::vector<C>{{"Go now. Stop it.", false}, {"Run.", false}}));
    EXPECT_EQ(chunk("supercalifragilistic", 10, std::nullopt), (std::vector<C>{{"supercalifragilistic", false}}));
    // A sentence over the limit is cut at its clauses; the pieces after the first continue it.
    EXPECT_EQ(chunk("alpha beta gamma, delta epsilon zeta, eta theta. End.", 30, std::nullopt),
              (std::vector<C>{{"alpha beta gamma,", false}, {"delta epsilon zeta,", true}, {"eta theta.", true}, {"End.", false}}));
}

// A stop asked for before a long text ends its chunking with the cancellation error, in one run
// of words without a mark, in many sentences and in many clauses alike; a stop never asked for
// changes nothing.
TEST(PocketTtsText, AStopEndsTheChunkingOfALongText) {
    std::string oneRun, sentences, clauses;
    for (int k = 0; k < 3000; ++k) {
        oneRun += "the meeting ran on ";
        sentences += "The meeting ran on. ";
        clauses += "the meeting ran on, ";
    }
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(Synth::chunkTextWithMetadata("Hi.", characters(), 512, 50, std::nullopt, L::english, stopped.get_token()),
                 tarvenic::hub::CancellationError);
    for (const std::string& text : {oneRun, sentences, clauses}) {
        const std::string row = text.substr(0, 20) + "... (" + std::to_string(text.size()) + " bytes)";
        EXPECT_THROW(Synth::chunkTextWithMetadata(text, characters(), 512, 50, std::nullopt, L::english, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << row;
        EXPECT_THROW(Synth::splitOversizedSentence(text, characters(), 512, std::nullopt, L::english, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << row;
        EXPECT_THROW(Synth::splitAtWordBoundaries(text, characters(), 512, std::nullopt, L::english, stopped.get_token()),
                     tarvenic::hub::CancellationError)
            << row;
    }
    // Each read of the whole text looks at the stop too.
    for (const std::string& text : {oneRun, sentences, clauses}) {
        const std::string row = text.substr(0, 20) + "...";
        EXPECT_THROW(Synth::normalizeText(text, false, L::english, stopped.get_token()), tarvenic::hub::CancellationError)
            << row;
        EXPECT_THROW(Synth::splitSentences(text, L::english, stopped.get_token()), tarvenic::hub::CancellationError) << row;
        EXPECT_THROW(Synth::splitAtClauseBoundaries(text, stopped.get_token()), tarvenic::hub::CancellationError) << row;
    }
    const std::stop_source never;
    const std::string text = sentences.substr(0, 2000) + clauses.substr(0, 2000) + oneRun.substr(0, 2000);
    EXPECT_EQ(Synth::normalizeText(text, false, L::english, never.get_token()), Synth::normalizeText(text, false, L::english));
    EXPECT_EQ(Synth::splitSentences(text, L::english, never.get_token()), Synth::splitSentences(text, L::english));
    EXPECT_EQ(Synth::splitAtClauseBoundaries(text, never.get_token()), Synth::splitAtClauseBoundaries(text));
    EXPECT_EQ(Synth::chunkTextWithMetadata(text, characters(), 512, 50, std::nullopt, L::english, never.get_token()),
              Synth::chunkTextWithMetadata(text, characters(), 512, 50, std::nullopt, L::english));
}

TEST(PocketTtsSynthesizerInputs, EmbeddingsPositionsAndBos) {
    PocketTtsConstantsBundle bundle{std::vector<float>(32), {}, SentencePieceTokenizer(testing::characterModel()), std::nullopt};
    for (int k = 0; k < 32; ++k) bundle.bosEmbedding[size_t(k)] = float(k + 1);
    for (int k = 0; k < 3 * 1024; ++k) bundle.textEmbedTable.push_back(float(k));
    auto rows = PocketTtsSynthesizer::embedTokens({1, -1, 3}, bundle);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], 1024.f);
    EXPECT_EQ(rows[1][0], 0.f);     // -1 clamps to row 0
    EXPECT_EQ(rows[2][0], 2048.f);  // 3 clamps to the last row
    PocketTtsVoiceData prompt;
    prompt.promptLength = 125;
    EXPECT_EQ(PocketTtsSynthesizer::voiceCachePosition(prompt), 126);
    prompt.promptLength = 0;
    EXPECT_EQ(PocketTtsSynthesizer::voiceCachePosition(prompt), 0);
    PocketTtsVoiceData empty;
    empty.cacheSnapshot = PocketTtsVoiceCacheSnapshot{{}, 40};
    EXPECT_EQ(PocketTtsSynthesizer::voiceCachePosition(empty), 40);
    PocketTtsVoiceData snapshot;
    snapshot.cacheSnapshot = PocketTtsVoiceCacheSnapshot{{{{}, 9}, {{}, 11}, {{}, 10}}, 40};
    EXPECT_EQ(PocketTtsSynthesizer::voiceCachePosition(snapshot), 11);
    auto bos = PocketTtsSynthesizer::createBosEmbedding(bundle.bosEmbedding);
    EXPECT_EQ(bos.shape(), (std::vector<int64_t>{32}));
    EXPECT_EQ(bos.toFloats()[31], 32.f);
}

}  // namespace
}  // namespace kestrune::tts
