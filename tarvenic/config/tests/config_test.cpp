#include "tarvenic/config/config.hpp"

#include <gtest/gtest.h>

#include "tarvenic/config/bom_preserving_json.hpp"

namespace tarvenic::hub {
namespace {

Config parse(const std::string& json) { return Config::convertToBinaryDistinctKeys(bomPreservingJsonObject(json)); }

TEST(ConfigConversion, NumbersBooleansAndNullFollowTheReadersModel) {
    const Config tree = parse(R"({"a": 7, "b": 7.0, "c": 7.5, "d": true, "e": false, "f": null,
                                  "g": 1e2, "h": "x", "i": [1, "y"], "j": 18446744073709551615})");
    EXPECT_EQ(tree.kind(), Config::Kind::dictionary);
    EXPECT_EQ(tree["a"].integer(), 7);
    EXPECT_EQ(tree["b"].integer(), 7);
    EXPECT_EQ(tree["c"].kind(), Config::Kind::floating);
    EXPECT_EQ(tree["c"].floating(), 7.5f);
    EXPECT_EQ(tree["d"].integer(), 1);
    EXPECT_EQ(tree["d"].boolean(), true);
    EXPECT_EQ(tree["e"].integer(), 0);
    EXPECT_EQ(tree["e"].boolean(), false);
    EXPECT_TRUE(tree["f"].isNull());
    EXPECT_EQ(tree["g"].integer(), 100);
    EXPECT_EQ(tree["h"].string(), "x");
    EXPECT_EQ(tree["i"].kind(), Config::Kind::array);
    EXPECT_EQ(tree["j"].kind(), Config::Kind::floating);
}

TEST(ConfigConversion, KeysAreByteExact) {
    const Config tree = parse("{\"\xC3\xA9\": 1, \"e\xCC\x81\": 2}");
    EXPECT_EQ(tree.dictionary()->size(), 2u);
    EXPECT_EQ(tree["\xC3\xA9"].integer(), 1);
    EXPECT_EQ(tree["e\xCC\x81"].integer(), 2);
}

TEST(ConfigLookup, TriesTheNameThenItsSnakeCaseForm) {
    const Config both = parse(R"({"addedTokens": 1, "added_tokens": 2})");
    EXPECT_EQ(both["addedTokens"].integer(), 1);
    const Config snake = parse(R"({"added_tokens": 2})");
    EXPECT_EQ(snake["addedTokens"].integer(), 2);
    EXPECT_EQ(snake[std::string("addedTokens")].integer(), 2);
    EXPECT_EQ(snake[std::string_view("addedTokens")].integer(), 2);
    EXPECT_TRUE(snake["missing"].isNull());
    EXPECT_TRUE(snake.optionalMember("missing").has_value());
    EXPECT_TRUE(snake.optionalMember("missing")->isNull());

    const Config text("abc");
    EXPECT_TRUE(text["addedTokens"].isNull());
    EXPECT_FALSE(text.optionalMember("addedTokens").has_value());
}

struct UncamelCase {
    const char* key;
    const char* snake;
};

class Uncamel : public testing::TestWithParam<UncamelCase> {};

TEST_P(Uncamel, MakesSnakeCase) {
    EXPECT_EQ(Config::uncamelCase(GetParam().key).string(), GetParam().snake) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(Keys, Uncamel,
                         testing::Values(UncamelCase{"modelType", "model_type"}, UncamelCase{"IDNumber", "idnumber"},
                                         UncamelCase{"aBC", "a_bc"}, UncamelCase{"layer2Norm", "layer2_norm"},
                                         UncamelCase{"plain_key", "plain_key"},
                                         UncamelCase{"x\xC3\x89t\xC3\xA9", "x_\xC3\xA9t\xC3\xA9"}));

TEST(ConfigReads, BooleanReading) {
    struct Case {
        Config node;
        std::optional<bool> expected;
    };
    const std::vector<Case> cases = {
        {Config("TRUE"), true},  {Config("t"), true},       {Config("1"), true},   {Config("False"), false},
        {Config("F"), false},    {Config("0"), false},      {Config("yes"), {}},   {Config(" true"), {}},
        {Config(2), false},      {Config(-1), false},       {Config(1), true},     {Config(true), true},
        {Config(1.0f), {}},      {Config::null(), {}},      {Config::fromArray({}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.node.boolean(), c.expected) << c.node.description();
}

TEST(ConfigReads, TokenGetAndNumbers) {
    EXPECT_EQ(Config::fromArray({"x", 2}).token(), std::make_pair(std::uint64_t{2}, std::string("x")));
    EXPECT_FALSE(Config::fromArray({2, "x"}).token());
    EXPECT_FALSE(Config::fromArray({"x", 2, 3}).token());
    EXPECT_FALSE(Config::fromArray({"x", -1}).token());
    EXPECT_EQ(Config::fromToken(5, "y").token(), std::make_pair(std::uint64_t{5}, std::string("y")));

    EXPECT_EQ(Config::fromArray({"a", 1, "b"}).get(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Config::fromArray({1}).get(), std::vector<std::string>{});
    EXPECT_FALSE(Config::fromDictionary(Config::Dictionary{}).get());

    EXPECT_EQ(Config(3).floating(), 3.0f);
    EXPECT_FALSE(Config(3.0f).integer());
    EXPECT_EQ(Config(3.0f).integer(9), 9);
    EXPECT_EQ(Config("x").string("d"), "x");
    EXPECT_EQ(Config(1).string("d"), "d");
}

TEST(ConfigEquality, CrossKindRules) {
    EXPECT_EQ(Config(1), Config(true));
    EXPECT_EQ(Config("T"), Config(true));
    EXPECT_EQ(Config(5), Config(false));
    EXPECT_NE(Config("maybe"), Config(false));
    EXPECT_EQ(Config(2), Config(2.0f));
    EXPECT_NE(Config("1"), Config(1));
    EXPECT_NE(Config(1.0f), Config(true));
    EXPECT_EQ(Config(0.0f), Config(-0.0f));
    EXPECT_NE(Config(std::nanf("")), Config(std::nanf("")));
    EXPECT_EQ(Config::null(), Config::null());
    EXPECT_EQ(Config::fromPairs({{"a", 1}, {"b", Config::fromArray({1, "x"})}}),
              Config::fromPairs({{"b", Config::fromArray({true, "x"})}, {"a", 1}}));
    EXPECT_NE(Config::fromPairs({{"a", 1}}), Config::fromPairs({{"a", 1}, {"b", 2}}));
    EXPECT_NE(Config::fromArray({1, 2}), Config::fromArray({1}));
    EXPECT_NE(Config::fromToken(1, "a"), Config::fromToken(1, "b"));
}

TEST(ConfigHash, FollowsKindAndPayload) {
    EXPECT_EQ(Config(0.0f).hash(), Config(-0.0f).hash());
    EXPECT_NE(Config(1).hash(), Config(true).hash());
    EXPECT_EQ(Config::fromPairs({{"a", 1}, {"b", 2}}).hash(), Config::fromPairs({{"b", 2}, {"a", 1}}).hash());
    EXPECT_NE(Config::fromArray({1, 2}).hash(), Config::fromArray({2, 1}).hash());
}

TEST(ConfigDescription, RendersEachKind) {
    EXPECT_EQ(Config("a\"b").description(), "\"a\"b\"");
    EXPECT_EQ(Config(-12).description(), "-12");
    EXPECT_EQ(Config(true).description(), "true");
    EXPECT_EQ(Config(0.1f).description(), "0.1");
    EXPECT_EQ(Config::fromArray({1, 2}).description(), "[[1, 2]]");
    EXPECT_EQ(Config::fromArray({}).description(), "[[]]");
    EXPECT_EQ(Config::fromDictionary(Config::Dictionary{}).description(), "{[:]}");
    EXPECT_EQ(Config::fromPairs({{"k", "v"}}).description(), "{[k: \"v\"]}");
    EXPECT_EQ(Config::fromToken(3, "x").description(), "(3, x)");
    EXPECT_EQ(Config::null().description(), "null");
}

TEST(ConfigLiterals, LaterDictionaryPairWins) {
    EXPECT_EQ(Config::fromPairs({{"a", 1}, {"a", 2}})["a"].integer(), 2);
}

TEST(ConfigCoding, DecodesTokensAndRoundTripsThroughEncoding) {
    EXPECT_EQ(Config::decode(nlohmann::json::parse(R"([5, "x"])")).kind(), Config::Kind::token);
    EXPECT_EQ(Config::decode(nlohmann::json::parse(R"([5, 6])")).kind(), Config::Kind::array);
    EXPECT_EQ(Config::decode(nlohmann::json::parse("true")).kind(), Config::Kind::boolean);
    EXPECT_EQ(Config::decode(nlohmann::json::parse("2.5")).floating(), 2.5f);

    const Config token = Config::fromToken(7, "tok");
    EXPECT_EQ(token.encode(), nlohmann::json::parse(R"([7, "tok"])"));
    const Config decodedToken = Config::decode(token.encode());
    EXPECT_EQ(decodedToken.kind(), Config::Kind::token);
    EXPECT_EQ(decodedToken, token);

    const Config tree = Config::fromPairs(
        {{"s", "x"}, {"i", -3}, {"b", false}, {"f", 0.5f}, {"a", Config::fromArray({1, "y", Config::null()})}});
    EXPECT_EQ(Config::decode(tree.encode()), tree);
    EXPECT_EQ(Config::decode(tree.encode())["b"].kind(), Config::Kind::boolean);
}

TEST(ConfigSharing, LookupsShareTheTree) {
    const Config tree = parse(R"({"model": {"vocab": {"a": 0}}})");
    const Config copy = tree;
    const Config model = copy["model"];
    EXPECT_EQ(&model["vocab"].value(), &tree["model"]["vocab"].value());
}

}  // namespace
}  // namespace tarvenic::hub
