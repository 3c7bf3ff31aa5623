#include "app/ui/recordings/recordings_list.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/common/destructive_confirmation.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/recordings/archive_row.hpp"

namespace quorvane::ui {

RecordingsList::RecordingsList(library::Library& library, app::RecordingsBrowser& browser, app::MainSection section,
                               Actions actions, std::shared_ptr<diagnostics::Clock> clock, QWidget* parent)
    : QWidget(parent), library_(library), browser_(browser), actions_(std::move(actions)), clock_(clock) {
    model_ = new RecordingsListModel(library, browser, std::move(section), std::move(clock), this);
    trash_ = new TrashConfirmation(library, browser, this);
    setMinimumWidth(240);

    toolbarItems_ = new QWidget(this);
    search_ = new QLineEdit(toolbarItems_);
    search_->setPlaceholderText(QStringLiteral("Search Transcripts"));
    search_->setClearButtonEnabled(true);
    folderButton_ = new QToolButton(toolbarItems_);
    folderButton_->setText(QStringLiteral("Open Recordings Folder"));
    folderButton_->setToolTip(QStringLiteral("Open Recordings Folder"));
    folderButton_->setIcon(symbolIcon("folder"));
    folderButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* bar = new QHBoxLayout(toolbarItems_);
    bar->setContentsMargins(6, 6, 6, 6);
    bar->addWidget(search_, 1);
    bar->addWidget(folderButton_);

    view_ = new QListView(this);
    view_->setModel(model_);
    delegate_ = new ArchiveRowDelegate(*model_, view_);
    view_->setItemDelegate(delegate_);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setDragEnabled(true);
    view_->setDragDropMode(QAbstractItemView::DragOnly);
    view_->setDefaultDropAction(Qt::CopyAction);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setUniformItemSizes(false);
    // Rows with hits are costly to measure: a search that matches every
    // recording shows its first screen after one batch, the rest behind it.
    view_->setLayoutMode(QListView::Batched);
    view_->setBatchSize(layoutBatch);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setMouseTracking(true);
    view_->installEventFilter(this);

    placeholder_ = new ContentUnavailableView("waveform", {}, {}, this);
    stack_ = new QStackedLayout;
    stack_->addWidget(view_);
    stack_->addWidget(placeholder_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbarItems_);
    column->addLayout(stack_, 1);

    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { browser_.setQuery(text.toStdString()); });
    connect(&browser_, &app::RecordingsBrowser::queryChanged, this, [this] {
        const auto text = qstr(browser_.query());
        if (search_->text() != text) search_->setText(text);
    });
    connect(folderButton_, &QToolButton::clicked, this, [this] {
        if (actions_.openRecordingsFolder) actions_.openRecordingsFolder();
    });
    connect(model_, &RecordingsListModel::rowsRebuilt, this, [this] {
        showSelection();
        if (!spinning_) spin();
    });
    connect(model_, &RecordingsListModel::placeholderChanged, this, [this] { showPlaceholder(); });
    connect(&browser_, &app::RecordingsBrowser::selectionChanged, this, [this] { showSelection(); });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { takeSelection(); });
    connect(view_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) { openMenu(at); });
    connect(trash_, &TrashConfirmation::presentedChanged, this, [this] { showTrashConfirmation(); });
    connect(trash_, &TrashConfirmation::textsChanged, this, [this] {
        if (!confirmation_) return;
        confirmation_->setWindowTitle(qstr(trash_->title()));
        setPlainTexts(*confirmation_, qstr(trash_->title()), qstr(trash_->message()));
    });
    connect(trash_, &TrashConfirmation::errorChanged, this, [this] { showTrashError(); });

    showPlaceholder();
    showSelection();
}

RecordingsList::~RecordingsList() = default;

void RecordingsList::setSection(app::MainSection section) { model_->setSection(std::move(section)); }

ContentUnavailableView* RecordingsList::placeholder() const {
    return stack_->currentWidget() == placeholder_ ? placeholder_ : nullptr;
}

void RecordingsList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->appear();
    if (!spinning_) spin();
}

void RecordingsList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_->disappear();
    spinning_.reset();
}

void RecordingsList::spin() {
    spinning_.reset();
    if (!isVisible() || !delegate_->anySpinner()) return;
    delegate_->setSpinnerStep(delegate_->spinnerStep() + 1);
    view_->viewport()->update();
    spinning_ = clock_->after(spinInterval, std::chrono::milliseconds(20), [this] { spin(); });
}

bool RecordingsList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            model_->trashSelection();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordingsList::showSelection() {
    if (showingSelection_) return;
    showingSelection_ = true;
    QItemSelection selection;
    for (const auto& id : browser_.selection()) {
        const int row = model_->row(id);
        if (row >= 0) selection.select(model_->index(row), model_->index(row));
    }
    view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    showingSelection_ = false;
}

void RecordingsList::takeSelection() {
    if (showingSelection_) return;
    std::set<platform::Uuid> ids;
    for (const auto& index : view_->selectionModel()->selectedIndexes()) ids.insert(model_->entry(index.row()).meta.id);
    showingSelection_ = true;
    browser_.setSelection(std::move(ids));
    showingSelection_ = false;
}

void RecordingsList::showPlaceholder() {
    if (const auto shown = model_->placeholder()) {
        delete placeholder_;
        placeholder_ = new ContentUnavailableView(shown->symbol, qstr(shown->title), qstr(shown->description), this);
        stack_->addWidget(placeholder_);
        stack_->setCurrentWidget(placeholder_);
    } else {
        stack_->setCurrentWidget(view_);
    }
}

void RecordingsList::moveToGroup(const std::optional<std::string>& group, const std::set<platform::Uuid>& ids) {
    if (const auto failure = library_.setGroup(group, ids)) {
        showFailureAlert(this, QStringLiteral("Couldn't Move to Group"), qstr(*failure));
    }
}

void RecordingsList::openMenu(const QPoint& at) {
    const QModelIndex index = view_->indexAt(at);
    if (!index.isValid()) return;
    const auto ids = model_->menuTargets(model_->entry(index.row()).meta.id);
    const auto contents = model_->contextMenu(ids);
    if (!contents) return;

    if (menu_) menu_->deleteLater();
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* groups = menu_->addMenu(QStringLiteral("Move to Group"));
    groups->setEnabled(contents->groupMenuEnabled);
    for (const auto& item : contents->groups) {
        QAction* action = groups->addAction(buttonText(qstr(item.name)));
        action->setCheckable(true);
        action->setChecked(item.checked);
        // A checked item still assigns: it leaves the recordings where they are.
        connect(action, &QAction::triggered, this, [this, name = item.name, ids] { moveToGroup(name, ids); });
    }
    if (!contents->groups.empty()) groups->addSeparator();
    connect(groups->addAction(QStringLiteral("New Group\u2026")), &QAction::triggered, this, [this, ids] {
        if (actions_.newGroup) actions_.newGroup(ids);
    });
    if (contents->offersRemove) {
        groups->addSeparator();
        connect(groups->addAction(QStringLiteral("Remove from Group")), &QAction::triggered, this,
                [this, ids] { moveToGroup(std::nullopt, ids); });
    }
    menu_->addSeparator();
    QAction* trash = menu_->addAction(QStringLiteral("Move to Trash\u2026"));
    trash->setEnabled(contents->trashEnabled);
    connect(trash, &QAction::triggered, this, [this, ids] { browser_.setTrashing(ids); });
    menu_->popup(view_->viewport()->mapToGlobal(at));
}

void RecordingsList::showTrashConfirmation() {
    if (!trash_->isPresented()) {
        if (confirmation_) {
            // Nothing left that may go: the marks stay, the question goes.
            confirmation_->disconnect(this);
            confirmation_->close();
        }
        return;
    }
    if (confirmation_) return;
    // Non-modal: the window stays usable while it asks.
    auto* box = showDestructiveConfirmation(this, qstr(trash_->title()), qstr(trash_->message()),
                                            QString::fromLatin1(TrashConfirmation::actionTitle), [this] { trash_->confirm(); });
    // However it goes away, the marks are done with.
    connect(box, &QMessageBox::finished, this, [this] { trash_->cancel(); });
    confirmation_ = box;
}

void RecordingsList::showTrashError() {
    if (!trash_->error()) {
        if (errorAlert_) errorAlert_->close();
        return;
    }
    if (errorAlert_) errorAlert_->close();
    errorAlert_ = showFailureAlert(this, QString::fromLatin1(TrashConfirmation::errorTitle), qstr(*trash_->error()));
    connect(errorAlert_.data(), &QMessageBox::finished, this, [this] { trash_->clearError(); });
}

}  // namespace quorvane::ui
