#include "app/ui/transcript/talk_time_view.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/transcript/speaker_color.hpp"
#include "app/ui/transcript/talk_time_geometry.hpp"

namespace quorvane::ui {

namespace {

using storage::TalkTime;

QColor quaternary(const QPalette& palette, double opacity = 1) {
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.1 * opacity);
    return colour;
}

class ShareBar : public QWidget {
public:
    ShareBar(double share, QColor color, QWidget* parent) : QWidget(parent), share_(share), color_(color) {
        setObjectName(QStringLiteral("share"));
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {160, 10}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = height() / 2.0;
        fillRoundedRect(painter, QRectF(rect()), radius, quaternary(palette()));
        if (const auto width = TalkTimeGeometry::shareWidth(this->width(), share_)) {
            fillRoundedRect(painter, QRectF(0, 0, *width, height()), radius, color_);
        }
    }

private:
    double share_;
    QColor color_;
};

// One speaker's talk across the recording, with the playhead drawn over it.
class TimelineRow : public QWidget {
public:
    TimelineRow(std::vector<TalkTime::Interval> intervals, double length, QColor color,
                postprocess::MixPlayerModel* player, QWidget* parent)
        : QWidget(parent), intervals_(std::move(intervals)), length_(length), color_(color), player_(player) {
        setObjectName(QStringLiteral("timeline"));
        setFixedHeight(14);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (player_) setToolTip(QStringLiteral("Click to play from there"));
    }
    QSize sizeHint() const override { return {240, 14}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(painter, QRectF(rect()), 3, quaternary(palette(), 0.5));
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const TalkTime::Interval& interval : intervals_)
            if (const auto box = TalkTimeGeometry::intervalRect(interval, length_, size())) painter.fillRect(*box, color_);
        if (!player_) return;
        if (const auto x = TalkTimeGeometry::playheadX(player_->hasStarted(), player_->position(), length_, width()))
            painter.fillRect(QRectF(std::min(*x, width() - 1.5), 0, 1.5, height()), palette().color(QPalette::WindowText));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !player_ || !rect().contains(event->position().toPoint())) return;
        // Pixel columns run from 0 to width − 1: the last one is the far right.
        const auto seconds = TalkTimeGeometry::seekTime(event->position().x(), width() - 1, length_);
        if (seconds) player_->play(*seconds);
    }

private:
    std::vector<TalkTime::Interval> intervals_;
    double length_;
    QColor color_;
    postprocess::MixPlayerModel* player_;
};

QLabel* secondaryText(const QString& text, QWidget* parent, TextStyle style = TextStyle::body) {
    auto* label = plainLabel(text, parent);
    label->setFont(textFont(style));
    setTextColour(*label, SystemColour::secondary);
    return label;
}

// Rounded to the nearest whole percent, as a percent format without decimals does.
QString percentText(double share) {
    const double percent = std::isfinite(share) ? std::round(share * 100) : 0;
    return QLocale().toString(static_cast<qlonglong>(percent)) + QLocale().percent();
}

}  // namespace

TalkTimeView::TalkTimeView(TalkTime talk, Labels labels, postprocess::MixPlayerModel* player, QWidget* parent)
    : QWidget(parent), player_(player) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (talk.speakers.empty()) {
        auto* none = secondaryText(QStringLiteral("No speech found."), this);
        none->setAlignment(Qt::AlignCenter);
        outer->addWidget(none);
        player_ = nullptr;
        return;
    }

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(20);

    auto name = [&](const TalkTime::Speaker& speaker, QWidget* parent) {
        const auto found = labels.find(speaker.speaker);
        const QString text = found == labels.end() ? QString() : qstr(found->second);
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setFont(textFont(TextStyle::body, QFont::Medium));
        setTextColour(*label, SpeakerColor::of(speaker.speaker));
        label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, 120));
        label->setMaximumWidth(120);
        label->setToolTip(plainToolTip(text));
        return label;
    };

    auto* shares = new QGridLayout();
    shares->setHorizontalSpacing(10);
    shares->setVerticalSpacing(8);
    int row = 0;
    for (const TalkTime::Speaker& speaker : talk.speakers) {
        shares->addWidget(name(speaker, content), row, 0, Qt::AlignLeft);
        shares->addWidget(new ShareBar(talk.share(speaker), SpeakerColor::of(speaker.speaker), content), row, 1);
        auto* percent = new QLabel(percentText(talk.share(speaker)), content);
        shares->addWidget(percent, row, 2, Qt::AlignRight);
        auto* seconds = secondaryText(durationText(speaker.seconds), content);
        seconds->setFont(monospacedDigits(seconds->font()));
        shares->addWidget(seconds, row, 3, Qt::AlignRight);
        ++row;
    }
    if (talk.silence >= 1) {
        auto* silence = secondaryText(QStringLiteral("Silence"), content);
        auto* value = secondaryText(durationText(talk.silence), content);
        const QString help = QStringLiteral("Time nobody talked, from the recording's length");
        silence->setToolTip(help);
        value->setToolTip(help);
        shares->addWidget(silence, row, 0, Qt::AlignLeft);
        shares->addWidget(value, row, 3, Qt::AlignRight);
    }
    shares->setColumnStretch(1, 1);
    column->addLayout(shares);

    auto* timelines = new QVBoxLayout();
    timelines->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Who Spoke When"), content);
    heading->setFont(textFont(TextStyle::subheadline, QFont::Medium));
    timelines->addWidget(heading);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    row = 0;
    auto rows = std::make_shared<std::vector<QWidget*>>();
    for (const TalkTime::Speaker& speaker : talk.speakers) {
        grid->addWidget(name(speaker, content), row, 0, Qt::AlignLeft);
        rows->push_back(
            new TimelineRow(speaker.intervals, talk.length, SpeakerColor::of(speaker.speaker), player_, content));
        grid->addWidget(rows->back(), row, 1);
        ++row;
    }
    auto* axis = new QHBoxLayout();
    axis->setContentsMargins(0, 0, 0, 0);
    axis->addWidget(secondaryText(durationText(0), content, TextStyle::caption));
    axis->addStretch();
    axis->addWidget(secondaryText(durationText(talk.length / 2), content, TextStyle::caption));
    axis->addStretch();
    axis->addWidget(secondaryText(durationText(talk.length), content, TextStyle::caption));
    grid->addLayout(axis, row, 1);
    grid->setColumnStretch(1, 1);
    timelines->addLayout(grid);
    column->addLayout(timelines);
    column->addStretch();
    scroll->setWidget(content);

    if (player_)
        observer_ = player_->observe([rows](postprocess::MixPlayerModel::Property property) {
            using Property = postprocess::MixPlayerModel::Property;
            if (property == Property::position || property == Property::hasStarted)
                for (QWidget* timeline : *rows) timeline->update();
        });
}

TalkTimeView::~TalkTimeView() {
    if (player_ && observer_) player_->removeObserver(*observer_);
}

}  // namespace quorvane::ui
