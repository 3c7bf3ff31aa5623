// The grammar route through the C interface, against the English TN taggers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

#include "verbalith/capi/roro.h"
#include "verbalith/fst/languages.hpp"
#include "verbalith/tn/en/whitelist.hpp"

namespace verbalith::fst {
namespace {

std::string take(char* result) {
    const std::unique_ptr<char, decltype(&roro_free_string)> owned(result, &roro_free_string);
    return result ? std::string(result) : std::string("<null>");
}

TEST(GrammarRoute, TakesExactlyTheSevenTwoByteCodes) {
    for (const char* code : {"EN", "en ", "pt", "e", "", "eng"}) {
        EXPECT_EQ(roro_tn_fst("12", code), nullptr) << code;
    }
    EXPECT_EQ(roro_tn_fst(nullptr, "en"), nullptr);
    EXPECT_EQ(roro_tn_fst("12", nullptr), nullptr);
    EXPECT_EQ(roro_tn_fst("1\xFF", "en"), nullptr);
    EXPECT_EQ(take(roro_tn_fst("Hallo   Welt", "de")), "Hallo Welt");
    EXPECT_EQ(take(roro_tn_fst("a b", "ja")), "ab");
}

TEST(GrammarRoute, SpeaksCardinalsAndWhitelistEntriesAsTheTaggersDo) {
    const std::pair<const char*, const char*> cases[] = {
        {"1,234", "one thousand two hundred and thirty four"},
        {"12345", "one two three four five"},
        {"Dr.", "doctor"},
        {"U.S.A.", "USA"},
        {"-05", "minus five"},
        {"0", "zero"},
        {"007", "zero zero seven"},
        {"tv", "TV"},
        {"401(k)", "four oh one k"},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
}

TEST(GrammarRoute, KeepsTheInputsSpacingNextToPunctuation) {
    EXPECT_EQ(take(roro_tn_fst("Dr. Smith paid 1,234 dollars.", "en")),
              "doctor Smith paid one thousand two hundred and thirty four dollars.");
    EXPECT_EQ(take(roro_tn_fst("(42) items, don't", "en")), "(forty two) items, don't");
    EXPECT_EQ(take(roro_tn_fst("  ", "en")), "  ");
}

TEST(GrammarRoute, LeavesNoAsciiDigit) {
    for (const char* text : {"B52s", "1,234,567,890,123,456,789,012", "v2.0.1", "a1b2c3", "-", "99999999999999999999"}) {
        const std::string spoken = take(roro_tn_fst(text, "en"));
        EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << text << " -> " << spoken;
    }
}

// Integers below 10^18, with and without commas, and the whitelist, compared with the
// tagger route span by span.
TEST(GrammarRoute, MatchesTheTaggerRouteOverGeneratedSpans) {
    std::vector<std::string> spans = {"0", "7", "10", "99", "100", "101", "110", "999", "1000", "1001", "2024",
                                      "9999", "00", "0123", "0,123", "1,2,3", "-0", "-1,000", "999,999,999,999,999,999"};
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 400; ++i) {
        const int digits = 1 + static_cast<int>(next() % 18);
        std::uint64_t value = next() % 1'000'000'000'000'000'000ULL;
        for (int d = digits; d < 18; ++d) value /= 10;
        std::string plain = std::to_string(value);
        std::string grouped;
        for (std::size_t k = 0; k < plain.size(); ++k) {
            if (k > 0 && (plain.size() - k) % 3 == 0) grouped += ',';
            grouped += plain[k];
        }
        spans.push_back(plain);
        spans.push_back(grouped);
        spans.push_back("-" + grouped);
    }
    for (const auto& entry : tn::en::whitelist::entries()) spans.push_back(entry.first);
    for (const char* initials : {"U.S.", "U.S.A", "A.B.C.D.", ".X.Y"}) spans.push_back(initials);
    for (const std::string& span : spans) {
        EXPECT_EQ(take(roro_tn_fst(span.c_str(), "en")), take(roro_tn_normalize(span.c_str()))) << span;
    }
}

TEST(GrammarRoute, LoadsEachGrammarOnceUnderConcurrentFirstUse) {
    std::string first, second;
    std::thread a([&] { first = en::normalize("1,234"); });
    std::thread b([&] { second = en::normalize("1,234"); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    (void)en::normalize("again");
    for (const GrammarRole role : {GrammarRole::classify, GrammarRole::verbalize, GrammarRole::post}) {
        EXPECT_EQ(load_count("en", role), 1u);
    }
}

}  // namespace
}  // namespace verbalith::fst
