#include <gtest/gtest.h>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"

namespace platform::unicode {
namespace {

struct ClusterCase {
    const char* name;
    std::string text;
    std::vector<std::string> clusters;
};

class Graphemes : public testing::TestWithParam<ClusterCase> {};

TEST_P(Graphemes, SplitsIntoUserPerceivedCharacters) {
    std::vector<std::string> clusters;
    for (const auto cluster : graphemes(GetParam().text)) clusters.emplace_back(cluster);
    EXPECT_EQ(clusters, GetParam().clusters) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Graphemes,
    testing::Values(ClusterCase{"empty", "", {}}, ClusterCase{"ascii", "ab", {"a", "b"}},
                    ClusterCase{"crlf is one", "a\r\nb", {"a", "\r\n", "b"}},
                    ClusterCase{"combining accent", "e\xCC\x81x", {"e\xCC\x81", "x"}},
                    ClusterCase{"family emoji with joiners",
                                "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9!",
                                {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", "!"}},
                    ClusterCase{"flag pair", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}},
                    ClusterCase{"hangul jamo", "\xE1\x84\x80\xE1\x85\xA1", {"\xE1\x84\x80\xE1\x85\xA1"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Normalization, FourFormsOfCompatibilityAndCombiningText) {
    const std::string ligatureAccent = "\xEF\xAC\x81" "e\xCC\x81";  // U+FB01, e + U+0301
    EXPECT_EQ(normalize(ligatureAccent, NormalizationForm::nfc), "\xEF\xAC\x81\xC3\xA9");
    EXPECT_EQ(normalize(ligatureAccent, NormalizationForm::nfd), ligatureAccent);
    EXPECT_EQ(normalize(ligatureAccent, NormalizationForm::nfkc), "fi\xC3\xA9");
    EXPECT_EQ(normalize(ligatureAccent, NormalizationForm::nfkd), "fie\xCC\x81");
}

// Cut into pieces of a byte or a few, a text must come out as the whole text's form: a piece
// never ends before a mark, a jamo or a character that composes with what precedes it.
TEST(Normalization, InPiecesGivesTheWholeTextsForm) {
    const std::string texts[] = {
        "e\xCC\x81\xCC\xA3x",                          // e, acute, dot below: reordered and composed
        "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8 \xEA\xB0\x80",  // jamo L V T, then a syllable
        "\xEF\xAC\x81 \xE2\x91\xA0\xEF\xBD\xB1\xEF\xBE\x9E",  // fi ligature, circled 1, half-width ka + voicing
        "a\xCC\x8A\xE2\x84\xAB" "b",               // a + ring, angstrom sign
        "\xE0\xA4\x95\xE0\xA4\xBC\xE0\xA5\x8D\xE0\xA4\xB7",  // Devanagari with nukta and virama
        "\xE0\xAF\x86\xE0\xAE\xBE",                 // Tamil vowel sign pair that composes
        "plain ascii",
        "\xCC\x81\xCC\x81\xCC\x81",                 // marks with no letter
        "\xE2\x82",                                     // cut off in a character
    };
    for (const auto form : {NormalizationForm::nfc, NormalizationForm::nfd, NormalizationForm::nfkc,
                            NormalizationForm::nfkd}) {
        for (const auto& text : texts) {
            for (std::size_t piece : {1, 2, 3, 5, 64}) {
                EXPECT_EQ(normalize(text, form, piece, [] {}), normalize(text, form))
                    << text << " in pieces of " << piece << ", form " << int(form);
            }
        }
    }
}

// The caller's hook runs before each piece, so a stop check there ends a long text part way.
TEST(Normalization, InPiecesRunsTheHookBetweenPieces) {
    struct Stopped {};
    int calls = 0;
    const auto stopAtSecond = [&] {
        if (++calls == 2) throw Stopped{};
    };
    EXPECT_THROW(normalize(std::string(100, 'a') + "\xEF\xAC\x81", NormalizationForm::nfkc, 10, stopAtSecond),
                 Stopped);
    calls = 0;
    EXPECT_EQ(normalize("e\xCC\x81", NormalizationForm::nfc, 10, stopAtSecond), "\xC3\xA9");
}

TEST(CaseAndFolding, LowercasesFullyAndFoldsAccents) {
    EXPECT_EQ(lowercased("HeLLo \xC3\x89T\xC3\x89"), "hello \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");  // İ has a two-code-point lower case
    EXPECT_EQ(foldDiacritics("Caf\xC3\xA9 \xC3\xBC" "ber e\xCC\x81"), "Cafe uber e");
}

// Latin-1 capitals map to their small letters, the signs beside them and "ß" stay, letters of
// scripts without case stay, and any other letter or a broken sequence still goes through the
// full mapping.
TEST(CaseAndFolding, LowercasesLatinOneAndWhatLiesBeyond) {
    const std::pair<const char*, const char*> rows[] = {
        {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C\xC3\x9E", "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xBE"},  // ÀÉÎÕÜÞ
        {"\xC3\x97 \xC3\xB7 \xC3\x9F \xC3\xBF", "\xC3\x97 \xC3\xB7 \xC3\x9F \xC3\xBF"},  // × ÷ ß ÿ
        {"\xC2\xAB STRA\xC3\x9F" "E \xC2\xBB \xC2\xB5\xC2\xB0", "\xC2\xAB stra\xC3\x9F" "e \xC2\xBB \xC2\xB5\xC2\xB0"},
        {"\xC3\x87" "A VA", "\xC3\xA7" "a va"},
        {"\xC5\x92" "UVRE \xC3\x89T\xC3\x89", "\xC5\x93" "uvre \xC3\xA9t\xC3\xA9"},  // Œ lies beyond Latin-1
        {"\xC3\x89T\xC3\x89 \xC4\xB0", "\xC3\xA9t\xC3\xA9 i\xCC\x87"},
        {"AB\xC3", "ab\xEF\xBF\xBD"},  // a lead byte at the end
        {"\xC3" "A\xC3\x89", "\xEF\xBF\xBD" "a\xC3\xA9"},  // a lead byte before ASCII
        {"@AZ[`az{ \x7F", "@az[`az{ \x7F"},  // the ASCII bytes around either alphabet stay
        {"THE QUICK BROWN FOX, 12 LAZY DOGS @[`{~", "the quick brown fox, 12 lazy dogs @[`{~"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC3\x89", "abcdefghijklmnopqrstuvwxyz\xC3\xA9"},
        {"NOTRE-DAME \xC5\x92UVRE", "notre-dame \xC5\x93uvre"},  // ASCII, then a letter beyond Latin-1
        {"HAUPTSTRASSE M\xC3\x9CNCHEN ZENTRUM", "hauptstrasse m\xC3\xBCnchen zentrum"},  // capitals on after it
        {"\xE0\xA4\xA8\xE0\xA4\xAE DUNIYA \xE0\xA5\xA4", "\xE0\xA4\xA8\xE0\xA4\xAE duniya \xE0\xA5\xA4"},  // Devanagari
        {"\xE3\x82\xAB\xE3\x83\x8A ABC \xE4\xB8\xAD", "\xE3\x82\xAB\xE3\x83\x8A abc \xE4\xB8\xAD"},  // kana, an ideograph
        {"\xE2\x80\x9CQUOTE\xE2\x80\x9D \xE2\x80\x94 DASH", "\xE2\x80\x9Cquote\xE2\x80\x9D \xE2\x80\x94 dash"},
        {"\xE4\xB8\xAD\xEF\xBC\xA1", "\xE4\xB8\xAD\xEF\xBD\x81"},  // a full-width capital after an ideograph
        {"\xE4\xB8\xAD\xEF\xBC\x8C\xEF\xBC\x91 A\xEF\xBC\xA0\xEF\xBC\xBA", "\xE4\xB8\xAD\xEF\xBC\x8C\xEF\xBC\x91 a\xEF\xBC\xA0\xEF\xBD\x9A"},  // ，１ ＠ before Ｚ
        {"\xE0\xA4\xA8\xCE\xA9 A", "\xE0\xA4\xA8\xCF\x89 a"},  // a Greek capital after Devanagari
        {"\xE0\xA4\xA8\xE0\xA4", "\xE0\xA4\xA8\xEF\xBF\xBD"},  // a letter cut short at the end
        {"\xE4\xB8" "A", "\xEF\xBF\xBD" "a"},  // a lead and one trailing byte before ASCII
        {"", ""},
    };
    for (const auto& [text, lower] : rows) EXPECT_EQ(lowercased(text), lower) << text;
}

// The ASCII mappings leave every other byte as it is, the bytes of É included.
TEST(CaseAndFolding, AsciiMappingsChangeAsciiLettersAlone) {
    EXPECT_EQ(asciiLowercased("HeLLo \xC3\x89T\xC3\x89 [Z]@9"), "hello \xC3\x89t\xC3\x89 [z]@9");
    EXPECT_EQ(asciiUppercased("happy \xC3\xA9t\xC3\xA9 {a}`9"), "HAPPY \xC3\xA9T\xC3\xA9 {A}`9");
    EXPECT_EQ(asciiLowercased(""), "");
}

TEST(CharacterProperties, CategoriesAndWhiteSpace) {
    EXPECT_EQ(generalCategory(U'A'), GeneralCategory::Lu);
    EXPECT_EQ(generalCategory(0x01C5), GeneralCategory::Lt);
    EXPECT_EQ(generalCategory(0x200B), GeneralCategory::Cf);
    EXPECT_EQ(generalCategory(0x0378), GeneralCategory::Cn);
    EXPECT_TRUE(isPunctuation(U'\u00BF'));
    EXPECT_FALSE(isPunctuation(U'$'));
    EXPECT_TRUE(isWhiteSpace(U'\n'));
    EXPECT_TRUE(isWhiteSpace(0x3000));
    EXPECT_FALSE(isWhiteSpace(0x200B));
    EXPECT_TRUE(isUppercaseLetter(0x01C5));
    EXPECT_FALSE(isUppercaseLetter(U'a'));
}

TEST(CanonicalSearch, MatchesEquivalentEncodingsOnCharacterBoundaries) {
    const std::string decomposed = "cafe\xCC\x81!";
    const auto found = findCanonical(decomposed, "\xC3\xA9", 0, decomposed.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (TextRange{3, 6}));
    // 'e' alone is not a whole character of the decomposed text.
    EXPECT_FALSE(findCanonical(decomposed, "e", 0, decomposed.size()));
    EXPECT_FALSE(findCanonical("abc", "", 0, 3));
    EXPECT_EQ(replacingOccurrences("\xE2\x96\x81" "a\xE2\x96\x81" "b", "\xE2\x96\x81", " "), " a b");
    EXPECT_EQ(replacingOccurrences("aaa", "aa", "b"), "ba");
}

}  // namespace
}  // namespace platform::unicode
