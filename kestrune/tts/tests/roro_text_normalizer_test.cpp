#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/tts/shared/roro_text_normalizer.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

using Language = RoroTextNormalizer::Language;

// The pieces read before a stop requested at the first one ends the reading with CancellationError.
std::vector<std::string> piecesBeforeAStopAtTheFirst(const std::string& text, const char* language) {
    std::stop_source stop;
    std::vector<std::string> pieces;
    EXPECT_THROW(normalizePieceByPiece(text, language, stop.get_token(),
                                       [&](std::string_view piece) {
                                           pieces.emplace_back(piece);
                                           stop.request_stop();
                                           return std::optional<std::string>(piece);
                                       }),
                 CancellationError)
        << language;
    return pieces;
}

TEST(RoroTextNormalizer, LanguageCodesMatchExactly) {
    const std::pair<const char*, Language> known[] = {{"en", Language::english}, {"zh", Language::mandarin},
                                                      {"ja", Language::japanese}, {"fr", Language::french},
                                                      {"es", Language::spanish}, {"de", Language::german},
                                                      {"hi", Language::hindi}};
    for (const auto& [code, language] : known) {
        EXPECT_EQ(RoroTextNormalizer::languageFromRawValue(code), language) << code;
        EXPECT_EQ(RoroTextNormalizer::rawValue(language), code);
    }
    for (const char* code : {"EN", "en ", "eng", "", "pt"}) {
        EXPECT_EQ(RoroTextNormalizer::languageFromRawValue(code), std::nullopt) << code;
    }
    EXPECT_TRUE(RoroTextNormalizer::isAvailable);
}

TEST(RoroTextNormalizer, TextWithoutAnythingToSpeakComesBackEqual) {
    for (Language language : {Language::english, Language::french, Language::german}) {
        EXPECT_EQ(RoroTextNormalizer::normalize("", language), "");
        EXPECT_EQ(RoroTextNormalizer::normalize("hello", language), "hello");
    }
}

// A NUL reads as a space: what stands after it is normalized too, never cut off or left raw.
TEST(RoroTextNormalizer, TextHoldingNulIsNormalizedWhole) {
    const struct {
        std::string text;
        const char* language;
        std::string spoken;
    } cases[] = {
        {std::string("twelve\0 and 13 more", 19), "en", "twelve and thirteen more"},
        {std::string("Tengo 3\0perros", 15), "es", "Tengo tres perros"},
        {std::string("\0" "42", 3), "en", "forty two"},
    };
    for (const auto& c : cases) EXPECT_EQ(verbalithNormalize(c.text, c.language), c.spoken) << c.spoken;
}

TEST(RoroTextNormalizer, HandsTextToVerbalith) {
    // Whatever the grammar says, digits are spelled by it, never left alone.
    const std::string spoken = RoroTextNormalizer::normalize("I have 3 apples", Language::english);
    EXPECT_NE(spoken, "I have 3 apples");
    EXPECT_EQ(verbalithNormalize("x", "xx"), std::nullopt);
}

TEST(RoroTextNormalizer, ReadsTextPieceByPiece) {
    struct Case {
        const char* text;
        const char* language;
        const char* spoken;
    };
    const Case cases[] = {
        {"今日は3月5日です。明日は10時に行きます！", "ja", "今日は三月五日です。明日は十時に行きます！"},
        {"電話は03-1234-5678\r\n住所は2番地", "ja", "電話は〇三、一二三四、五六七八 住所は二番地"},
        {"我有3本书。你呢？\n他有12本", "zh", "我有三本书。你呢？ 他有十二本"},
        {"", "zh", ""},
        // Elsewhere a line break is no end, a blank line is: it no longer glues two paragraphs.
        {"He paid $3 on\nMay 5.\n \nShe paid $4.", "en", "He paid three dollars on may fifth. She paid four dollars."},
        {"Tengo 3 gatos.\r\n\r\nY 2 perros.\n", "es", "Tengo tres gatos. Y dos perros."},
    };
    for (const auto& [text, language, spoken] : cases)
        EXPECT_EQ(verbalithNormalizePieceByPiece(text, language, {}), spoken) << text;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(verbalithNormalizePieceByPiece("我有3本书。", "zh", stop.get_token()), CancellationError);
}

// A long paragraph is also cut where a sentence ends, never inside a title, an initial or a.m.,
// and reads as it does whole: a stop is honoured between its sentences, not only at its end.
TEST(RoroTextNormalizer, StopsALongParagraphBetweenItsSentences) {
    const struct {
        const char* language;
        const char* sentences;
    } cases[] = {
        {"en", "Mrs. Gray paid $3 for the book at 9 a.m. on Main St. Then J. R. read it twice! Was it 12 or 13? "},
        {"es", "El Sr. Gil pagó 3 euros. ¿Leyó 12 páginas? Sí, leyó 13 y dijo: \"Basta.\" Luego se fue. "},
    };
    for (const auto& c : cases) {
        std::string paragraph;
        while (paragraph.size() < 5'000) paragraph += c.sentences;
        EXPECT_EQ(verbalithNormalizePieceByPiece(paragraph, c.language, {}), verbalithNormalize(paragraph, c.language))
            << c.language;
        const auto pieces = piecesBeforeAStopAtTheFirst(paragraph, c.language);
        ASSERT_EQ(pieces.size(), 1u) << c.language;
        EXPECT_TRUE(paragraph.starts_with(pieces.front())) << c.language;
        EXPECT_LT(pieces.front().size(), paragraph.size()) << c.language;
    }
}

// A long run of words without any sentence end is read in bounded pieces too, cut at a blank
// amid lower-case words, and reads as it does whole: a stop is honoured inside it. Without any
// . ! or ? the pieces are shorter still: no sentence cut is waited for.
TEST(RoroTextNormalizer, StopsALongRunOfWordsWithoutASentenceEnd) {
    const struct {
        const char* language;
        const char* words;
        std::size_t longestPiece;  // before the words of the cut
    } cases[] = {
        {"en", "the committee met on 12 May and talked about the 5 kg parcel for mrs gray ", 1024},
        {"en", "we asked St John at 221B Baker St about it and then we waited ", 1024},
        {"en", "the meeting ran on and on while everyone waited for the next speaker ", 1024},
        {"es", "la reunión duró 21 años y luego todos hablaron de los 101 dálmatas sin parar ", 1024},
        {"es", "los datos, según el informe de 2021, subieron; luego bajaron: nadie sabe por qué ", 1024},
        {"fr", "la réunion a duré 3 heures puis chacun a parlé du XXe siècle et de Louis XIV ", 1024},
        {"de", "wir haben am 3. Mai lange gewartet und dann über 25 km weiter geredet ", 2 * 2048},
        {"en", "we paid 3.5 dollars for it and then we waited for the bus ", 2 * 2048},
    };
    for (const auto& c : cases) {
        std::string paragraph;
        while (paragraph.size() < 12'000) paragraph += c.words;
        EXPECT_EQ(verbalithNormalizePieceByPiece(paragraph, c.language, {}), verbalithNormalize(paragraph, c.language))
            << c.words;
        std::string read;
        normalizePieceByPiece(paragraph, c.language, {}, [&](std::string_view piece) {
            EXPECT_LE(piece.size(), c.longestPiece + 2 * std::strlen(c.words)) << c.words;
            read += (read.empty() ? "" : " ") + std::string(piece);
            return std::optional<std::string>(piece);
        });
        EXPECT_EQ(read, paragraph) << c.words;
        const auto pieces = piecesBeforeAStopAtTheFirst(paragraph, c.language);
        ASSERT_EQ(pieces.size(), 1u) << c.words;
        EXPECT_TRUE(paragraph.starts_with(pieces.front())) << c.words;
    }
}

// A long text without lower-case words or without blanks (one word, one sign repeated, words of
// other scripts) is read in bounded pieces as well: a stop is honoured inside it.
TEST(RoroTextNormalizer, StopsALongTextWithoutLowerCaseWordsOrBlanks) {
    const struct {
        const char* language;
        const char* unit;
    } cases[] = {
        {"en", "abcdefghijklmnopqrstuvwxyz"}, {"es", "\u2019"}, {"fr", "a\u0301"},
        {"en", "\U0001F469\u200D"}, {"en", "Quorvane \u043A\u0432\u043E\u0440\u0443\u043C \u4F1A\u8B70 "},
        // Japanese and Chinese: no clause mark, blank or kana and Han to cut between either; a
        // small tsu and a numeral, which no cut may follow.
        {"ja", "a"}, {"zh", "abcdefghijklmnopqrstuvwxyz"}, {"ja", "a\u0301"}, {"zh", "\U0001F469\u200D"},
        {"ja", "\u30C3"}, {"zh", "\u4E00"}, {"ja", "\u3007"},
    };
    for (const auto& c : cases) {
        std::string text;
        while (text.size() < 40'000) text += c.unit;
        const std::string read = normalizePieceByPiece(text, c.language, {}, [&](std::string_view piece) {
            EXPECT_LE(piece.size(), 4096 + std::strlen(c.unit)) << c.unit;
            return std::optional<std::string>(piece);
        });
        EXPECT_EQ(platform::unicode::collapsingSpaces(read), platform::unicode::collapsingSpaces(text)) << c.unit;
        const auto pieces = piecesBeforeAStopAtTheFirst(text, c.language);
        ASSERT_EQ(pieces.size(), 1u) << c.unit;
        EXPECT_TRUE(text.starts_with(pieces.front())) << c.unit;
    }
}

// A Japanese or Chinese paragraph without 。 is read in bounded pieces too, cut after its clauses
// or, without any, between its characters: a stop is honoured inside it, no piece grows with
// it, and it reads as it does whole.
TEST(RoroTextNormalizer, StopsALongJapaneseOrChineseParagraphWithoutFullStops) {
    const struct {
        const char* language;
        const char* clause;
        bool readsAsWhole;  // the library's text is the same whole and in pieces
    } cases[] = {
        {"ja", "駅まで3分歩いて、電車に乗り、", true},
        {"zh", "我们去公园散步了2个小时，然后一起吃饭，", true},
        {"ja", "あいうえおかきくけこさしすせそ", false},
        // Latin words without a mark: cut at their blanks, which stay.
        {"ja", "the quick brown fox jumps over the lazy dog ", true},
        {"zh", "the quick brown fox jumps over the lazy dog ", true},
    };
    for (const auto& c : cases) {
        std::string paragraph;
        while (paragraph.size() < 5'000) paragraph += c.clause;
        if (c.readsAsWhole) {
            EXPECT_EQ(verbalithNormalizePieceByPiece(paragraph, c.language, {}), verbalithNormalize(paragraph, c.language))
                << c.clause;
        }
        std::string read;
        normalizePieceByPiece(paragraph, c.language, {}, [&](std::string_view piece) {
            EXPECT_LE(piece.size(), 2 * 2048u + 8) << c.clause;
            read += piece;
            return std::optional<std::string>(piece);
        });
        EXPECT_EQ(read, paragraph) << c.clause;
        std::stop_source stop;
        std::size_t pieces = 0;
        EXPECT_THROW(normalizePieceByPiece(paragraph, c.language, stop.get_token(),
                                           [&](std::string_view piece) {
                                               ++pieces;
                                               stop.request_stop();
                                               return std::optional<std::string>(piece);
                                           }),
                     CancellationError)
            << c.clause;
        EXPECT_EQ(pieces, 1u) << c.clause;
    }
}

// A long run of digits, which the library says digit by digit, is read a bounded piece at a time
// as it reads whole, so that a stop is honoured inside it.
TEST(RoroTextNormalizer, ReadsALongRunOfDigitsInBoundedPieces) {
    const struct {
        const char* language;
        const char* before;
        const char* between;  // the two runs
        const char* after;
        std::size_t piece;    // digits a piece
    } cases[] = {
        {"en", "Call ", "3 now and ", ".", 256},
        {"es", "Llame al ", " ahora y al ", ".", 256},
        {"fr", "Appelez le ", " puis le ", ".", 256},
        {"ja", "電話は", "です、番号", "です。", 48},
        {"zh", "电话是", "，号码", "。", 48},
    };
    for (const auto& c : cases) {
        const std::string text = c.before + std::string(1'500, '7') + c.between + std::string(700, '1') + c.after;
        // Spanish and French spell such a run before the library reads it.
        EXPECT_EQ(verbalithNormalizePieceByPiece(text, c.language, {}),
                  verbalithNormalize(spellingLongDigitRuns(text, c.language), c.language))
            << c.language;
        std::string read;
        normalizePieceByPiece(text, c.language, {}, [&](std::string_view piece) {
            EXPECT_LE(piece.size(), 3 * c.piece) << c.language;
            read += piece;
            return std::optional<std::string>(piece);
        });
        EXPECT_EQ(read, text) << c.language;
        std::stop_source stop;
        std::size_t pieces = 0;
        EXPECT_THROW(normalizePieceByPiece(text, c.language, stop.get_token(),
                                           [&](std::string_view piece) {
                                               ++pieces;
                                               stop.request_stop();
                                               return std::optional<std::string>(piece);
                                           }),
                     CancellationError)
            << c.language;
        EXPECT_EQ(pieces, 1u) << c.language;
    }
}

// Spanish and French read a number to the trillions; a longer run of digits (a code, an account)
// they leave in digits, which no phonemizer says: it is said digit by digit.
TEST(RoroTextNormalizer, SaysSpanishAndFrenchRunsOfDigitsTooLongForANumberDigitByDigit) {
    const struct {
        const char* language;
        const char* text;
        const char* spoken;  // held in what is said
    } cases[] = {
        {"es", "El código 12345678901234567890 vale.", "uno dos tres cuatro cinco seis siete ocho nueve cero uno dos"},
        {"es", "Cuenta 0000111122223333444455556666 y 7.", "cero cero cero cero uno uno"},
        {"fr", "Le numéro 9876543210987654321 est faux.", "neuf huit sept six cinq quatre trois deux un zero"},
        {"fr", "Réf. ABC1234567890123456789012 reçue.", "un deux trois quatre cinq six"},
    };
    for (const auto& c : cases) {
        const std::string spoken = verbalithNormalizePieceByPiece(c.text, c.language, {});
        EXPECT_NE(spoken.find(c.spoken), std::string::npos) << c.text << " -> " << spoken;
        EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << c.text << " -> " << spoken;
    }
    // Eighteen digits are still a number.
    for (const char* language : {"es", "fr"}) {
        const std::string text = "N 123456789012345678 y.";
        EXPECT_EQ(verbalithNormalizePieceByPiece(text, language, {}), verbalithNormalize(text, language)) << language;
    }
}

// The digits Spanish and French leave (versions, sizes, section numbers, note names) are said in
// the language's words, apart from the letters beside them; the mark between two numbers is said.
TEST(RoroTextNormalizer, SaysTheDigitsSpanishAndFrenchLeave) {
    const struct {
        const char* language;
        const char* text;
        const char* spoken;
    } cases[] = {
        {"es", "a 120x120 píxeles", "a ciento veinte x ciento veinte píxeles"},
        {"es", "versión 2.10.2.", "versión dos punto diez punto dos."},
        {"es", "Rotación 3D:", "Rotación tres D:"},
        {"es", "(1-alfa)", "(uno-alfa)"},
        {"es", "la clave 007", "la clave cero cero siete"},
        {"es", "de 0,5 a 21", "de cero coma cinco a veintiuno"},
        {"fr", "images 24-bit", "images vingt-quatre-bit"},
        {"fr", "c4 d8, e16", "c quatre d huit, e seize"},
        {"fr", "1,5 ou 2.", "un virgule cinq ou deux."},
        {"es", "sin cifras", "sin cifras"},
        {"en", "3D 2.1", "3D 2.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(sayingDigitsLeft(c.text, c.language), c.spoken) << c.text;
    // Whatever the normalizer leaves, no digit reaches the phonemizer.
    for (const auto& [language, text] : {std::pair{"es", "8.45.1. Información general"},
                                         std::pair{"es", "LilyPond 2.13.60 salió con \\clef \"fa1\"."},
                                         std::pair{"fr", "23-tonalité dynamique de l'écran-A"},
                                         std::pair{"fr", "La 2de partie, TUT02."}}) {
        const std::string spoken = verbalithNormalizePieceByPiece(text, language, {});
        EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << text << " -> " << spoken;
    }
}

// Each sentence stands where a long paragraph is first cut (past 2 kB): the paragraph reads as it
// does whole, so no cut falls after a title or shortening (vs., etc.), a unit after a number
// (5 ft.), a dotted word (a.m., U.S.) or a capitalised shortening (Mon., Vol.), whose full stop the
// library reads into the word; after a plain word, ! or ? before a capital it is cut.
TEST(RoroTextNormalizer, CutsALongParagraphOnlyWhereItReadsAsWhole) {
    const struct {
        const char* language;
        const char* sentence;
        bool cut;  // right after the sentence's first mark
    } cases[] = {
        {"en", "It was Smith vs. Jones in court.", false},
        {"en", "The shelf is 5 ft. Then it stops.", false},
        {"en", "It weighs 2 lb. The box is light.", false},
        {"en", "We met at 9 a.m. Then we left.", false},
        {"en", "The U.S. Army is large.", false},
        {"en", "It ran from Mon. To Fri.", false},
        {"en", "He wrote Vol. II last year.", false},
        {"en", "She met Mr. Brown. He smiled.", false},
        {"en", "I saw the movie. I loved it.", true},
        {"en", "He said \"no.\" Then he left.", true},
        {"en", "We left at noon! Then rain.", true},
        {"es", "Compré pan, leche, etc. Luego volví.", false},
        {"es", "Es el Dr. Paz. Es médico.", false},
        {"es", "Nació en el año 2 a.C. Luego murió.", false},
        {"es", "Llegó tarde a casa. ¿Quién abrió?", true},
        {"es", "Mide 5 cm. Luego crece.", false},
        {"es", "Dijo \"basta.\" Luego calló.", true},
        {"es", "¡Qué bien! Nos vemos.", true},
    };
    for (const auto& c : cases) {
        const std::string plain = c.language == std::string_view("en") ? "The cat sat on the mat all day long. "
                                                                        : "El gato duerme en la casa todo el día. ";
        std::string paragraph;
        while (paragraph.size() < 1'990) paragraph += plain;
        while (paragraph.size() < 2'045) paragraph += "y ";  // no mark before the 2 kB
        const std::size_t sentenceAt = paragraph.size();
        paragraph += std::string(c.sentence) + " " + plain;
        EXPECT_EQ(verbalithNormalizePieceByPiece(paragraph, c.language, {}), verbalithNormalize(paragraph, c.language))
            << c.sentence;
        std::vector<std::size_t> ends;
        std::size_t read = 0;
        normalizePieceByPiece(paragraph, c.language, {}, [&](std::string_view piece) {
            read = static_cast<std::size_t>(piece.data() - paragraph.data()) + piece.size();
            ends.push_back(read);
            return std::optional<std::string>(piece);
        });
        const std::string_view sentence(c.sentence);
        const std::size_t firstMark = sentenceAt + sentence.find_first_of(".!?");
        const std::size_t firstEnd = ends.front();
        EXPECT_EQ(firstEnd <= firstMark + 2 && firstEnd > firstMark, c.cut) << c.sentence << " cut at " << firstEnd;
    }
}

// A quarter megabyte whose marks end no sentence is read in one pass, not once per mark.
TEST(RoroTextNormalizer, LooksForTheCutsOfALongParagraphInOnePass) {
    // None of these holds a sentence end or a blank amid lower-case words: the text is cut only
    // where a piece has grown past 4 kB, at a blank, or past 2 kB without one, so that a stop
    // can come between them; read piece by piece it is the text it was.
    for (const std::string_view unit : {"a.b ", "e.g. x ", "Dr. ", "1.2. ", "      x.", "word."}) {
        std::string text;
        while (text.size() < 250'000) text += unit;
        std::size_t longest = 0;
        const std::string read = normalizePieceByPiece(text, "en", {}, [&](std::string_view piece) {
            longest = std::max(longest, piece.size());
            return std::optional<std::string>(piece);
        });
        EXPECT_LE(longest, 4096 + unit.size()) << unit;
        // A cut amid a run of blanks may keep one fewer, as the library trims its pieces.
        EXPECT_EQ(platform::unicode::collapsingSpaces(read), platform::unicode::collapsingSpaces(text)) << unit;
    }
}

}  // namespace
}  // namespace kestrune::tts
