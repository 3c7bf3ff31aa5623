#include "app/ui/recordings/archive_row.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/recordings/search_hits_text.hpp"

namespace quorvane::ui {

namespace {

using Status = storage::RecordingMeta::Status;

constexpr int rowPadding = 2;
constexpr int lineSpacing = 2;
constexpr int stackSpacing = 4;
constexpr int hitIndent = 8;
constexpr int hitSpacing = 3;
constexpr int hitGap = 6;
constexpr int detailSpacing = 6;
constexpr int sidePadding = 6;
const QString middleDot = QStringLiteral("\u00B7");

// The snippet as a two-line paragraph with its marked words in bold.
std::unique_ptr<QTextLayout> snippetLayout(const std::string& snippet, int width, const QPalette& palette,
                                           bool selected) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const auto& run : highlighted(snippet)) {
        const QString piece = qstr(run.text);
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(text.size());
        range.length = static_cast<int>(piece.size());
        if (run.bold) range.format.setFontWeight(QFont::Bold);
        range.format.setForeground(selected ? palette.color(QPalette::HighlightedText)
                                            : run.bold ? palette.color(QPalette::Text)
                                                       : systemColour(SystemColour::secondary));
        formats.append(range);
        text += piece;
    }
    auto layout = std::make_unique<QTextLayout>(text, textFont(TextStyle::caption));
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (int lines = 0; lines < 2; ++lines) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

int layoutHeight(const QTextLayout& layout) {
    return static_cast<int>(std::ceil(layout.boundingRect().height()));
}

void drawSpinner(QPainter& painter, const QRect& box, const QColor& colour, int step) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(box).adjusted(2, 2, -2, -2);
    // Clockwise: Qt's angles run counter-clockwise.
    painter.drawArc(ring, (90 - 30 * (step % 12)) * 16, 270 * 16);
    painter.restore();
}

}  // namespace

StatusBadge statusBadge(Status status, bool isProcessing) {
    if (isProcessing) return StatusBadge::spinner;
    switch (status) {
        case Status::recording:
            return StatusBadge::recording;
        case Status::processing:
            return StatusBadge::spinner;
        case Status::failed:
            return StatusBadge::failed;
        case Status::done:
            return StatusBadge::none;
    }
    return StatusBadge::none;
}

ArchiveRowDetail archiveRowDetail(const storage::RecordingMeta& meta, bool showsGroup) {
    ArchiveRowDetail detail;
    // Day, abbreviated month, the locale's hour (with its day period) and minute.
    detail.date = dateText(meta.startedAt, "dMMMjm");
    if (meta.durationSec) detail.length = durationText(*meta.durationSec);
    if (showsGroup && meta.group) detail.group = qstr(*meta.group);
    return detail;
}

struct ArchiveRowDelegate::Layout {
    QRect title;
    QRect detail;
    struct Hit {
        QRect area;  // the whole click target
        QRect time;
        QPoint snippet;
        int snippetWidth = 0;
    };
    std::vector<Hit> hits;
    QRect more;
    int height = 0;
};

ArchiveRowDelegate::ArchiveRowDelegate(RecordingsListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

ArchiveRowDelegate::Layout ArchiveRowDelegate::layout(const QRect& row, int index) const {
    Layout result;
    const QFontMetrics body(textFont(TextStyle::body));
    const QFontMetrics caption(textFont(TextStyle::caption));
    const QFontMetrics times(monospacedDigits(textFont(TextStyle::caption)));
    const int left = row.left() + sidePadding;
    const int width = row.width() - 2 * sidePadding;
    int y = row.top() + rowPadding;
    result.title = QRect(left, y, width, body.height());
    y += body.height() + lineSpacing;
    result.detail = QRect(left, y, width, caption.height());
    y += caption.height();

    if (const auto match = model_.match(index)) {
        y += stackSpacing;
        const QPalette palette = QApplication::palette();
        for (std::size_t i = 0; i < match->hits.size(); ++i) {
            if (i > 0) y += hitSpacing;
            const auto& hit = match->hits[i];
            Layout::Hit placed;
            const int timeWidth = times.horizontalAdvance(durationText(hit.startSec));
            const int snippetLeft = left + hitIndent + timeWidth + hitGap;
            placed.snippetWidth = row.right() - sidePadding - snippetLeft;
            const auto snippet = snippetLayout(hit.snippet, placed.snippetWidth, palette, false);
            const int height = std::max(caption.height(), layoutHeight(*snippet));
            placed.time = QRect(left + hitIndent, y, timeWidth, caption.height());
            placed.snippet = QPoint(snippetLeft, y);
            placed.area = QRect(row.left(), y, row.width(), height);
            result.hits.push_back(placed);
            y += height;
        }
        if (moreHitsText(*match)) {
            y += hitSpacing;
            result.more = QRect(left + hitIndent, y, width - hitIndent, caption.height());
            y += caption.height();
        }
    }
    result.height = y + rowPadding - row.top();
    return result;
}

bool ArchiveRowDelegate::anySpinner() const {
    for (int row = 0; row < model_.rowCount(); ++row) {
        if (statusBadge(model_.entry(row).meta.status, model_.isProcessing(row)) == StatusBadge::spinner) return true;
    }
    return false;
}

std::vector<QRect> ArchiveRowDelegate::hitRects(const QRect& row, int index) const {
    std::vector<QRect> rects;
    for (const auto& hit : layout(row, index).hits) rects.push_back(hit.area);
    return rects;
}

QSize ArchiveRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = option.rect.width() > 0 ? option.rect.width() : 280;
    return QSize(width, layout(QRect(0, 0, width, 0), index.row()).height);
}

void ArchiveRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const int row = index.row();
    const auto& meta = model_.entry(row).meta;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = selected ? primary : systemColour(SystemColour::secondary);
    const QColor tertiary = selected ? primary : systemColour(SystemColour::tertiary);
    const Layout placed = layout(option.rect, row);

    painter->save();
    painter->setFont(textFont(TextStyle::body));
    painter->setPen(primary);
    const QFontMetrics body(painter->font());
    painter->drawText(placed.title, Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(qstr(meta.title), Qt::ElideRight, placed.title.width()));

    // Date at full width, then the length, then the group cut at its end; the badge at the trailing edge.
    const QFont captionFont = textFont(TextStyle::caption);
    painter->setFont(captionFont);
    const QFontMetrics caption(captionFont);
    const auto detail = archiveRowDetail(meta, model_.showsGroup());
    const int badgeSide = caption.height();
    const QRect badge(placed.detail.right() - badgeSide + 1, placed.detail.top(), badgeSide, badgeSide);
    int x = placed.detail.left();
    const int end = badge.left() - detailSpacing;
    const QFont timeFont = monospacedDigits(captionFont);
    auto drawPiece = [&](const QString& text, bool elide, const QFont& font) {
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const QString shown = elide ? metrics.elidedText(text, Qt::ElideRight, std::max(end - x, 0)) : text;
        const int width = metrics.horizontalAdvance(shown);
        painter->drawText(QRect(x, placed.detail.top(), width, placed.detail.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          shown);
        x += width + detailSpacing;
    };
    painter->setPen(secondary);
    drawPiece(detail.date, false, captionFont);
    if (detail.length) {
        drawPiece(middleDot, false, captionFont);
        drawPiece(*detail.length, false, timeFont);
    }
    if (detail.group && x < end) {
        drawPiece(middleDot, false, captionFont);
        drawPiece(*detail.group, true, captionFont);
    }
    switch (statusBadge(meta.status, model_.isProcessing(row))) {
        case StatusBadge::spinner:
            drawSpinner(*painter, badge, secondary, spinnerStep_);
            break;
        case StatusBadge::recording:
            painter->drawImage(badge, symbolImage("record.circle.fill", badgeSide * 0.8, systemColour(SystemColour::red)));
            break;
        case StatusBadge::failed:
            painter->drawImage(badge, symbolImage("exclamationmark.triangle.fill", badgeSide * 0.8,
                                                  systemColour(SystemColour::yellow)));
            break;
        case StatusBadge::none:
            break;
    }

    if (const auto match = model_.match(row)) {
        for (std::size_t i = 0; i < placed.hits.size() && i < match->hits.size(); ++i) {
            const auto& hit = placed.hits[i];
            painter->setPen(tertiary);
            painter->setFont(timeFont);
            painter->drawText(hit.time, Qt::AlignLeft | Qt::AlignVCenter, durationText(match->hits[i].startSec));
            painter->setFont(captionFont);
            const auto snippet = snippetLayout(match->hits[i].snippet, hit.snippetWidth, palette, selected);
            snippet->draw(painter, hit.snippet);
        }
        if (const auto more = moreHitsText(*match)) {
            painter->setPen(tertiary);
            painter->drawText(placed.more, Qt::AlignLeft | Qt::AlignVCenter, qstr(*more));
        }
    }
    painter->restore();
}

bool ArchiveRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const auto match = model_.match(index.row());
            const auto rects = hitRects(option.rect, index.row());
            for (std::size_t i = 0; match && i < rects.size() && i < match->hits.size(); ++i) {
                if (rects[i].contains(mouse->position().toPoint())) {
                    model_.openHit(match->hits[i]);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ArchiveRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (event && index.isValid()) {
        for (const auto& rect : hitRects(option.rect, index.row())) {
            if (rect.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), QString::fromLatin1(hitToolTip), view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace quorvane::ui
