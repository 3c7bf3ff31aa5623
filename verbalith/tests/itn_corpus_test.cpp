// Everyday spoken sentences of every language the spoken-to-written routes take,
// each with its written form (tests/itn_corpus_<code>.tsv), through every public
// route that reads sentences in that language.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_support/paths/beside_program.hpp"
#include "verbalith/api/normalize.hpp"
#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith {
namespace {

using verbalith::tests::take;

struct Row {
    int line;
    std::string spoken;
    std::string written;
};

// "#" opens a comment line; "=" as the written text means the spoken one.
std::vector<Row> readCorpus(const std::string& code) {
    std::ifstream file(test_support::besideProgram(VERBALITH_TEST_DATA_DIR) / ("itn_corpus_" + code + ".tsv"));
    std::vector<Row> rows;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        const std::size_t tab = text.find('\t');
        if (tab == std::string::npos || text.find('\t', tab + 1) != std::string::npos) {
            ADD_FAILURE() << "itn_corpus_" << code << ".tsv:" << line << " needs one tab";
            continue;
        }
        Row row{line, text.substr(0, tab), text.substr(tab + 1)};
        if (row.written == "=") row.written = row.spoken;
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Route {
    const char* name;
    std::function<std::string(const std::string& text, const std::string& code)> run;
};

const std::vector<Route> englishRoutes = {
    {"roro_normalize_sentence", [](const std::string& t, const std::string&) { return take(roro_normalize_sentence(t.c_str())); }},
    {"roro_normalize_sentence_with_options, window 0",
     [](const std::string& t, const std::string&) { return take(roro_normalize_sentence_with_options(t.c_str(), 0, 0, 0)); }},
    {"roro_normalize_sentence_with_options, window 16",
     [](const std::string& t, const std::string&) { return take(roro_normalize_sentence_with_options(t.c_str(), 0, 16, 0)); }},
    {"normalize_sentence_with_options",
     [](const std::string& t, const std::string&) { return normalize_sentence_with_options(t, NormalizeOptions{}); }},
};

const std::vector<Route> everyLanguageRoutes = {
    {"roro_normalize_sentence_lang",
     [](const std::string& t, const std::string& code) { return take(roro_normalize_sentence_lang(t.c_str(), code.c_str())); }},
    {"normalize_sentence_with_max_span_lang, window 16",
     [](const std::string& t, const std::string& code) { return normalize_sentence_with_max_span_lang(t, code, 16); }},
};

// Hindi, Japanese and Chinese rewrite the whole text: the one-text route reads sentences too.
const std::vector<Route> wholeTextRoutes = {
    {"normalize_with_lang", [](const std::string& t, const std::string& code) { return normalize_with_lang(t, code); }},
};

class SpokenToWrittenCorpus : public testing::TestWithParam<const char*> {};

TEST_P(SpokenToWrittenCorpus, EveryRouteWritesEverySentence) {
    const std::string code = GetParam();
    const std::vector<Row> rows = readCorpus(code);
    ASSERT_FALSE(rows.empty()) << "no sentences read for " << code;
    std::vector<const Route*> routes;
    for (const Route& route : everyLanguageRoutes) routes.push_back(&route);
    if (code == "en") {
        for (const Route& route : englishRoutes) routes.push_back(&route);
    }
    if (code == "hi" || code == "ja" || code == "zh") {
        for (const Route& route : wholeTextRoutes) routes.push_back(&route);
    }
    for (const Row& row : rows) {
        for (const Route* route : routes) {
            EXPECT_EQ(route->run(row.spoken, code), row.written)
                << "itn_corpus_" << code << ".tsv:" << row.line << " through " << route->name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SpokenToWrittenCorpus, testing::Values("en", "de", "es", "fr", "hi", "ja", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace verbalith
