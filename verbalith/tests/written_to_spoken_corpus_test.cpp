// Everyday sentences of every language, each with what the grammar route and the
// sentence routes say for it, run through every written-to-spoken route that takes
// the language. The rows live in written_to_spoken.tsv:
//
//     language <tab> written <tab> grammar route <tab> sentence routes
//
// "=" in the third column means the written text comes back unchanged, "=" in the
// fourth that the sentence routes say what the grammar route says. Lines starting
// with "#" and blank lines are skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "test_support/paths/beside_program.hpp"
#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith {
namespace {

using verbalith::tests::take;

struct Row {
    int line;
    std::string written, grammar, sentence;
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (const char c : line) {
        if (c == '\t') {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

// The rows by language, read once.
const std::map<std::string, std::vector<Row>>& corpus() {
    static const std::map<std::string, std::vector<Row>> rows = [] {
        std::map<std::string, std::vector<Row>> out;
        std::ifstream file(test_support::besideProgram(VERBALITH_TEST_DATA_DIR) / "written_to_spoken.tsv");
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            if (line.empty() || line.front() == '#') continue;
            const std::vector<std::string> parts = fields(line);
            if (parts.size() != 4) {
                ADD_FAILURE() << "line " << number << " has " << parts.size() << " fields: " << line;
                continue;
            }
            const std::string grammar = parts[2] == "=" ? parts[1] : parts[2];
            out[parts[0]].push_back({number, parts[1], grammar, parts[3] == "=" ? grammar : parts[3]});
        }
        return out;
    }();
    return rows;
}

class WrittenToSpokenCorpus : public testing::TestWithParam<const char*> {};

TEST_P(WrittenToSpokenCorpus, EveryRouteSaysWhatTheRowExpects) {
    const std::string code = GetParam();
    const auto found = corpus().find(code);
    ASSERT_NE(found, corpus().end()) << "no rows for " << code;
    const char* lang = code.c_str();
    for (const Row& row : found->second) {
        const char* text = row.written.c_str();
        const std::string where = "line " + std::to_string(row.line) + ": " + row.written;
        EXPECT_EQ(take(roro_tn_fst(text, lang)), row.grammar) << where;
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(text, lang)), row.sentence) << where;
        EXPECT_EQ(take(roro_tn_normalize_sentence_with_max_span_lang(text, lang, 16)), row.sentence) << where;
        if (code == "en") {
            EXPECT_EQ(take(roro_tn_normalize_sentence(text)), row.sentence) << where;
            EXPECT_EQ(take(roro_tn_normalize_sentence_with_max_span(text, 16)), row.sentence) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WrittenToSpokenCorpus, testing::Values("en", "de", "es", "fr", "hi", "ja", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace verbalith
