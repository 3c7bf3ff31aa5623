#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/base/text_compare.hpp"

namespace platform {
namespace {

TEST(LocalizedStandardCompare, SortsLikeAFileBrowser) {
    std::vector<std::string> names{"Team 10", "team 2", "Team 9", "alpha", "Äpfel", "zeta", "file100", "file20"};
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return localizedStandardCompare(a, b, "en_US") < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Äpfel", "file20", "file100", "team 2", "Team 9", "Team 10", "zeta"}));
}

TEST(LocalizedStandardCompare, IgnoresCaseButNotAccents) {
    EXPECT_EQ(localizedStandardCompare("Work", "work", "en_US"), 0);
    EXPECT_NE(localizedStandardCompare("resume", "résumé", "en_US"), 0);
    EXPECT_LT(localizedStandardCompare("a", "b"), 0);  // default locale works too
}

TEST(CaseFolding, MatchesWithoutRegardToCase) {
    EXPECT_TRUE(caseInsensitiveEquals("Work", "wORK"));
    EXPECT_TRUE(caseInsensitiveEquals("Straße", "STRASSE"));
    EXPECT_TRUE(caseInsensitiveEquals("ΣΊΣΥΦΟΣ", "σίσυφος"));
    EXPECT_FALSE(caseInsensitiveEquals("Work", "Works"));
    EXPECT_FALSE(caseInsensitiveEquals("résumé", "resume"));
    EXPECT_LT(caseInsensitiveCompare("apple", "Banana"), 0);
    EXPECT_EQ(foldCase("ÄBC Straße"), "äbc strasse");
}

}  // namespace
}  // namespace platform
