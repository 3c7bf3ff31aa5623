#pragma once

#include <QStyledItemDelegate>

#include <optional>
#include <vector>

#include "app/storage/recording_meta.hpp"
#include "app/ui/recordings/recordings_list_model.hpp"

namespace quorvane::ui {

// The status glyph at the end of a recording's row.
enum class StatusBadge { none, spinner, recording, failed };

// The library's own processing comes first: a finished recording being
// processed again spins.
StatusBadge statusBadge(storage::RecordingMeta::Status status, bool isProcessing);

// The caption line of a row: start date and time, the length when known and
// the group when the row names it, joined by " · ".
struct ArchiveRowDetail {
    QString date;
    std::optional<QString> length;
    std::optional<QString> group;
};
ArchiveRowDetail archiveRowDetail(const storage::RecordingMeta& meta, bool showsGroup);

// Draws one recording of the list: the archive row (title; date, length,
// group and badge) and, while searching, its hits under it, each a click
// target that opens the phrase. Asks the model for everything it draws.
class ArchiveRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr const char* hitToolTip = "Show this phrase in the transcript";

    explicit ArchiveRowDelegate(RecordingsListModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where each hit of the row lies in the row's rectangle (the full width).
    std::vector<QRect> hitRects(const QRect& row, int index) const;

    // The spinners' turn: each step turns their arcs by one twelfth.
    int spinnerStep() const { return spinnerStep_; }
    void setSpinnerStep(int step) { spinnerStep_ = step; }
    // Whether any row of the model shows a spinner now.
    bool anySpinner() const;

private:
    struct Layout;
    Layout layout(const QRect& row, int index) const;

    RecordingsListModel& model_;
    int spinnerStep_ = 0;
};

}  // namespace quorvane::ui
