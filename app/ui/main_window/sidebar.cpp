#include "app/ui/main_window/sidebar.hpp"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "platform/base/text_compare.hpp"

namespace quorvane::ui {

namespace {

using app::MainSection;
constexpr int sectionRole = Qt::UserRole + 1;
constexpr int badgeRole = Qt::UserRole + 2;

}  // namespace

// Draws the badge at the trailing edge.
class Sidebar::Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        const QVariant badge = index.data(badgeRole);
        if (badge.isValid()) {
            painter->setFont(textFont(TextStyle::caption));
            painter->setPen(option.state & QStyle::State_Selected ? option.palette.color(QPalette::HighlightedText)
                                                                  : systemColour(SystemColour::secondary));
            painter->drawText(option.rect.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter,
                              QString::number(badge.toInt()));
        }
        painter->restore();
    }
};

std::set<platform::Uuid> Sidebar::droppedIds(const QString& text) {
    std::set<platform::Uuid> ids;
    for (const auto& line : text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        if (auto id = platform::Uuid::parse(line.trimmed().toStdString())) ids.insert(*id);
    }
    return ids;
}

int Sidebar::groupCount(const std::vector<library::Library::Entry>& entries, const std::string& group) {
    int count = 0;
    for (const auto& entry : entries) {
        if (entry.meta.group && platform::caseInsensitiveEquals(*entry.meta.group, group)) ++count;
    }
    return count;
}

int Sidebar::ungroupedCount(const std::vector<library::Library::Entry>& entries) {
    int count = 0;
    for (const auto& entry : entries) count += entry.meta.group ? 0 : 1;
    return count;
}

Sidebar::Sidebar(library::Library& library, app::PeopleBrowser& people, Actions actions, QWidget* parent)
    : QTreeView(parent), library_(library), people_(people), actions_(std::move(actions)) {
    setModel(&model_);
    setHeaderHidden(true);
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setMinimumWidth(160);
    setMaximumWidth(240);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (rebuilding_) return;
        const auto selected = selectionModel()->selectedIndexes();
        // A click on empty space keeps the section: its row is selected again.
        if (selected.isEmpty()) return;
        if (const auto section = sectionOf(selected.front()); section && actions_.select) actions_.select(*section);
    });
    connect(this, &QTreeView::expanded, this, [this] {
        if (!rebuilding_ && actions_.groupsExpanded) actions_.groupsExpanded(true);
    });
    connect(this, &QTreeView::collapsed, this, [this] {
        if (!rebuilding_ && actions_.groupsExpanded) actions_.groupsExpanded(false);
    });
}

void Sidebar::rebuild(const MainSection& section, bool groupsExpanded) {
    rebuilding_ = true;
    model_.clear();
    sections_.clear();
    const auto row = [this](const QString& title, std::string_view symbol, MainSection section,
                            std::optional<int> badge) {
        auto* item = new QStandardItem(symbolIcon(symbol), title);
        item->setData(static_cast<int>(sections_.size()), sectionRole);
        if (badge && *badge > 0) item->setData(*badge, badgeRole);
        item->setDropEnabled(takesDrops(section));
        sections_.push_back(std::move(section));
        return item;
    };
    const auto& entries = library_.entries();
    auto* recordings = row(QStringLiteral("Recordings"), "waveform", MainSection::recordings(), std::nullopt);
    model_.appendRow(recordings);
    if (!library_.groups().empty()) {
        for (const auto& group : library_.groups()) {
            recordings->appendRow(row(qstr(group), "folder", MainSection::group(group), groupCount(entries, group)));
        }
        if (const int count = ungroupedCount(entries); count > 0) {
            recordings->appendRow(row(QStringLiteral("No Group"), "tray", MainSection::ungrouped(), count));
        }
    }
    model_.appendRow(row(QStringLiteral("People"), "person.2", MainSection::people(), std::nullopt));
    if (!people_.pending().empty()) {
        model_.appendRow(row(QStringLiteral("To Confirm"), "questionmark.bubble", MainSection::pending(),
                             static_cast<int>(people_.pending().size())));
    }
    if (recordings->hasChildren()) setExpanded(recordings->index(), groupsExpanded);
    showSection(section);
    rebuilding_ = false;
}

void Sidebar::showSection(const MainSection& section) {
    const bool was = rebuilding_;
    rebuilding_ = true;
    const QModelIndex index = indexOf(section);
    if (index.isValid()) {
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->clearSelection();
    }
    rebuilding_ = was;
}

QRect Sidebar::rowRect(const MainSection& section) const { return visualRect(indexOf(section)); }

QStringList Sidebar::rowTitles() const {
    QStringList titles;
    for (int row = 0; row < model_.rowCount(); ++row) {
        const auto* item = model_.item(row);
        titles.append(item->text());
        if (isExpanded(item->index())) {
            for (int child = 0; child < item->rowCount(); ++child) titles.append(item->child(child)->text());
        }
    }
    return titles;
}

std::optional<int> Sidebar::badge(const MainSection& section) const {
    const QVariant value = indexOf(section).data(badgeRole);
    return value.isValid() ? std::optional(value.toInt()) : std::nullopt;
}

std::optional<MainSection> Sidebar::sectionOf(const QModelIndex& index) const {
    if (!index.isValid()) return std::nullopt;
    const int at = index.data(sectionRole).toInt();
    if (at < 0 || at >= static_cast<int>(sections_.size())) return std::nullopt;
    return sections_[static_cast<std::size_t>(at)];
}

std::optional<MainSection> Sidebar::sectionAt(const QPoint& point) const { return sectionOf(indexAt(point)); }

QModelIndex Sidebar::indexOf(const MainSection& section) const {
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i] != section) continue;
        const auto found = model_.match(model_.index(0, 0), sectionRole, static_cast<int>(i), 1,
                                        Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) return found.front();
    }
    return {};
}

bool Sidebar::takesDrops(const MainSection& section) {
    return section.kind() == MainSection::Kind::group || section.kind() == MainSection::Kind::ungrouped;
}

void Sidebar::enter(const MainSection& row) {
    hovered_ = row;
    dropTarget_ = row;
    viewport()->update();
}

// Only clears the outline when it is still this row's: the drag may be over a neighbour already.
void Sidebar::leave(const MainSection& row) {
    if (hovered_ == row) hovered_.reset();
    if (dropTarget_ == row) dropTarget_.reset();
    viewport()->update();
}

void Sidebar::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dragMoveEvent(event);
}

void Sidebar::dragMoveEvent(QDragMoveEvent* event) {
    const auto row = sectionAt(event->position().toPoint());
    if (hovered_ && hovered_ != row) leave(*hovered_);
    if (row && takesDrops(*row) && event->mimeData()->hasText()) {
        if (hovered_ != row) enter(*row);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Sidebar::dragLeaveEvent(QDragLeaveEvent* event) {
    if (hovered_) leave(*hovered_);
    event->accept();
}

void Sidebar::dropEvent(QDropEvent* event) {
    const auto row = sectionAt(event->position().toPoint());
    if (hovered_) leave(*hovered_);
    if (!row || !takesDrops(*row)) {
        event->ignore();
        return;
    }
    const auto ids = droppedIds(event->mimeData()->text());
    if (ids.empty()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    if (actions_.drop) {
        actions_.drop(row->kind() == MainSection::Kind::group ? std::optional(row->groupName()) : std::nullopt, ids);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void Sidebar::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!dropTarget_) return;
    const QRect rect = rowRect(*dropTarget_);
    if (rect.isEmpty()) return;
    // Over the neighbours, drawn last: the full width, 4 beyond the row above
    // and below (the sides stop at the sidebar's edges), the line inside.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF outline(1, rect.top() - 4 + 1, viewport()->width() - 2, rect.height() + 8 - 2);
    painter.drawRoundedRect(outline, 5, 5);
}

void Sidebar::contextMenuEvent(QContextMenuEvent* event) {
    const auto row = sectionAt(event->pos());  // the viewport's coordinates
    if (row && actions_.contextMenu) actions_.contextMenu(event->globalPos(), *row);
}

}  // namespace quorvane::ui
