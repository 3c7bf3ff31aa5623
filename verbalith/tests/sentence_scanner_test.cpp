#include "verbalith/core/sentence_scanner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "verbalith/core/text.hpp"

namespace verbalith {
namespace {

struct PretokenCase {
    const char* text;
    std::vector<Pretoken> pretokens;
};

class Pretokenize : public testing::TestWithParam<PretokenCase> {};

TEST_P(Pretokenize, CutsWordsAtEdgeAndInnerMarks) {
    EXPECT_EQ(pretokenize(GetParam().text), GetParam().pretokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Words, Pretokenize,
    testing::Values(
        PretokenCase{"(hello),", {{"(", ""}, {"hello", ""}, {")", ""}, {",", ""}}},
        PretokenCase{"don't", {{"don", ""}, {"'", ""}, {"t", ""}}},
        PretokenCase{"5\xE2\x80\x93" "7", {{"5", ""}, {"\xE2\x80\x93", ""}, {"7", ""}}},
        PretokenCase{"...", {{".", ""}, {".", ""}, {".", ""}}},
        // An ellipsis after a word is one mark, so "No..." holds no "No.".
        PretokenCase{"No...,", {{"No", ""}, {"...", ""}, {",", ""}}},
        PretokenCase{"etc..", {{"etc", ""}, {"..", ""}}},
        PretokenCase{"x.,.", {{"x", ""}, {".", ""}, {",", ""}, {".", ""}}},
        PretokenCase{"a  b\tc", {{"a", ""}, {"b", " "}, {"c", " "}}},
        PretokenCase{"x \"hi\"", {{"x", ""}, {"\"", " "}, {"hi", ""}, {"\"", ""}}},
        // The apostrophe and the section sign are inner marks only: at a word's edge
        // they stay in the core and are split off there.
        PretokenCase{"'quoted'", {{"'", ""}, {"quoted", ""}, {"'", ""}}},
        PretokenCase{"\xC2\xA7" "12", {{"\xC2\xA7", ""}, {"12", ""}}},
        // Two inner marks in a row give no empty pretoken between them.
        PretokenCase{"a(!)b", {{"a", ""}, {"(", ""}, {"!", ""}, {")", ""}, {"b", ""}}},
        // The trailing run never reaches into the leading one.
        PretokenCase{"(x)", {{"(", ""}, {"x", ""}, {")", ""}}},
        // Typographic quotation marks are edge marks like the ASCII one.
        PretokenCase{"\xE2\x80\x9C" "1999.\xE2\x80\x9D", {{"\xE2\x80\x9C", ""}, {"1999", ""}, {".", ""}, {"\xE2\x80\x9D", ""}}},
        PretokenCase{"\xE2\x80\x9E" "5\xE2\x80\x9C,", {{"\xE2\x80\x9E", ""}, {"5", ""}, {"\xE2\x80\x9C", ""}, {",", ""}}},
        PretokenCase{"\xC2\xBB" "20\xC2\xAB", {{"\xC2\xBB", ""}, {"20", ""}, {"\xC2\xAB", ""}}},
        PretokenCase{"\xE2\x80\x98" "80s", {{"\xE2\x80\x98", ""}, {"80s", ""}}},
        PretokenCase{"\xE3\x80\x80word\xC2\xA0next", {{"word", ""}, {"next", " "}}},
        PretokenCase{"", {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PushDetokenized, AddsASpaceOnlyAfterClosingMarksBeforeAsciiLettersAndDigits) {
    struct Case {
        const char* output;
        const char* prefix;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Hello!", "", "World", "Hello! World"},  {"f(x)", "", "y", "f(x) y"},
        {"5\xE2\x80\x93", "", "7", "5\xE2\x80\x93 7"}, {"a?", "", "\xC3\xA9t\xC3\xA9", "a?\xC3\xA9t\xC3\xA9"},
        {"a.", "", "b", "a.b"},                   {"a)", "", ",", "a),"},
        {"", "", "x", "x"},                       {"a", " ", "b", "a b"},
        {"[x]", "", "9", "[x] 9"},                {"{x}", "", "Z", "{x} Z"},
    };
    for (const Case& c : cases) {
        std::string output = c.output;
        push_detokenized(output, c.prefix, c.text);
        EXPECT_EQ(output, c.expected) << c.output << " + " << c.text;
    }
}

// A window chain from a fixed table of window texts.
WindowChain tableChain(std::map<std::string, RankedResult> table, std::vector<std::string>* seen = nullptr) {
    return [table = std::move(table), seen](std::string_view window) -> std::optional<RankedResult> {
        if (seen) seen->emplace_back(window);
        const auto found = table.find(std::string(window));
        if (found == table.end()) return std::nullopt;
        return found->second;
    };
}

constexpr ScannerKind itn{false, KeepRule::lengthThenRank};
constexpr ScannerKind tn{true, KeepRule::lengthThenRank};

TEST(ScanSentence, BlankInputGivesEmptyText) {
    const WindowChain never = tableChain({});
    EXPECT_EQ(scan_sentence("", 16, never, itn), "");
    EXPECT_EQ(scan_sentence(" \t\n\xE2\x80\xA8 ", 16, never, itn), "");
}

TEST(ScanSentence, UnchangedTextComesBackWithSingleSpaces) {
    const WindowChain never = tableChain({});
    EXPECT_EQ(scan_sentence("\t one\n\ntwo   three \r\n", 16, never, itn), "one two three");
    EXPECT_EQ(scan_sentence("Hello!World f(x)y", 16, never, itn), "Hello! World f(x) y");
    EXPECT_EQ(scan_sentence("don't \"quote\"", 16, never, itn), "don't \"quote\"");
}

TEST(ScanSentence, TriesLongestWindowFirstAndKeepsIt) {
    std::vector<std::string> seen;
    const WindowChain chain =
        tableChain({{"twenty one", {"21", 70}}, {"twenty", {"20", 70}}, {"one", {"1", 70}}}, &seen);
    EXPECT_EQ(scan_sentence("x twenty one y", 16, chain, itn), "x 21 y");
    // Every window of a start is run, longest first, also after a candidate.
    const std::vector<std::string> expected = {"x twenty one y", "x twenty one", "x twenty", "x",
                                               "twenty one y",   "twenty one",   "twenty",   "y"};
    EXPECT_EQ(seen, expected);
}

TEST(ScanSentence, LongestZeroReadsAsOneAndHugeIsCappedAtTheEnd) {
    const WindowChain chain = tableChain({{"twenty one", {"21", 70}}, {"twenty", {"20", 70}}, {"one", {"1", 70}}});
    EXPECT_EQ(scan_sentence("twenty one", 0, chain, itn), "20 1");
    EXPECT_EQ(scan_sentence("twenty one", 4294967295u, chain, itn), "21");
}

TEST(ScanSentence, AHugeWindowIsCutToTheLongestATaggerReads) {
    std::string text;
    for (std::size_t word = 0; word < 3 * longestUsefulWindow; ++word) text += "w" + std::to_string(word) + " ";
    std::vector<std::string> huge, capped;
    EXPECT_EQ(scan_sentence(text, 4294967295u, tableChain({}, &huge), itn), trim(text));
    scan_sentence(text, longestUsefulWindow, tableChain({}, &capped), itn);
    EXPECT_EQ(huge, capped);
    std::size_t longestSeen = 0;
    for (const std::string& window : huge) longestSeen = std::max(longestSeen, countWords(window));
    EXPECT_EQ(longestSeen, longestUsefulWindow);
}

// The pretokens from the first "<" to the next ">" as whole runs.
std::vector<WholeRun> bracketedRuns(const std::vector<Pretoken>& pretokens) {
    std::vector<WholeRun> runs;
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        if (pretokens[k].text != "<") continue;
        std::size_t close = k;
        while (close < pretokens.size() && pretokens[close].text != ">") ++close;
        if (close < pretokens.size()) runs.push_back({k, close + 1});
        k = close;
    }
    return runs;
}

TEST(ScanSentence, NoWindowBeginsOrEndsInsideAWholeRun) {
    std::vector<std::string> seen;
    const WindowChain chain = tableChain({{"b", {"B", 70}}, {"< b", {"X", 70}}, {"< b >", {"Y", 70}}}, &seen);
    EXPECT_EQ(scan_sentence("a < b > c", 16, chain, itn, {bracketedRuns, {}}), "a Y c");
    const std::vector<std::string> expected = {"a < b > c", "a < b >", "a", "< b > c", "< b >", "c"};
    EXPECT_EQ(seen, expected);
}

TEST(ScanSentence, AWholeRunNoChainReadsStaysAsItsWords) {
    const WindowChain chain = tableChain({{"b", {"B", 70}}, {"c", {"C", 70}}, {"b c", {"BC", 70}}});
    EXPECT_EQ(scan_sentence("b c < b c >", 16, chain, itn, {bracketedRuns, {}}), "BC < b c >");
}

TEST(ScanSentence, AWindowThatWouldEndInsideAWholeRunReachesItsEnd) {
    std::vector<std::string> seen;
    const WindowChain chain = tableChain({{"< 1 2 3 4 5 >", {"12345", 70}}, {"a < 1 2 3 4 5 >", {"x", 70}}}, &seen);
    EXPECT_EQ(scan_sentence("a < 1 2 3 4 5 > b", 2, chain, itn, {bracketedRuns, {}}), "x b");
    EXPECT_EQ(scan_sentence("< 1 2 3 4 5 > b", 2, chain, itn, {bracketedRuns, {}}), "12345 b");
    // The whole run is the longest window of its start; shorter ones outside runs follow.
    EXPECT_EQ(seen.front(), "a < 1 2 3 4 5 >");
}

TEST(ScanSentence, AWindowThatIsExactlyOneRunGoesToTheRunChain) {
    const WindowChain chain = tableChain({{"< b >", {"window", 70}}, {"< b > c", {"longer", 70}}});
    const WindowChain read = tableChain({{"< b >", {"run", 70}}});
    EXPECT_EQ(scan_sentence("a < b >", 16, chain, itn, {bracketedRuns, read}), "a run");
    // Only the run itself: a longer window keeps the window chain.
    EXPECT_EQ(scan_sentence("< b > c", 16, chain, itn, {bracketedRuns, read}), "longer");
}

TEST(ScanSentence, UnchangedOrBlankAnswersGiveNoCandidate) {
    // The window "a b" answered with itself (after trimming) or with blanks is copied.
    const WindowChain same = tableChain({{"a b", {"  a b ", 100}}, {"a", {"A", 10}}});
    EXPECT_EQ(scan_sentence("a b", 16, same, itn), "A b");
    const WindowChain blank = tableChain({{"a b", {" \t", 100}}});
    EXPECT_EQ(scan_sentence("a b", 16, blank, itn), "a b");
}

TEST(ScanSentence, KeepsAnAnswerExactlyAsTheChainGaveIt) {
    const WindowChain chain = tableChain({{"b", {" B", 70}}});
    EXPECT_EQ(scan_sentence("a b", 16, chain, itn), "a  B");
}

TEST(ScanSentence, AnsweredWindowReplacesAllItsPretokens) {
    const WindowChain chain = tableChain({{"5\xE2\x80\x93" "7", {"five to seven", 79}}});
    EXPECT_EQ(scan_sentence("5\xE2\x80\x93" "7", 16, chain, tn), "five to seven");
    EXPECT_EQ(scan_sentence("(5\xE2\x80\x93" "7)", 16, chain, tn), "(five to seven)");
}

TEST(ScanSentence, WrittenToSpokenScannersReadBackquotePairsAsDoubleQuotes) {
    const WindowChain chain = tableChain({{"\"", {"quote", 1}}});
    EXPECT_EQ(scan_sentence("``hi''", 16, tableChain({}), tn), "\"hi''");
    EXPECT_EQ(scan_sentence("``hi''", 16, tableChain({}), itn), "``hi''");
    EXPECT_EQ(scan_sentence("```x", 16, chain, tn), "quote`x");
}

// A full stop after a number: the sentence's where the kind says so, offered to the
// chain (a German ordinal) elsewhere.
TEST(ScanSentence, AFullStopAfterANumberStaysTheSentencesWhereTheKindSaysSo) {
    const WindowChain chain = tableChain({{"$5.", {"five dollars", 95}}, {"$5", {"five dollars", 95}},
                                          {"3.", {"dritter", 75}}, {"3", {"drei", 70}}, {"Dr.", {"doctor", 100}},
                                          {"Ave.", {"avenue", 100}}});
    const ScannerKind always{true, KeepRule::lengthThenRank, NumberFullStop::always};
    const ScannerKind atEnd{true, KeepRule::lengthThenRank, NumberFullStop::atTextEnd};
    struct Row {
        const char* text;
        ScannerKind kind;
        const char* expected;
    };
    const Row rows[] = {
        {"It is $5.", always, "It is five dollars."},
        {"It is $5. Dr. Who", always, "It is five dollars. doctor Who"},
        {"(It is $5.)", always, "(It is five dollars.)"},
        {"\"It is $5.\"", always, "\"It is five dollars.\""},
        {"\xE2\x80\x9CIt is $5.\xE2\x80\x9D", always, "\xE2\x80\x9CIt is five dollars.\xE2\x80\x9D"},
        {"\xC2\xBBMai 3.\xC2\xAB", atEnd, "\xC2\xBBMai drei.\xC2\xAB"},
        {"It is $5.", tn, "It is five dollars"},
        {"am 3. Mai", atEnd, "am dritter Mai"},
        {"Mai 3.", atEnd, "Mai drei."},
        {"Mai 3.)", atEnd, "Mai drei.)"},
        {"Er sagt \"Mai 3.\"", atEnd, "Er sagt \"Mai drei.\""},
        {"Er sagt \"Mai 3.\" Dann", atEnd, "Er sagt \"Mai dritter\" Dann"},
        {"3.", atEnd, "dritter"},
        {"am 3. Mai", always, "am drei. Mai"},
        {"Dr.", always, "doctor"},
        // The text's last full stop read into an abbreviation ends the sentence too.
        {"Oak Ave.", always, "Oak avenue."},
        {"(Oak Ave.)", always, "(Oak avenue.)"},
        {"at \"Oak Ave.\" )", always, "at \"Oak avenue.\" )"},
        {"Oak Ave. Dr. Who", always, "Oak avenue doctor Who"},
        {"Oak Ave.", tn, "Oak avenue"},
    };
    for (const Row& row : rows) EXPECT_EQ(scan_sentence(row.text, 16, chain, row.kind), row.expected) << row.text;
}

}  // namespace
}  // namespace verbalith
