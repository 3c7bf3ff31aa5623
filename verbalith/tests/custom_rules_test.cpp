#include "verbalith/core/custom_rules.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace verbalith::custom_rules {
namespace {

class CustomRules : public testing::Test {
protected:
    void SetUp() override { clear_rules(); }
    void TearDown() override { clear_rules(); }
};

TEST_F(CustomRules, KeyIsLowerCasedButNotTrimmedAndLookupTrimsAfterLowerCasing) {
    add_rule("Gonna", "going to");
    EXPECT_EQ(parse("  GONNA  "), "going to");
    EXPECT_EQ(parse("gonna!"), std::nullopt);
    add_rule(" wanna", "want to");
    EXPECT_EQ(rule_count(), 2u);
    EXPECT_EQ(parse(" wanna"), std::nullopt);
    EXPECT_TRUE(remove_rule(" WANNA"));
}

TEST_F(CustomRules, FullUnicodeLowerCasingMayChangeTheLength) {
    add_rule("\xC3\x9C" "BER", "over");          // ÜBER
    EXPECT_EQ(parse("\xC3\xBC" "ber"), "over");  // über
    add_rule("\xE1\xBA\x9E", "sharp s");         // ẞ lower-cases to ß
    EXPECT_EQ(parse("\xC3\x9F"), "sharp s");
}

TEST_F(CustomRules, AddingAnExistingKeyReplacesInPlace) {
    add_rule("a", "1");
    add_rule("New York", "NYC");
    add_rule("b", "2");
    add_rule("new york", "New York City");
    EXPECT_EQ(rule_count(), 3u);
    EXPECT_EQ(parse("NEW YORK"), "New York City");
    EXPECT_TRUE(remove_rule("NEW YORK"));
    EXPECT_FALSE(remove_rule("new york"));
    EXPECT_EQ(parse("a"), "1");
    EXPECT_EQ(parse("b"), "2");
}

TEST_F(CustomRules, WrittenFormKeepsCaseAndInnerSpacing) {
    add_rule("x", "  Mixed  Case ");
    EXPECT_EQ(parse("X"), "  Mixed  Case ");
}

TEST_F(CustomRules, ConcurrentWritersAndReadersSeeAConsistentList) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                add_rule(key, key);
                EXPECT_EQ(parse(key), key);
                if (i % 2 == 0) {
                    EXPECT_TRUE(remove_rule(key));
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(rule_count(), 400u);
}

}  // namespace
}  // namespace verbalith::custom_rules
