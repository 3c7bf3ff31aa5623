#pragma once

#include <QPointer>
#include <QWidget>

class QAction;

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "app/app/app_state.hpp"
#include "app/app/people_browser.hpp"
#include "app/app/recordings_browser.hpp"
#include "app/diagnostics/clock.hpp"
#include "app/postprocess/player/mix_player_model.hpp"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>


class QSplitter;
class QStackedWidget;

namespace quorvane::ui {

class MultipleRecordingsPane;
class PendingList;
class PeopleList;
class PersonPane;
class RecordButton;
class RecordingPane;
class RecordingsList;
class Sidebar;

// The content of the main window: the record button above a three-pane
// split of the sidebar (sections, groups, drop targets), the list of the
// section and the selected item. The section lives in AppState; the two
// browsers, the group prompt, the delete confirmation and the drop target
// live here. Main thread only; dialogs open without blocking.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::shared_ptr<diagnostics::Clock> clock;
        // The player of a recording's mix; the sound server's when empty.
        std::function<std::unique_ptr<postprocess::MixPlayerModel>(const std::filesystem::path& mix)> makePlayer;
    };

    // The group-name prompt being shown: a new group for some recordings, or a rename.
    struct GroupPrompt {
        std::variant<std::set<platform::Uuid>, std::string> kind;  // new: its recordings; rename: the old name
        std::string name;
        bool isRename() const { return kind.index() == 1; }
    };

    static constexpr const char* groupsExpandedKey = "QVNGroupsExpanded";

    MainWindow(app::AppState& state, Options options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens a recording with a transcript place in view, in the Recordings section.
    void open(const platform::Uuid& recording, const platform::Uuid& transcript, std::optional<double> startSec);

    app::RecordingsBrowser& recordings() { return recordings_; }
    app::PeopleBrowser& people() { return people_; }
    Sidebar& sidebar() { return *sidebar_; }
    RecordButton& recordButton() { return *recordButton_; }
    RecordingsList& recordingsList() { return *recordingsList_; }
    // The widget the middle and right columns show now.
    QWidget* content() const;
    QWidget* detail() const;
    // The sidebar's context menu on screen, while there is one.
    QMenu* sidebarMenu() const { return menu_; }

    // "New Group" or "Rename Group"; "Create" or "Rename".
    QString groupPromptTitle() const;
    QString groupPromptAction() const;

    // As small as a small screen (1280x800 at twice the density); the content scrolls.
    static constexpr QSize smallestSize{640, 400};

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showSection();
    void refreshDetail();
    void queueDetail();
    void groupsChanged();
    void openSidebarMenu(const QPoint& global, const app::MainSection& row);
    void openGroupPrompt(GroupPrompt prompt);
    void commitGroupPrompt();
    void openDeleteGroup(const std::string& name);
    bool groupsExpanded() const;

    app::AppState& state_;
    Options options_;
    app::RecordingsBrowser recordings_;
    app::PeopleBrowser people_;
    std::optional<GroupPrompt> groupPrompt_;
    std::optional<std::string> deletingGroup_;

    RecordButton* recordButton_;
    QAction* recordingsToolbarItems_;
    Sidebar* sidebar_;
    QSplitter* splitter_;
    QStackedWidget* content_;
    QStackedWidget* detail_;
    RecordingsList* recordingsList_;
    PeopleList* peopleList_;
    PendingList* pendingList_;
    MultipleRecordingsPane* multiplePane_;
    PersonPane* personPane_;
    RecordingPane* recordingPane_;
    QPointer<QMenu> menu_;
    QPointer<QDialog> promptDialog_;
    QPointer<QMessageBox> deleteDialog_;
    bool detailQueued_ = false;
    bool shownOnce_ = false;
};

}  // namespace quorvane::ui
