#include <gtest/gtest.h>

#include "app/app/main_section.hpp"
#include "app/app/setup_view.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::app {
namespace {

TEST(SetupViewTerms, AcceptedOnlyForTheExactCurrentVersionText) {
    platform::TemporaryFolder folder;
    platform::Preferences defaults(folder.path() / "prefs.json");
    EXPECT_FALSE(SetupView::hasAcceptedTerms(defaults));
    const std::pair<platform::PreferenceValue, bool> cases[] = {
        {"1 November 2026", true}, {"1 november 2026", false}, {"1 November 2026 ", false},
        {"1 October 2026", false}, {true, false}, {20261101, false},
    };
    for (const auto& [value, accepted] : cases) {
        defaults.set(SetupView::termsVersionKey, value);
        EXPECT_EQ(SetupView::hasAcceptedTerms(defaults), accepted);
    }
}

TEST(SetupViewTerms, AcceptingKeepsTheFirstDateOfTheSameVersionAndRewritesAnOlderOne) {
    platform::TemporaryFolder folder;
    platform::Preferences defaults(folder.path() / "prefs.json");
    const auto first = *platform::parseIso8601("2026-11-02T08:00:00Z");
    const auto later = *platform::parseIso8601("2026-12-01T08:00:00Z");
    SetupView::acceptTerms(defaults, first);
    EXPECT_EQ(defaults.string(SetupView::termsVersionKey), "1 November 2026");
    EXPECT_EQ(defaults.date(SetupView::termsDateKey), first);
    SetupView::acceptTerms(defaults, later);
    EXPECT_EQ(defaults.date(SetupView::termsDateKey), first);
    defaults.set(SetupView::termsVersionKey, "1 October 2026");
    SetupView::acceptTerms(defaults, later);
    EXPECT_EQ(defaults.string(SetupView::termsVersionKey), "1 November 2026");
    EXPECT_EQ(defaults.date(SetupView::termsDateKey), later);
}

TEST(MainSectionTest, GroupsCompareByName) {
    EXPECT_EQ(MainSection::group("Work"), MainSection::group("Work"));
    EXPECT_NE(MainSection::group("Work"), MainSection::group("work"));
    EXPECT_NE(MainSection::group(""), MainSection::recordings());
    EXPECT_EQ(MainSection::people(), MainSection::people());
    EXPECT_NE(MainSection::pending(), MainSection::ungrouped());
}

}  // namespace
}  // namespace quorvane::app
