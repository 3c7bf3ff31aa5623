#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

#include "app/app/main_section.hpp"
#include "app/app/recordings_browser.hpp"
#include "app/diagnostics/clock.hpp"
#include "app/library_model/library.hpp"
#include "app/ui/recordings/recordings_list_model.hpp"
#include "app/ui/recordings/trash_confirmation.hpp"

class QLineEdit;
class QListView;
#include <QMenu>
#include <QMessageBox>

class QStackedLayout;
class QToolButton;

namespace quorvane::ui {

class ArchiveRowDelegate;
class ContentUnavailableView;

// The middle column of the recordings sections: a search field and the
// folder button above the list of one section's recordings, newest first,
// with the hits of a search under their rows, a context menu to group or
// trash them, dragging by id, the Delete key, a placeholder for an empty
// library, group or search, and the Trash confirmation.
//
// Main thread only. Its selection is the browser's: a click in the list sets
// it, a change elsewhere shows here.
class RecordingsList : public QWidget {
    Q_OBJECT

public:
    // How often a spinner turns by one step.
    static constexpr std::chrono::milliseconds spinInterval{100};
    // Rows measured and placed per pass of the event loop.
    static constexpr int layoutBatch = 40;

    struct Actions {
        // Opens the window's group-name prompt for these recordings.
        std::function<void(const std::set<platform::Uuid>&)> newGroup;
        // Shows the recordings folder in the file manager.
        std::function<void()> openRecordingsFolder;
    };

    RecordingsList(library::Library& library, app::RecordingsBrowser& browser, app::MainSection section,
                   Actions actions, std::shared_ptr<diagnostics::Clock> clock, QWidget* parent = nullptr);
    ~RecordingsList() override;

    void setSection(app::MainSection section);
    RecordingsListModel& model() { return *model_; }
    QListView& view() { return *view_; }
    QLineEdit& searchField() { return *search_; }
    // The search field and the folder button, which the window moves into
    // its toolbar; until then they sit above the list.
    QWidget& toolbarItems() { return *toolbarItems_; }
    // The placeholder while one shows, else null.
    ContentUnavailableView* placeholder() const;
    // The context menu on screen, while there is one.
    QMenu* contextMenu() const { return menu_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelection();
    void takeSelection();
    void showPlaceholder();
    void openMenu(const QPoint& at);
    // Regroups the recordings, saying why when a file of theirs cannot be written.
    void moveToGroup(const std::optional<std::string>& group, const std::set<platform::Uuid>& ids);
    void showTrashConfirmation();
    void showTrashError();
    // Turns the spinners while a shown row has one.
    void spin();

    library::Library& library_;
    app::RecordingsBrowser& browser_;
    Actions actions_;
    RecordingsListModel* model_;
    TrashConfirmation* trash_;
    QWidget* toolbarItems_;
    QLineEdit* search_;
    QToolButton* folderButton_;
    QListView* view_;
    ArchiveRowDelegate* delegate_;
    QStackedLayout* stack_;
    ContentUnavailableView* placeholder_;
    QPointer<QMenu> menu_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QMessageBox> errorAlert_;
    bool showingSelection_ = false;
    std::shared_ptr<diagnostics::Clock> clock_;
    std::unique_ptr<diagnostics::Clock::Scheduled> spinning_;
};

}  // namespace quorvane::ui
