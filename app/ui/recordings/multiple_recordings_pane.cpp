#include "app/ui/recordings/multiple_recordings_pane.hpp"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/recordings/trash_confirmation.hpp"

namespace quorvane::ui {

MultipleRecordingsPane::MultipleRecordingsPane(library::Library& library, app::RecordingsBrowser& browser,
                                               QWidget* parent)
    : QWidget(parent), library_(library), browser_(browser) {
    summary_ = new ContentUnavailableView("square.stack", {}, {}, this);
    trash_ = new QPushButton(symbolIcon("trash"), QStringLiteral("Move to Trash\u2026"), this);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(summary_);
    column->addWidget(trash_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(trash_, &QPushButton::clicked, this, [this] { browser_.setTrashing(browser_.selection()); });
    connect(&browser_, &app::RecordingsBrowser::selectionChanged, this, [this] { refresh(); });
    connect(&library_, &library::Library::entriesChanged, this, [this] { refresh(); });
    connect(&library_, &library::Library::processingChanged, this, [this] { refresh(); });
    refresh();
}

void MultipleRecordingsPane::refresh() {
    long long count = 0;
    double total = 0;
    bool anyMayGo = false;
    // The count is of recordings the library knows, not of the selected ids.
    for (const auto& entry : library_.entries()) {
        if (!browser_.selection().contains(entry.meta.id)) continue;
        ++count;
        total += entry.meta.durationSec.value_or(0);
        anyMayGo = anyMayGo || TrashConfirmation::mayGo(entry, library_.processing());
    }
    summary_->setTitle(QString::number(count) + QStringLiteral(" Recordings Selected"));
    summary_->setDescription(durationText(total) + QStringLiteral(" in total. Right-click to move them to a group."));
    trash_->setEnabled(anyMayGo);
}

}  // namespace quorvane::ui
