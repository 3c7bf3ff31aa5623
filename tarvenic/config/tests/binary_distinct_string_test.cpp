#include "tarvenic/config/binary_distinct_string.hpp"

#include <gtest/gtest.h>

namespace tarvenic::hub {
namespace {

const std::string precomposed = "\xC3\xA9";   // U+00E9
const std::string decomposed = "e\xCC\x81";   // e + U+0301
const std::string astral = "\xF0\x9F\x98\x80";  // U+1F600

TEST(BinaryDistinctString, CanonicallyEquivalentEncodingsStayDistinctKeys) {
    const BinaryDistinctString a(precomposed), b(decomposed);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.count(), 1u);
    EXPECT_EQ(b.count(), 1u);
    EXPECT_EQ(a.value().size(), 1u);
    EXPECT_EQ(b.value().size(), 2u);
    std::unordered_map<BinaryDistinctString, int> keys{{a, 1}, {b, 2}};
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at(BinaryDistinctString(decomposed)), 2);
}

TEST(BinaryDistinctString, OrdersByUnsignedCodeUnits) {
    const BinaryDistinctString empty, a("a"), ab("ab"), privateUse("\xEE\x80\x80"), emoji(astral);
    EXPECT_LT(empty, a);
    EXPECT_LT(a, ab);
    // The high surrogate 0xD83D sorts before U+E000.
    EXPECT_LT(emoji, privateUse);
    EXPECT_FALSE(a < a);
    EXPECT_EQ(empty, BinaryDistinctString(""));
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_EQ(empty.endIndex(), 0u);
}

TEST(BinaryDistinctString, AstralCharacterIsOneCharacterOfTwoUnits) {
    const BinaryDistinctString value(astral);
    EXPECT_EQ(value.count(), 1u);
    const auto characters = value.characters();
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0].bytes.size(), 2u);
}

TEST(BinaryDistinctString, IterationRebuildsAnEqualValue) {
    const BinaryDistinctString value("a" + decomposed + astral + "\r\n!");
    EXPECT_EQ(BinaryDistinctString(value.characters()), value);
    EXPECT_EQ(value.count(), 5u);
}

TEST(BinaryDistinctString, PrefixSuffixAndConcatenationWorkOnUnits) {
    const BinaryDistinctString value("hello");
    EXPECT_TRUE(value.hasPrefix(""));
    EXPECT_TRUE(value.hasSuffix(""));
    EXPECT_TRUE(value.hasPrefix("he"));
    EXPECT_TRUE(value.hasSuffix("llo"));
    EXPECT_FALSE(value.hasPrefix("hello!"));
    EXPECT_FALSE(value.hasSuffix("hello!"));
    EXPECT_FALSE(BinaryDistinctString(decomposed).hasPrefix(BinaryDistinctString(precomposed)));
    EXPECT_EQ(BinaryDistinctString("ab") + BinaryDistinctString("c"), BinaryDistinctString("abc"));
}

TEST(BinaryDistinctString, TextOperationsWorkOnTheTextForm) {
    EXPECT_EQ(BinaryDistinctString("\xC3\x89T\xC3\x89").lowercased(), BinaryDistinctString("\xC3\xA9t\xC3\xA9"));
    // Replacement searches by canonical equivalence.
    EXPECT_EQ(BinaryDistinctString("caf" + decomposed).replacingOccurrences(precomposed, "e"),
              BinaryDistinctString("cafe"));
}

TEST(BinaryDistinctString, IndexArithmetic) {
    const BinaryDistinctString value("abcdef");
    EXPECT_EQ(value.index(0, 6), 6u);
    EXPECT_THROW(value.index(0, 7), std::out_of_range);
    EXPECT_THROW(value.index(1, -2), std::out_of_range);
    EXPECT_EQ(value.index(5, -3, 3), 2);
    EXPECT_EQ(value.index(1, 3, 3), std::nullopt);
    EXPECT_EQ(value.index(1, 2, 3), 3);
    EXPECT_EQ(value.slice(1, 3), BinaryDistinctString("bc"));
    EXPECT_EQ(value.slice(4), BinaryDistinctString("ef"));
    EXPECT_EQ(value.slice(2, 2), BinaryDistinctString(""));
    EXPECT_THROW(value.slice(2, 7), std::out_of_range);
}

TEST(BinaryDistinctCharacter, DescribesItsUnitsInHexadecimal) {
    EXPECT_EQ(BinaryDistinctCharacter(precomposed).description(), "BinaryDistinctCharacter('\xC3\xA9', bytes: [\"0xE9\"])");
    EXPECT_EQ(BinaryDistinctCharacter(astral).description(),
              "BinaryDistinctCharacter('" + astral + "', bytes: [\"0xD83D\", \"0xDE00\"])");
}

TEST(BinaryDistinctStringMerge, StrategyGetsCurrentThenIncoming) {
    std::unordered_map<BinaryDistinctString, std::string> target{{"a", "current"}};
    const std::unordered_map<std::string, std::string> incoming{{"a", "incoming"}, {"b", "new"}};
    const auto copy = merging(target, incoming, [](const std::string& current, const std::string& next) {
        return current + "+" + next;
    });
    EXPECT_EQ(target.at("a"), "current");
    EXPECT_EQ(copy.at("a"), "current+incoming");
    EXPECT_EQ(copy.at("b"), "new");
    merge(target, incoming, [](const std::string&, const std::string& next) { return next; });
    EXPECT_EQ(target.at("a"), "incoming");
}

}  // namespace
}  // namespace tarvenic::hub
