#include <gtest/gtest.h>

#include <QTest>

#include "app/ui/people/people_text.hpp"
#include "app/ui/people/weekly_calls_chart.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using Appearance = library::LibraryDatabase::Appearance;

platform::Date at(const char* text) { return *platform::parseIso8601(text); }

Appearance call(std::optional<double> durationSec, double speechSec, const char* startedAt = "2026-12-01T10:00:00Z") {
    Appearance appearance;
    appearance.startedAt = at(startedAt);
    appearance.durationSec = durationSec;
    appearance.speechSec = speechSec;
    return appearance;
}

struct TextCase {
    QString text;
    QString expected;
};

class PeopleTexts : public testing::TestWithParam<TextCase> {};

TEST_P(PeopleTexts, ReadAsTheRowsShowThem) { EXPECT_EQ(GetParam().text, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PeopleTexts,
    testing::Values(TextCase{callsText(1), "1 call"}, TextCase{callsText(12), "12 calls"},
                    TextCase{callsText(0), "0 calls"}, TextCase{likenessText(0.874), "87 % alike"},
                    TextCase{likenessText(0.875), "88 % alike"}, TextCase{likenessText(0.8749), "87 % alike"},
                    TextCase{likenessText(1.0), "100 % alike"}, TextCase{tagsText({"Work", "Family"}), "Work \u00B7 Family"},
                    TextCase{companionToolTip(1), "In 1 call together"},
                    TextCase{companionToolTip(3), "In 3 calls together"},
                    TextCase{shareText(averageShare({call(100, 50), call(100, 20)})), "35%"},
                    TextCase{shareText(averageShare({call(std::nullopt, 50), call(0, 20)})), "\u2014"},
                    TextCase{shareText(averageShare({call(10, 50), call(std::nullopt, 5)})), "100%"},
                    TextCase{shareText(averageShare({})), "\u2014"},
                    TextCase{likenessText(1e300), "100 % alike"}, TextCase{likenessText(-4), "-100 % alike"},
                    TextCase{shareText(averageShare({call(100, -50)})), "0%"},
                    TextCase{shareText(averageShare({call(100, -50), call(100, 50)})), "25%"}));

// Thursday 18 December 2026, noon in New York.
ChartCalendar calendar(const char* locale = "en_US", const char* zone = "America/New_York") {
    return {locale, zone, [] { return at("2026-12-18T17:00:00Z"); }};
}

std::vector<std::int64_t> counts(const std::vector<WeeklyCallsChart::Week>& weeks) {
    std::vector<std::int64_t> result;
    for (const auto& week : weeks) result.push_back(week.calls);
    return result;
}

TEST(WeeklyCallsChart, WithoutCallsThisWeekStandsAloneAtZero) {
    const auto weeks = WeeklyCallsChart::weeks({}, calendar());
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(weeks[0].start, at("2026-12-13T05:00:00Z"));  // Sunday, midnight in New York
    EXPECT_EQ(weeks[0].calls, 0);
    EXPECT_EQ(WeeklyCallsChart::scale(weeks), (WeeklyCallsChart::Scale{1, 1}));
}

TEST(WeeklyCallsChart, CountsFromTheFirstCallsWeekWithoutGaps) {
    const auto weeks = WeeklyCallsChart::weeks({at("2026-11-25T15:00:00Z")}, calendar());
    EXPECT_EQ(counts(weeks), (std::vector<std::int64_t>{1, 0, 0, 0}));
    // Older than 25 weeks only: 26 empty weeks.
    const auto old = WeeklyCallsChart::weeks({at("2025-01-01T15:00:00Z"), at("2026-03-01T15:00:00Z")}, calendar());
    EXPECT_EQ(counts(old), std::vector<std::int64_t>(26, 0));
    // After this week only: nothing to draw.
    EXPECT_TRUE(WeeklyCallsChart::weeks({at("2027-01-10T15:00:00Z")}, calendar()).empty());
}

TEST(WeeklyCallsChart, WeeksStartAtTheLocalesFirstWeekdayInTheUsersZone) {
    // Saturday 23:59 and Sunday 00:01 in New York: two weeks in the US, one in Germany.
    const std::vector<platform::Date> dates{at("2026-12-06T04:59:00Z"), at("2026-12-06T05:01:00Z")};
    EXPECT_EQ(counts(WeeklyCallsChart::weeks(dates, calendar())), (std::vector<std::int64_t>{1, 1, 0}));
    EXPECT_EQ(counts(WeeklyCallsChart::weeks(dates, calendar("de_DE"))), (std::vector<std::int64_t>{2, 0, 0}));
    EXPECT_EQ(WeeklyCallsChart::weeks(dates, calendar("de_DE")).front().start, at("2026-11-30T05:00:00Z"));
}

struct ScaleCase {
    std::int64_t peak;
    WeeklyCallsChart::Scale scale;
};

class ChartScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(ChartScale, MarksAboutThreeSteps) {
    EXPECT_EQ(WeeklyCallsChart::scale({{platform::Date{}, GetParam().peak}}), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartScale,
                         testing::Values(ScaleCase{0, {1, 1}}, ScaleCase{3, {3, 1}}, ScaleCase{4, {4, 2}},
                                         ScaleCase{7, {7, 3}}, ScaleCase{9, {9, 3}}));

TEST(WeeklyCallsChart, PointingAtAWeekNamesItAndDimsTheOthers) {
    // en_US weeks start on Sunday: 8 December 2024 is one.
    const ChartCalendar utc{"en_US", "UTC", [] { return at("2024-12-18T12:00:00Z"); }};
    WeeklyCallsChart chart({at("2024-11-20T10:00:00Z"), at("2024-12-09T10:00:00Z"), at("2024-12-12T10:00:00Z")}, utc);
    chart.resize(400, WeeklyCallsChart::height);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const auto weeks = chart.weeks();
    ASSERT_EQ(counts(weeks), (std::vector<std::int64_t>{1, 0, 0, 2, 0}));

    QTest::mouseMove(&chart, chart.barRect(3).center());
    ASSERT_TRUE(chart.selectedWeek());
    EXPECT_EQ(WeeklyCallsChart::annotation(*chart.selectedWeek(), utc), "Week of Dec 8: 2 calls");
    EXPECT_EQ(chart.opacity(weeks[3]), 1.0);
    EXPECT_EQ(chart.opacity(weeks[0]), WeeklyCallsChart::dimmedOpacity);
    EXPECT_EQ(WeeklyCallsChart::annotation(weeks[0], utc), "Week of Nov 17: 1 call");
    test_support::widgets::saveGrab(chart, "weekly-calls-chart");

    QTest::mouseMove(&chart, QPoint(2, 60));  // left of the first week
    EXPECT_EQ(chart.selectedWeek(), std::nullopt);
    EXPECT_EQ(chart.opacity(weeks[0]), 1.0);
}

}  // namespace
}  // namespace quorvane::ui
