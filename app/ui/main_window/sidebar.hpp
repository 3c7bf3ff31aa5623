#pragma once

#include <QStandardItemModel>
#include <QTreeView>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app/main_section.hpp"
#include "app/app/people_browser.hpp"
#include "app/library_model/library.hpp"

namespace quorvane::ui {

// The main window's sidebar: "Recordings" with its groups and "No Group"
// under it, "People" and "To Confirm"; a badge of counts; the rows of groups
// and "No Group" take dropped recordings, outlined while a drag is over them.
//
// Main thread only. The rows are rebuilt from the library and the people
// browser; the selected row follows the section given to it.
class Sidebar : public QTreeView {
    Q_OBJECT

public:
    // The recording ids in dropped text: one per line, in either case; other
    // lines are skipped, and an id named twice counts once.
    static std::set<platform::Uuid> droppedIds(const QString& text);
    // The recordings in a group, named in any case.
    static int groupCount(const std::vector<library::Library::Entry>& entries, const std::string& group);
    static int ungroupedCount(const std::vector<library::Library::Entry>& entries);

    struct Actions {
        std::function<void(const app::MainSection&)> select;
        // What a drop on a group (or on "No Group": none) does with the ids.
        std::function<void(const std::optional<std::string>& group, const std::set<platform::Uuid>& ids)> drop;
        std::function<void(const QPoint& global, const app::MainSection& row)> contextMenu;
        std::function<void(bool expanded)> groupsExpanded;
    };

    Sidebar(library::Library& library, app::PeopleBrowser& people, Actions actions, QWidget* parent = nullptr);

    void rebuild(const app::MainSection& section, bool groupsExpanded);
    void showSection(const app::MainSection& section);

    // The row a drag is over, outlined; none while no drag is over a drop row.
    const std::optional<app::MainSection>& dropTarget() const { return dropTarget_; }
    // The rectangle of a section's row, empty when it is not shown.
    QRect rowRect(const app::MainSection& section) const;
    // The titles of the rows, top to bottom, expanded children included.
    QStringList rowTitles() const;
    // The badge of a row; none when it shows none.
    std::optional<int> badge(const app::MainSection& section) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Delegate;

    std::optional<app::MainSection> sectionAt(const QPoint& point) const;
    std::optional<app::MainSection> sectionOf(const QModelIndex& index) const;
    QModelIndex indexOf(const app::MainSection& section) const;
    static bool takesDrops(const app::MainSection& section);
    void enter(const app::MainSection& row);
    void leave(const app::MainSection& row);

    library::Library& library_;
    app::PeopleBrowser& people_;
    Actions actions_;
    QStandardItemModel model_;
    std::vector<app::MainSection> sections_;  // by the index a row stores
    std::optional<app::MainSection> dropTarget_;
    std::optional<app::MainSection> hovered_;  // the drop row under the drag
    bool rebuilding_ = false;
};

}  // namespace quorvane::ui
