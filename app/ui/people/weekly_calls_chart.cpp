#include "app/ui/people/weekly_calls_chart.hpp"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <map>
#include <memory>

#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

namespace {

constexpr int maxWeeksBack = 25;
constexpr int axisWidth = 28;
constexpr int axisHeight = 18;
constexpr int annotationHeight = 20;
constexpr qreal barRadius = 4;

UDate udate(platform::Date date) {
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

platform::Date fromUDate(UDate millis) {
    return platform::Date(std::chrono::duration_cast<platform::Date::duration>(
        std::chrono::milliseconds(static_cast<long long>(millis))));
}

// One calendar for one computation.
std::unique_ptr<icu::Calendar> makeCalendar(const ChartCalendar& settings) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = settings.locale.empty() ? icu::Locale::getDefault()
                                                       : icu::Locale::createFromName(settings.locale.c_str());
    icu::TimeZone* zone = settings.timeZone.empty()
                              ? icu::TimeZone::createDefault()
                              : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZone));
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone, locale, status));
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

// The first instant of the week holding `date`; the instant itself when the calendar cannot say.
platform::Date weekStart(icu::Calendar& calendar, platform::Date date) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(udate(date), status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const int weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
    const int back = (weekday - static_cast<int>(calendar.getFirstDayOfWeek(status)) + 7) % 7;
    calendar.add(UCAL_DATE, -back, status);
    const UDate start = calendar.getTime(status);
    return U_FAILURE(status) ? date : fromUDate(start);
}

std::optional<platform::Date> addWeeks(icu::Calendar& calendar, platform::Date date, int weeks) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(udate(date), status);
    calendar.add(UCAL_WEEK_OF_YEAR, weeks, status);
    const UDate moved = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return fromUDate(moved);
}

}  // namespace

WeeklyCallsChart::WeeklyCallsChart(std::vector<platform::Date> dates, ChartCalendar calendar, QWidget* parent)
    : QWidget(parent), dates_(std::move(dates)), calendar_(std::move(calendar)) {
    setFixedHeight(height);
    setMinimumWidth(200);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Calls per week"));
}

std::vector<WeeklyCallsChart::Week> WeeklyCallsChart::weeks(const std::vector<platform::Date>& dates,
                                                            const ChartCalendar& settings) {
    auto calendar = makeCalendar(settings);
    if (!calendar) return {};
    std::map<platform::Date, std::int64_t> counts;
    for (const auto& date : dates) ++counts[weekStart(*calendar, date)];
    const auto thisWeek = weekStart(*calendar, settings.now());
    const auto earliestAllowed = addWeeks(*calendar, thisWeek, -maxWeeksBack).value_or(thisWeek);
    const auto earliestCall = counts.empty() ? thisWeek : counts.begin()->first;
    std::vector<Week> result;
    for (auto cursor = std::max(earliestCall, earliestAllowed); cursor <= thisWeek;) {
        const auto found = counts.find(cursor);
        result.push_back({cursor, found == counts.end() ? 0 : found->second});
        const auto next = addWeeks(*calendar, cursor, 1);
        cursor = next ? *next : thisWeek + std::chrono::seconds(1);
    }
    return result;
}

WeeklyCallsChart::Scale WeeklyCallsChart::scale(const std::vector<Week>& weeks) {
    std::int64_t peak = 0;
    for (const auto& week : weeks) peak = std::max(peak, week.calls);
    const std::int64_t top = std::max<std::int64_t>(peak, 1);
    return {top, std::max<std::int64_t>(1, (top + 2) / 3)};
}

QString WeeklyCallsChart::annotation(const Week& week, const ChartCalendar& calendar) {
    const QString count = week.calls == 1 ? QStringLiteral("1 call")
                                          : QString::number(week.calls) + QStringLiteral(" calls");
    return QStringLiteral("Week of ") + dateText(week.start, "MMMd", calendar.locale, calendar.timeZone) +
           QStringLiteral(": ") + count;
}

std::optional<WeeklyCallsChart::Week> WeeklyCallsChart::selectedWeek() const {
    if (!hovered_) return std::nullopt;
    const auto all = weeks();
    for (auto week = all.rbegin(); week != all.rend(); ++week) {
        if (week->start <= *hovered_) return *week;
    }
    return std::nullopt;
}

double WeeklyCallsChart::opacity(const Week& week) const {
    const auto selected = selectedWeek();
    return !selected || selected->start == week.start ? 1.0 : dimmedOpacity;
}

QRect WeeklyCallsChart::plotRect() const {
    return QRect(axisWidth, annotationHeight, width() - axisWidth - 4, height - annotationHeight - axisHeight);
}

QRect WeeklyCallsChart::barRect(std::size_t index) const {
    const auto all = weeks();
    const QRect plot = plotRect();
    if (all.empty() || index >= all.size()) return {};
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(all.size());
    const auto axis = scale(all);
    const int barHeight = static_cast<int>(std::lround(static_cast<double>(plot.height()) *
                                                       static_cast<double>(all[index].calls) /
                                                       static_cast<double>(axis.top)));
    const int left = plot.left() + static_cast<int>(std::lround(slot * static_cast<double>(index) + slot * 0.1));
    const int width = std::max(1, static_cast<int>(std::lround(slot * 0.8)));
    return QRect(left, plot.bottom() + 1 - barHeight, width, barHeight);
}

platform::Date WeeklyCallsChart::dateAt(int x) const {
    const auto all = weeks();
    const QRect plot = plotRect();
    const auto first = all.empty() ? calendar_.now() : all.front().start;
    auto calendar = makeCalendar(calendar_);
    const auto end = (calendar && !all.empty()) ? addWeeks(*calendar, all.back().start, 1).value_or(first) : first;
    const double fraction = static_cast<double>(x - plot.left()) / std::max(plot.width(), 1);
    return first + std::chrono::duration_cast<platform::Date::duration>((end - first) * fraction);
}

void WeeklyCallsChart::mouseMoveEvent(QMouseEvent* event) {
    hovered_ = dateAt(event->position().toPoint().x());
    update();
}

void WeeklyCallsChart::leaveEvent(QEvent* event) {
    hovered_.reset();
    update();
    QWidget::leaveEvent(event);
}

void WeeklyCallsChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto all = weeks();
    const auto axis = scale(all);
    const QRect plot = plotRect();
    const QFont caption = textFont(TextStyle::caption);
    painter.setFont(caption);

    // Grid lines and their values.
    QColor grid = systemColour(SystemColour::tertiary);
    grid.setAlphaF(0.3);
    for (std::int64_t value = 0; value <= axis.top; value += axis.stride) {
        const int y = plot.bottom() - static_cast<int>(std::lround(static_cast<double>(plot.height()) *
                                                                    static_cast<double>(value) /
                                                                    static_cast<double>(axis.top)));
        painter.setPen(grid);
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(systemColour(SystemColour::secondary));
        painter.drawText(QRect(0, y - 8, axisWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }

    // Month names under the first week of each month.
    std::string lastMonth;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString month = dateText(all[i].start, "MMM", calendar_.locale, calendar_.timeZone);
        if (month.toStdString() == lastMonth) continue;
        lastMonth = month.toStdString();
        const QRect bar = barRect(i);
        painter.setPen(systemColour(SystemColour::secondary));
        painter.drawText(QRect(bar.left(), plot.bottom() + 2, 40, axisHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                         month);
    }

    const QColor accent = palette().color(QPalette::Highlight);
    const auto selected = selectedWeek();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QRectF bar = barRect(i);
        if (bar.height() <= 0) continue;
        QPainterPath path;
        // Rounded top corners, square bottom.
        const qreal radius = std::min({barRadius, bar.width() / 2, bar.height()});
        path.moveTo(bar.bottomLeft());
        path.lineTo(bar.left(), bar.top() + radius);
        path.quadTo(bar.topLeft(), QPointF(bar.left() + radius, bar.top()));
        path.lineTo(bar.right() - radius, bar.top());
        path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + radius));
        path.lineTo(bar.bottomRight());
        path.closeSubpath();
        QColor colour = accent;
        colour.setAlphaF(static_cast<float>(opacity(all[i])));
        painter.fillPath(path, colour);
    }

    if (selected) {
        std::size_t index = 0;
        while (index < all.size() && all[index].start != selected->start) ++index;
        const QString text = annotation(*selected, calendar_);
        const QFontMetrics metrics(caption);
        const int width = metrics.horizontalAdvance(text) + 12;
        const QRect bar = barRect(index);
        int left = bar.center().x() - width / 2;
        left = std::clamp(left, 0, std::max(0, this->width() - width));  // kept inside the chart
        const QRect box(left, 0, width, metrics.height() + 6);
        fillRoundedRect(painter, box, 4, palette().color(QPalette::AlternateBase));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

}  // namespace quorvane::ui
