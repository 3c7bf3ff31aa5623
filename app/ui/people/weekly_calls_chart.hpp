#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/date.hpp"

namespace quorvane::ui {

// The calendar the chart counts weeks in: the user's locale (first weekday)
// and time zone, and the current time. Empty texts mean ICU's defaults.
struct ChartCalendar {
    std::string locale;
    std::string timeZone;
    std::function<platform::Date()> now = [] { return std::chrono::system_clock::now(); };
};

// One bar per calendar week with the person's calls that week, from the first
// week with a call (at most 25 weeks back) to this week. Pointing at the plot
// selects the last week that starts no later than the date under the pointer
// and names it above the bars. The bars are painted here.
class WeeklyCallsChart : public QWidget {
    Q_OBJECT

public:
    struct Week {
        platform::Date start;
        std::int64_t calls = 0;
        friend bool operator==(const Week&, const Week&) = default;
    };

    // The y scale: 0 to `top`, a mark every `stride` calls.
    struct Scale {
        std::int64_t top = 1;
        std::int64_t stride = 1;
        friend bool operator==(const Scale&, const Scale&) = default;
    };

    static constexpr int height = 120;
    static constexpr double dimmedOpacity = 0.45;

    WeeklyCallsChart(std::vector<platform::Date> dates, ChartCalendar calendar = {}, QWidget* parent = nullptr);

    // Ascending, without gaps, at most 26; weeks start at the calendar's first
    // weekday in its time zone.
    static std::vector<Week> weeks(const std::vector<platform::Date>& dates, const ChartCalendar& calendar);
    static Scale scale(const std::vector<Week>& weeks);
    // "Week of Dec 8: 2 calls".
    static QString annotation(const Week& week, const ChartCalendar& calendar);

    std::vector<Week> weeks() const { return weeks(dates_, calendar_); }
    // The week under the pointer, if any.
    std::optional<Week> selectedWeek() const;
    // The opacity a week's bar is drawn with.
    double opacity(const Week& week) const;
    // The bar of the week's index in the plot.
    QRect barRect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect plotRect() const;
    // The date under a point of the plot (the x scale runs from the first
    // week's start to the end of this week).
    platform::Date dateAt(int x) const;

    std::vector<platform::Date> dates_;
    ChartCalendar calendar_;
    std::optional<platform::Date> hovered_;
};

}  // namespace quorvane::ui
