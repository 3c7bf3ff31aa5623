#include "platform/base/json_tree.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support/hostile/nested_text.hpp"

namespace platform {
namespace {

using test_support::hostile::nestedText;

struct DeepCase {
    const char* name;
    std::string text;
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class DeepJsonTree : public ::testing::TestWithParam<DeepCase> {};

// Refused while parsing, as a parse error: the copy, the dump and the
// comparison that would recurse through it never see it.
TEST_P(DeepJsonTree, IsAParseErrorNamingTheLimit) {
    try {
        const nlohmann::json tree = parseJsonTree(GetParam().text);
        FAIL() << "read a tree " << tree.dump().size() << " bytes long";
    } catch (const nlohmann::json::parse_error& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 512 levels"), std::string::npos) << e.what();
    }
    EXPECT_THROW(parseJsonTree<nlohmann::ordered_json>(GetParam().text), nlohmann::json::parse_error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DeepJsonTree,
    ::testing::Values(DeepCase{"Lists", nestedText("[", "", "]", 100000)},
                      DeepCase{"Objects", nestedText("{\"k\":", "1", "}", 100000)},
                      DeepCase{"ListsAndObjectsInTurn", nestedText("[{\"k\":", "0", "}]", 50000)},
                      DeepCase{"UnclosedLists", std::string(100000, '[')},
                      DeepCase{"OneLevelPastTheLimit", nestedText("[", "", "]", maxJsonDepth + 1)},
                      DeepCase{"DeepInsideAWideDocument", "{\"a\": [1, 2, 3], \"b\": " + nestedText("[", "true", "]", 600) + "}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonTree, ReadsWhatNlohmannReadsUpToTheLimit) {
    for (const std::string& text : {nestedText("[", "7", "]", maxJsonDepth), std::string(R"({"b": [1, 2.5, "x", null], "a": {"c": true}})"),
                                   std::string("\"\xEF\xBB\xBF" "a\""), std::string("-0")}) {
        EXPECT_EQ(parseJsonTree(text), nlohmann::json::parse(text)) << text.substr(0, 40);
    }
    const auto ordered = parseJsonTree<nlohmann::ordered_json>(R"({"z": 1, "a": 2})");
    EXPECT_EQ(ordered.begin().key(), "z");
    EXPECT_EQ(parseJsonTree("[1, /* one */ 2]", /*ignoreComments=*/true), nlohmann::json::parse("[1, 2]"));
}

TEST(JsonTree, BadSyntaxIsStillTheParsersError) {
    for (const char* text : {"", "[1,]", "{\"a\" 1}", "[1] 2", "/* c */ 1", "\"\xC3\""}) {
        EXPECT_THROW(parseJsonTree(text), nlohmann::json::parse_error) << text;
    }
}

}  // namespace
}  // namespace platform
