#include "verbalith/fst/driver.hpp"

#include <gtest/gtest.h>

#include "verbalith/tests/fst_test_grammar.hpp"

namespace verbalith::fst {
namespace {

using testing::grammarOf;

TEST(TagParser, ReadsNestedRecordsTextsAndFlags) {
    const Fields parsed = TagParser("  tokens { name: \"hi\" } tokens { cardinal { integer: \"12\" preserve_order: false } }")
                              .fields();
    const Fields expected = {
        {"tokens", Val::Record({{"name", Val::Text("hi")}})},
        {"tokens", Val::Record({{"cardinal", Val::Record({{"integer", Val::Text("12")}, {"preserve_order", Val::Flag()}})}})},
    };
    EXPECT_EQ(parsed, expected);
}

TEST(TagParser, AValueEndsAtAQuoteBeforeASpaceOrAtTheEnd) {
    EXPECT_EQ(TagParser("v: \"x\"y\" ").fields(), (Fields{{"v", Val::Text("x\"y")}}));
    EXPECT_EQ(TagParser("v: \"x\"").fields(), (Fields{{"v", Val::Text("x")}}));
    EXPECT_EQ(TagParser("v: \"open to the end").fields(), (Fields{{"v", Val::Text("open to the end")}}));
    EXPECT_EQ(TagParser("v: \"{ } \xC3\xA9\" w: \"2\"").fields(),
              (Fields{{"v", Val::Text("{ } \xC3\xA9")}, {"w", Val::Text("2")}}));
}

TEST(TagParser, StopsALevelAtTheFirstCharacterItCannotUse) {
    EXPECT_TRUE(TagParser("").fields().empty());
    EXPECT_TRUE(TagParser("  \"no key").fields().empty());
    EXPECT_EQ(TagParser("a: \"1\" ! b: \"2\"").fields(), (Fields{{"a", Val::Text("1")}}));
    // A key followed by neither brace nor colon opens a record in place.
    EXPECT_EQ(TagParser("outer inner: \"x\" }").fields(),
              (Fields{{"outer", Val::Record({{"inner", Val::Text("x")}})}}));
}

TEST(TagParser, DeepNestingEndsTheLevelInsteadOfTheStack) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "a { ";
    const Fields parsed = TagParser(deep).fields();
    ASSERT_EQ(parsed.size(), 1u);
}

TEST(Perms, GivesEveryOrderingInIndexOrder) {
    const std::vector<std::vector<char>> expected = {{'a', 'b', 'c'}, {'a', 'c', 'b'}, {'b', 'a', 'c'},
                                                     {'b', 'c', 'a'}, {'c', 'a', 'b'}, {'c', 'b', 'a'}};
    EXPECT_EQ(driver::perms(std::vector<char>{'a', 'b', 'c'}), expected);
    EXPECT_EQ(driver::perms(std::vector<char>{}), std::vector<std::vector<char>>{{}});
}

TEST(Permute, WritesFieldsWithTheirBlanksAndFlagsAsTrue) {
    const Fields token = {{"N", Val::Record({{"A", Val::Text("x")}, {"B", Val::Text("y")}})}};
    EXPECT_EQ(driver::permute(token),
              (std::vector<std::string>{" N { A: \"x\" B: \"y\"  } ", " N { B: \"y\" A: \"x\"  } "}));
    const Fields ordered = {{"N", Val::Record({{"B", Val::Text("y")}, {"preserve_order", Val::Flag()}, {"A", Val::Text("x")}})}};
    EXPECT_EQ(driver::permute(ordered),
              (std::vector<std::string>{" N { B: \"y\" preserve_order: true A: \"x\"  } "}));
    EXPECT_EQ(driver::permute({{"N", Val::Record({})}}), (std::vector<std::string>{" N {  } "}));
}

TEST(SerializeField, EmptyPartialsAndEmptyNestedListsGiveNothing) {
    EXPECT_TRUE(driver::serialize_text({}, "a", "x").empty());
    EXPECT_TRUE(driver::serialize_flag({}, "a").empty());
    EXPECT_TRUE(driver::serialize_record({"p"}, "a", {}).empty());
    EXPECT_EQ(driver::serialize_record({"p", "q"}, "a", {"1", "2"}),
              (std::vector<std::string>{"p a { 1 } ", "p a { 2 } ", "q a { 1 } ", "q a { 2 } "}));
}

TEST(SplitCharacters, KeepsEachScalarValueWhole) {
    EXPECT_EQ(driver::split_characters("a\xF0\x9F\x98\x80" "b"),
              (std::vector<std::string>{"a", "\xF0\x9F\x98\x80", "b"}));
    EXPECT_TRUE(driver::split_characters("").empty());
}

TEST(PostProcessPunct, FollowsTheSpacingOfTheInput) {
    EXPECT_EQ(driver::post_process_punct("a,b", "a, b"), "a,b");
    EXPECT_EQ(driver::post_process_punct("a , b", "a, b"), "a , b");
    EXPECT_EQ(driver::post_process_punct("x!", "x!"), "x!");
    // The backquote pair aligns as the double quote the normalized text holds.
    EXPECT_EQ(driver::post_process_punct("``hi''", "\" hi ''"), "\"hi''");
    EXPECT_EQ(driver::post_process_punct("``hi''", "`` hi ''"), "``hi''");
    EXPECT_EQ(driver::post_process_punct("no marks", "no  marks"), "no marks");
}

// Classify turns whole inputs into tagged text; verbalize speaks whole candidates.
struct Route {
    Grammar classify;
    Grammar verbalize;
};

TEST(DriverNormalize, TextTheTaggerRejectsComesBackByteForByte) {
    const Route route{grammarOf({{"known", "tokens { name: \"k\" }"}}), grammarOf({})};
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "  other text  ", " "), "  other text  ");
}

TEST(DriverNormalize, FirstAcceptedOrderingWinsAndTokensAreJoined) {
    const Route route{
        grammarOf({{"in", "t { c: \"3\" a: \"1\" b: \"2\" } t { w: \"z\" }"}}),
        grammarOf({
            {" t { b: \"2\" c: \"3\" a: \"1\"  } ", "bca"},
            {" t { b: \"2\" a: \"1\" c: \"3\"  } ", "bac"},
            {" t { w: \"z\"  } ", "zed"},
        })};
    // Orders of c, a, b by index: cab, cba, acb, abc, bca, bac; bca comes before bac.
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "in", " "), "bca zed");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "in", ""), "bcazed");
}

TEST(DriverNormalize, ATokenNoOrderingSpeaksIsLeftOut) {
    const Route route{grammarOf({{"in", "t { w: \"?\" } t { w: \"z\" }"}, {"none", "t { w: \"?\" }"}}),
                      grammarOf({{" t { w: \"z\"  } ", "zed"}})};
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "in", " "), "zed");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "none", " "), "");
}

TEST(DriverNormalize, TheFullStopThatEndsASentenceIsTheSentences) {
    const Route route{grammarOf({{"in 1999", "t { w: \"y\" }"}, {"Oak Ave.", "t { w: \"x\" }"}, {"Ave.", "t { w: \"a\" }"}}),
                      grammarOf({{" t { w: \"y\"  } ", "in nineteen"}, {" t { w: \"x\"  } ", "Oak avenue"},
                                 {" t { w: \"a\"  } ", "avenue"}})};
    // After a digit it is kept out of the tagging and put back.
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "in 1999.", " ", true), "in nineteen.");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "in 1999.", " ", false), "in 1999.");
    // Read into a word, it is put back; a text of one word is no sentence of its own.
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "Oak Ave.", " ", true), "Oak avenue.");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "Oak Ave.", " ", false), "Oak avenue");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "Ave.", " ", true), "avenue");
}

TEST(DriverNormalize, SpacesBeforeMarksGoAndTheInputsSpacingReturns) {
    const Route route{grammarOf({{"a,b", "t { w: \"x\" }"}, {"a , b", "t { w: \"x\" }"}, {"1,2", "t { w: \"y\" }"}}),
                      grammarOf({{" t { w: \"x\"  } ", "a , b"}, {" t { w: \"y\"  } ", "one  ,  two "}})};
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "a,b", " "), "a,b");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "a , b", " "), "a , b");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, nullptr, "1,2", " "), "one,two");
}

TEST(DriverNormalize, PostGrammarRewritesTheSentenceWhenItHasAPath) {
    const Route route{grammarOf({{"in", "t { w: \"x\" }"}, {"other", "t { w: \"y\" }"}}),
                      grammarOf({{" t { w: \"x\"  } ", "before"}, {" t { w: \"y\"  } ", "kept"}})};
    const Grammar post = grammarOf({{"before", "after"}});
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, &post, "in", " "), "after");
    EXPECT_EQ(driver::normalize(route.classify, route.verbalize, &post, "other", " "), "kept");
}

}  // namespace
}  // namespace verbalith::fst

namespace verbalith::fst {
namespace {

TEST(DriverNormalize, CopiedTextSurvivesTheRoundTripThroughTaggedText) {
    const Grammar classify = testing::wrapper("", "t { w: \"", "", "\" }");
    const Grammar verbalize = testing::wrapper(" t { w: \"", "", "\"  } ", "[spoken]");
    EXPECT_EQ(driver::normalize(classify, verbalize, nullptr, "x\"y{}", " "), "x\"y{}[spoken]");
    // Text with a space is no path of the tagger: it comes back as it was.
    EXPECT_EQ(driver::normalize(classify, verbalize, nullptr, " a b ", " "), " a b ");
}

}  // namespace
}  // namespace verbalith::fst
