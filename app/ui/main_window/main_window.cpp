#include "app/ui/main_window/main_window.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/diagnostics/event_loop_clock.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/ui/common/destructive_confirmation.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/common/fitting_scroll_area.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/main_window/index_progress_line.hpp"
#include "app/ui/main_window/record_button.hpp"
#include "app/ui/main_window/recording_problem.hpp"
#include "app/ui/main_window/sidebar.hpp"
#include "app/ui/people/people_lists.hpp"
#include "app/ui/people/person_pane.hpp"
#include "app/ui/recordings/multiple_recordings_pane.hpp"
#include "app/ui/recordings/recordings_list.hpp"
#include "app/ui/transcript/recording_pane.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::ui {

namespace {

using app::MainSection;
using SectionKind = MainSection::Kind;

bool listsRecordings(const MainSection& section) {
    return section.kind() == SectionKind::recordings || section.kind() == SectionKind::group || section.kind() == SectionKind::ungrouped;
}

}  // namespace

MainWindow::MainWindow(app::AppState& state, Options options, QWidget* parent)
    : QWidget(parent), state_(state), options_(std::move(options)) {
    if (!options_.clock) options_.clock = std::make_shared<diagnostics::EventLoopClock>();
    auto& library = state_.library();
    setMinimumSize(smallestSize);
    // The choices made here (groups shown, transcript page, language) are preferences too.
    PreferenceSignals::alertUnstored(state_.preferences(), this);

    auto* toolbar = new QToolBar(this);
    recordButton_ = new RecordButton(state_, options_.clock, toolbar);
    toolbar->addWidget(recordButton_);

    sidebar_ = new Sidebar(
        library, people_,
        Sidebar::Actions{
            [this](const MainSection& section) { state_.setMainSection(section); },
            [this](const std::optional<std::string>& group, const std::set<platform::Uuid>& ids) {
                if (const auto failure = state_.library().setGroup(group, ids)) {
                    showFailureAlert(this, QStringLiteral("Couldn't Move to Group"), qstr(*failure));
                }
            },
            [this](const QPoint& global, const MainSection& row) { openSidebarMenu(global, row); },
            [this](bool expanded) { state_.preferences()->set(groupsExpandedKey, expanded); }},
        this);

    const auto& section = state_.mainSection();
    recordingsList_ = new RecordingsList(
        library, recordings_, listsRecordings(section) ? section : MainSection::recordings(),
        RecordingsList::Actions{[this](const std::set<platform::Uuid>& ids) { openGroupPrompt({ids, {}}); },
                                [this] {
                                    const auto alert = [self = QPointer<MainWindow>(this)](const std::string& why) {
                                        if (!self) return;
                                        showFailureAlert(self, QStringLiteral("Couldn't Open the Folder"), qstr(why));
                                    };
                                    if (!state_.openRecordingsFolder(alert)) alert(std::string(diagnostics::noOpenerText));
                                }},
        options_.clock);
    // The search field and the folder button at the toolbar's trailing end.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    recordingsList_->toolbarItems().setMinimumWidth(260);
    recordingsToolbarItems_ = toolbar->addWidget(&recordingsList_->toolbarItems());
    peopleList_ = new PeopleList(library, people_);
    pendingList_ = new PendingList(people_);
    content_ = new QStackedWidget(this);
    content_->addWidget(recordingsList_);
    content_->addWidget(peopleList_);
    content_->addWidget(pendingList_);

    multiplePane_ = new MultipleRecordingsPane(library, recordings_);
    personPane_ = new PersonPane(library, people_,
                                 [this](const platform::Uuid& recording, const platform::Uuid& transcript,
                                        std::optional<double> startSec) { open(recording, transcript, startSec); });
    recordingPane_ = new RecordingPane(RecordingPane::Services{
        TranscriptSection::Services{library, state_.transcription(), [this] { return state_.models().isDownloaded(); },
                                    state_.preferences(), [this] { state_.setWindowRequest("settings"); }, {}},
        options_.makePlayer});
    detail_ = new QStackedWidget(this);
    detail_->addWidget(multiplePane_);
    detail_->addWidget(personPane_);
    detail_->addWidget(recordingPane_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(content_);
    splitter_->addWidget(detail_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 2);
    splitter_->setSizes({180, 300, 600});

    auto* content = new QWidget;
    content->setMinimumSize(900, 500);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar);
    column->addWidget(new RecordingProblem(state_, this));
    column->addWidget(new IndexProgressLine(library, this));
    column->addWidget(splitter_, 1);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(new FittingScrollArea(content, this));

    // Ctrl+F goes to the search, from whatever section is shown.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        if (!listsRecordings(state_.mainSection())) state_.setMainSection(MainSection::recordings());
        recordingsList_->searchField().setFocus(Qt::ShortcutFocusReason);
        recordingsList_->searchField().selectAll();
    });

    connect(&state_, &app::AppState::mainSectionChanged, this, [this] { showSection(); });
    // Reactions to the library and the people model run after the change.
    connect(&library, &library::Library::groupsChanged, this, [this] { groupsChanged(); }, Qt::QueuedConnection);
    connect(&library, &library::Library::entriesChanged, this,
            [this] { sidebar_->rebuild(state_.mainSection(), groupsExpanded()); }, Qt::QueuedConnection);
    connect(&library, &library::Library::indexVersionChanged, this,
            [this] { people_.reload(state_.library().database()); }, Qt::QueuedConnection);
    connect(
        &people_, &app::PeopleBrowser::pendingChanged, this,
        [this] {
            if (people_.pending().empty() && state_.mainSection() == MainSection::pending()) {
                state_.setMainSection(MainSection::people());
            }
            sidebar_->rebuild(state_.mainSection(), groupsExpanded());
        },
        Qt::QueuedConnection);
    connect(&recordings_, &app::RecordingsBrowser::selectionChanged, this, [this] { queueDetail(); });
    connect(&recordings_, &app::RecordingsBrowser::focusChanged, this, [this] { queueDetail(); });
    connect(&people_, &app::PeopleBrowser::pendingFocusChanged, this, [this] { queueDetail(); });

    sidebar_->rebuild(section, groupsExpanded());
    showSection();
}

MainWindow::~MainWindow() = default;

namespace {

// The smallest size is the window's, with what the window adds around this view
// (the shell's menu bar): on top of this view's own it would not fit. Made so as
// soon as the view is put in its window, before the window first lays it out.
void moveSmallestSizeToWindow(QWidget& view) {
    if (view.window() == &view) return;
    view.setMinimumSize(0, 0);
    view.window()->setMinimumSize(MainWindow::smallestSize);
}

}  // namespace

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange) moveSmallestSizeToWindow(*this);
    QWidget::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    moveSmallestSizeToWindow(*this);
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    people_.reload(state_.library().database());
}

bool MainWindow::groupsExpanded() const {
    return state_.preferences()->boolean(groupsExpandedKey).value_or(true);
}

QWidget* MainWindow::content() const { return content_->currentWidget(); }
QWidget* MainWindow::detail() const { return detail_->currentWidget(); }

void MainWindow::open(const platform::Uuid& recording, const platform::Uuid& transcript, std::optional<double> startSec) {
    const auto focus = app::TranscriptFocus::make(recording, transcript, startSec);
    recordings_.setQuery("");
    recordings_.setSelection({recording});
    recordings_.setFocus(focus);
    state_.setMainSection(MainSection::recordings());
}

void MainWindow::showSection() {
    const auto& section = state_.mainSection();
    sidebar_->showSection(section);
    switch (section.kind()) {
        case SectionKind::people:
            content_->setCurrentWidget(peopleList_);
            break;
        case SectionKind::pending:
            content_->setCurrentWidget(pendingList_);
            break;
        default:
            recordingsList_->setSection(section);
            content_->setCurrentWidget(recordingsList_);
            break;
    }
    recordingsToolbarItems_->setVisible(listsRecordings(section));
    refreshDetail();
}

void MainWindow::queueDetail() {
    if (detailQueued_) return;
    detailQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        detailQueued_ = false;
        refreshDetail();
    });
}

void MainWindow::refreshDetail() {
    const auto& section = state_.mainSection();
    if (section.kind() == SectionKind::people) {
        detail_->setCurrentWidget(personPane_);
        return;
    }
    if (listsRecordings(section) && recordings_.selection().size() >= 2) {
        detail_->setCurrentWidget(multiplePane_);
        return;
    }
    std::optional<platform::Uuid> recording;
    std::optional<app::TranscriptFocus> focus;
    if (section.kind() == SectionKind::pending) {
        focus = people_.pendingFocus();
        if (focus) recording = focus->recordingID;
    } else {
        if (recordings_.selection().size() == 1) recording = *recordings_.selection().begin();
        focus = recordings_.focus();
    }
    recordingPane_->showRecording(recording, focus);
    detail_->setCurrentWidget(recordingPane_);
}

void MainWindow::groupsChanged() {
    const auto& groups = state_.library().groups();
    const auto& section = state_.mainSection();
    if (section.kind() == SectionKind::ungrouped && groups.empty()) {
        state_.setMainSection(MainSection::recordings());
    } else if (section.kind() == SectionKind::group &&
               std::find(groups.begin(), groups.end(), section.groupName()) == groups.end()) {
        state_.setMainSection(MainSection::recordings());
    }
    sidebar_->rebuild(state_.mainSection(), groupsExpanded());
}

void MainWindow::openSidebarMenu(const QPoint& global, const MainSection& row) {
    if (row.kind() != SectionKind::recordings && row.kind() != SectionKind::group) return;
    if (menu_) menu_->deleteLater();
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    if (row.kind() == SectionKind::group) {
        const auto name = row.groupName();
        connect(menu_->addAction(QStringLiteral("Rename\u2026")), &QAction::triggered, this,
                [this, name] { openGroupPrompt({name, name}); });
        connect(menu_->addAction(QStringLiteral("Delete Group\u2026")), &QAction::triggered, this,
                [this, name] { openDeleteGroup(name); });
        menu_->addSeparator();
    }
    connect(menu_->addAction(QStringLiteral("New Group\u2026")), &QAction::triggered, this,
            [this] { openGroupPrompt({std::set<platform::Uuid>{}, {}}); });
    menu_->popup(global);
}

QString MainWindow::groupPromptTitle() const {
    return groupPrompt_ && groupPrompt_->isRename() ? QStringLiteral("Rename Group") : QStringLiteral("New Group");
}

QString MainWindow::groupPromptAction() const {
    return groupPrompt_ && groupPrompt_->isRename() ? QStringLiteral("Rename") : QStringLiteral("Create");
}

void MainWindow::openGroupPrompt(GroupPrompt prompt) {
    if (promptDialog_) {
        promptDialog_->disconnect(this);
        promptDialog_->close();
    }
    groupPrompt_ = std::move(prompt);
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(groupPromptTitle());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(groupPromptTitle(), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    if (groupPrompt_->isRename()) layout->addWidget(new QLabel(QStringLiteral("Use another group's name to merge the two."), dialog));
    auto* field = new QLineEdit(qstr(groupPrompt_->name), dialog);
    field->setPlaceholderText(QStringLiteral("Name"));
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* commit = buttons->addButton(groupPromptAction(), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    commit->setDefault(true);
    layout->addWidget(buttons);
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (groupPrompt_) groupPrompt_->name = text.toStdString();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { commitGroupPrompt(); });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // However the prompt goes away, it is gone.
    connect(dialog, &QDialog::finished, this, [this] { groupPrompt_.reset(); });
    promptDialog_ = dialog;
    // Non-modal: the window stays usable while it asks.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

void MainWindow::commitGroupPrompt() {
    if (!groupPrompt_) return;
    const auto prompt = *groupPrompt_;
    groupPrompt_.reset();
    if (promptDialog_) promptDialog_->accept();
    auto& library = state_.library();
    if (prompt.isRename()) {
        const auto& old = std::get<std::string>(prompt.kind);
        const auto renamed = library.renameGroup(old, prompt.name);
        if (renamed.failure) {
            showFailureAlert(this, QStringLiteral("Couldn't Rename the Group"), qstr(*renamed.failure));
            return;
        }
        if (!renamed.group) return;
        // A selected group stays selected under its new name, also after a merge.
        const auto& section = state_.mainSection();
        if (section.kind() == SectionKind::group && section.groupName() == old) {
            state_.setMainSection(MainSection::group(*renamed.group));
        }
        return;
    }
    const auto created = library.createGroup(prompt.name);
    if (created.failure) {
        showFailureAlert(this, QStringLiteral("Couldn't Create the Group"), qstr(*created.failure));
        return;
    }
    if (!created.group) return;
    const auto& ids = std::get<std::set<platform::Uuid>>(prompt.kind);
    if (ids.empty()) return;
    if (const auto failure = library.setGroup(*created.group, ids)) {
        showFailureAlert(this, QStringLiteral("Couldn't Move to Group"), qstr(*failure));
    }
}

void MainWindow::openDeleteGroup(const std::string& name) {
    if (deleteDialog_) deleteDialog_->close();
    deletingGroup_ = name;
    const QString title = QStringLiteral("Delete the group \u201C") + qstr(name) + QStringLiteral("\u201D?");
    auto* box = showDestructiveConfirmation(this, title, QStringLiteral("Its calls stay in Recordings, without a group."),
                                            QStringLiteral("Delete Group"), [this] {
                                                if (!deletingGroup_) return;
                                                if (const auto failure = state_.library().deleteGroup(*deletingGroup_)) {
                                                    showFailureAlert(this, QStringLiteral("Couldn't Delete the Group"),
                                                                     qstr(*failure));
                                                }
                                            });
    connect(box, &QMessageBox::finished, this, [this] { deletingGroup_.reset(); });
    deleteDialog_ = box;
}

}  // namespace quorvane::ui
