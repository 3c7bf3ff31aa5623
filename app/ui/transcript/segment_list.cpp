#include "app/ui/transcript/segment_list.hpp"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>

#include <cmath>

#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/transcript/speaker_color.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::ui {

namespace {

enum Role {
    timeRole = Qt::UserRole + 1,
    labelRole,
    colorRole,
    currentRole,
    playableRole,
};

// The row's columns, in points.
constexpr int timeWidth = 52;
constexpr int labelWidth = 84;
constexpr int columnGap = 10;
constexpr int paddingY = 3;
constexpr int trailingPadding = 6;

QFont labelFont() { return textFont(TextStyle::body, QFont::Medium); }

// Draws one phrase: time, speaker and wrapped text, on the highlight or hover ground.
class SegmentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect textRect(const QRect& row) {
        const int left = row.left() + timeWidth + columnGap + labelWidth + columnGap;
        return QRect(left, row.top() + paddingY, std::max(1, row.right() - trailingPadding - left + 1),
                     row.height() - 2 * paddingY);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int width = option.widget ? static_cast<const QListView*>(option.widget)->viewport()->width() : 400;
        const QRect text = textRect(QRect(0, 0, width, 10000));
        const QFontMetrics metrics(textFont(TextStyle::body));
        const QRect bounds = metrics.boundingRect(QRect(0, 0, text.width(), 10000), Qt::TextWordWrap,
                                                  index.data(Qt::DisplayRole).toString());
        return {width, std::max(bounds.height(), QFontMetrics(labelFont()).height()) + 2 * paddingY};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        QColor ground;
        if (index.data(currentRole).toBool()) {
            ground = systemColour(SystemColour::highlight);
            ground.setAlphaF(0.18);
        } else if ((option.state & QStyle::State_MouseOver) && index.data(playableRole).toBool()) {
            ground = option.palette.color(QPalette::WindowText);
            ground.setAlphaF(0.06);
        }
        if (ground.isValid()) fillRoundedRect(*painter, QRectF(row), 5, ground);
        const QRect line(row.left(), row.top() + paddingY, row.width(), row.height() - 2 * paddingY);
        const int lineHeight = QFontMetrics(textFont(TextStyle::body)).height();

        painter->setFont(monospacedDigits(textFont(TextStyle::body)));
        painter->setPen(systemColour(SystemColour::tertiary));
        painter->drawText(QRect(line.left(), line.top(), timeWidth, lineHeight), Qt::AlignRight | Qt::AlignTop,
                          index.data(timeRole).toString());

        painter->setFont(labelFont());
        painter->setPen(index.data(colorRole).value<QColor>());
        const QRect label(line.left() + timeWidth + columnGap, line.top(), labelWidth, lineHeight);
        painter->drawText(label, Qt::AlignLeft | Qt::AlignTop,
                          QFontMetrics(labelFont()).elidedText(index.data(labelRole).toString(), Qt::ElideRight, labelWidth));

        painter->setFont(textFont(TextStyle::body));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(textRect(row), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

}  // namespace

// The rows as the view reads them; the list owns the data.
class SegmentListModel : public QAbstractListModel {
public:
    explicit SegmentListModel(SegmentList& list) : QAbstractListModel(&list), list_(list) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return {};
        const Row& row = rows[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole: return row.text;
        case Qt::ToolTipRole: return playable ? "Play from " + row.time : QString();
        case Qt::AccessibleTextRole: return row.label + " " + row.time + " " + row.text;
        case timeRole: return row.time;
        case labelRole: return row.label;
        case colorRole: return row.color;
        case currentRole: return list_.highlightedRow() == static_cast<std::size_t>(index.row());
        case playableRole: return playable;
        default: return {};
        }
    }

    struct Row {
        QString time;
        QString label;
        QColor color;
        QString text;
    };

    void reset(std::vector<Row> newRows) {
        // The same phrases after a correction: changed in place, so the list keeps its scroll place.
        if (newRows.size() == rows.size() && !rows.empty()) {
            rows = std::move(newRows);
            emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1));
            return;
        }
        beginResetModel();
        rows = std::move(newRows);
        endResetModel();
    }

    void changed(std::optional<std::size_t> row) {
        if (!row || *row >= rows.size()) return;
        const QModelIndex at = index(static_cast<int>(*row));
        emit dataChanged(at, at, {currentRole});
    }

    void changedAll() {
        if (!rows.empty()) emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1));
    }

    std::vector<Row> rows;
    bool playable = false;

private:
    SegmentList& list_;
};

SegmentList::SegmentList(QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    empty_ = new QLabel(QStringLiteral("No speech found."), this);
    empty_->setAlignment(Qt::AlignCenter);
    setTextColour(*empty_, SystemColour::secondary);
    view_ = new QListView(this);
    model_ = new SegmentListModel(*this);
    view_->setModel(model_);
    view_->setItemDelegate(new SegmentDelegate(view_));
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setResizeMode(QListView::Adjust);
    view_->setSpacing(1);  // 2 points between rows
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMouseTracking(true);
    view_->viewport()->setAttribute(Qt::WA_Hover);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    stack_->addWidget(empty_);
    stack_->addWidget(view_);

    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (player_ && index.isValid()) play(segments_.at(static_cast<std::size_t>(index.row())));
    });
    connect(view_, &QListView::customContextMenuRequested, this, &SegmentList::showMenu);
}

SegmentList::~SegmentList() {
    if (player_ && observer_) player_->removeObserver(*observer_);
}

QString SegmentList::timeText(double seconds) { return durationText(seconds); }

QString SegmentList::trimmedText(const std::string& text) {
    return qstr(platform::unicode::trimmingSpacesAndTabs(text));
}

void SegmentList::setContent(std::vector<Segment> segments, Labels labels, std::vector<std::int64_t> voices,
                             Actions actions) {
    const bool wasEmpty = segments_.empty();
    segments_ = std::move(segments);
    labels_ = std::move(labels);
    voices_ = std::move(voices);
    actions_ = std::move(actions);

    std::vector<SegmentListModel::Row> rows;
    rows.reserve(segments_.size());
    for (const Segment& segment : segments_) {
        const auto label = labels_.find(segment.speaker);
        rows.push_back({timeText(segment.start), label == labels_.end() ? QString() : qstr(label->second),
                        SpeakerColor::of(segment.speaker), trimmedText(segment.text)});
    }
    model_->reset(std::move(rows));
    stack_->setCurrentWidget(segments_.empty() ? static_cast<QWidget*>(empty_) : view_);

    // Rows that appear (again) start without a focused phrase and take the focus anew.
    if (wasEmpty && !segments_.empty()) {
        follow_ = SegmentFollow();
        playerChanged();
        setFocusRequest(focus_);
    } else {
        playerChanged();
    }
}

void SegmentList::setPlayer(postprocess::MixPlayerModel* player) {
    if (player_ && observer_) player_->removeObserver(*observer_);
    observer_.reset();
    player_ = player;
    model_->playable = player_ != nullptr;
    if (player_)
        observer_ = player_->observe([this](postprocess::MixPlayerModel::Property property) {
            // One look after the change is complete: a seek and the start of
            // playback made together count as playing when the phrase changes.
            if (property == postprocess::MixPlayerModel::Property::duration || updatePending_) return;
            updatePending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    updatePending_ = false;
                    playerChanged();
                },
                Qt::QueuedConnection);
        });
    model_->changedAll();
    playerChanged();
}

void SegmentList::setFocusRequest(const std::optional<app::TranscriptFocus>& focus) {
    focus_ = focus;
    if (segments_.empty()) return;
    const std::optional<std::size_t> row = follow_.focusChanged(focus, segments_);
    refreshHighlight();
    if (!row) return;
    // After the current update, when the rows are laid out.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            if (*row < segments_.size())
                view_->scrollTo(model_->index(static_cast<int>(*row)), QAbstractItemView::PositionAtCenter);
        },
        Qt::QueuedConnection);
}

std::optional<std::size_t> SegmentList::highlightedRow() const { return highlighted_; }

void SegmentList::playerChanged() {
    if (segments_.empty()) return;
    const bool started = player_ && player_->hasStarted();
    const std::optional<std::size_t> current =
        SegmentFollow::current(segments_, started, player_ ? player_->position() : 0);
    const bool following = player_ && player_->isPlaying();
    const std::optional<std::size_t> scroll = follow_.currentChanged(current, following);
    current_ = current;
    refreshHighlight();
    if (scroll) view_->scrollTo(model_->index(static_cast<int>(*scroll)), QAbstractItemView::PositionAtCenter);
}

void SegmentList::refreshHighlight() {
    const std::optional<std::size_t> old = highlighted_;
    highlighted_ = follow_.highlighted(current_);
    if (old == highlighted_) return;
    // Only the two rows whose ground changes are drawn again.
    model_->changed(old);
    model_->changed(highlighted_);
}

void SegmentList::play(const Segment& segment) {
    if (player_) player_->play(segment.start);
}

void SegmentList::showMenu(const QPoint& at) {
    const QModelIndex index = view_->indexAt(at);
    if (!index.isValid()) return;
    const Segment segment = segments_.at(static_cast<std::size_t>(index.row()));
    const QString label = model_->rows.at(static_cast<std::size_t>(index.row())).label;

    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* playHere = menu->addAction(QStringLiteral("Play from Here"));
    playHere->setEnabled(player_ != nullptr);
    connect(playHere, &QAction::triggered, this, [this, segment] { play(segment); });

    if (segment.speaker.isParticipant()) {
        const std::int64_t number = segment.speaker.number();
        if (actions_.rename)
            connect(menu->addAction(buttonText("Rename " + label + "…")), &QAction::triggered, this,
                    [this, number] { actions_.rename(number); });
        std::vector<std::int64_t> targets;
        for (std::int64_t voice : voices_)
            if (voice != number) targets.push_back(voice);
        if (!targets.empty()) {
            QMenu* merge = menu->addMenu(buttonText("Merge " + label + " Into"));
            for (std::int64_t into : targets) {
                const auto target = labels_.find(Speaker::participant(into));
                connect(merge->addAction(buttonText(target == labels_.end() ? QString() : qstr(target->second))),
                        &QAction::triggered, this, [this, number, into] { actions_.merge(number, into); });
            }
        }
    }
    if (segment.speaker.kind() != Speaker::Kind::others)
        connect(menu->addAction(QStringLiteral("Move Phrase to Others")), &QAction::triggered, this,
                [this, segment] { actions_.moveToOthers(segment); });
    connect(menu->addAction(QStringLiteral("Copy")), &QAction::triggered, this, [segment] {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(trimmedText(segment.text));
    });
    menu->popup(view_->viewport()->mapToGlobal(at));
}

}  // namespace quorvane::ui
