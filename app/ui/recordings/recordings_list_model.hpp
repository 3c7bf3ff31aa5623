#pragma once

#include <QAbstractListModel>
#include <QMimeData>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app/main_section.hpp"
#include "app/app/recordings_browser.hpp"
#include "app/diagnostics/clock.hpp"
#include "app/library_model/library.hpp"

namespace quorvane::ui {

// What the recordings list shows and does, without the widgets: the rows of
// one sidebar section (filtered while searching), the search task, the rules
// that keep the browser's selection and focus sensible, the context menu's
// contents, the drag payload and the placeholder over the list.
//
// Main thread only. Everything it changes goes through the browser or the
// library; it keeps no recording data between reads.
//
//     RecordingsListModel model(library, browser, MainSection::recordings(), clock);
//     model.appear();          // reload, select the newest, search
class RecordingsListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using Entry = library::Library::Entry;
    using Match = library::LibraryDatabase::Match;
    using Hit = library::LibraryDatabase::Hit;

    static constexpr std::chrono::milliseconds searchDelay{150};
    static constexpr std::chrono::milliseconds searchDelayTolerance{20};
    // One recording id per line, upper case.
    static constexpr const char* dragType = "text/plain";

    // The key of the search task: a new key cancels the running search.
    struct SearchRequest {
        std::string query;  // trimmed
        std::int64_t indexVersion = 0;
        friend bool operator==(const SearchRequest&, const SearchRequest&) = default;
    };

    // The placeholder over the list, when one shows.
    struct Placeholder {
        std::string symbol;
        std::string title;
        std::string description;
        friend bool operator==(const Placeholder&, const Placeholder&) = default;
    };

    // The context menu of a set of recordings.
    struct ContextMenu {
        struct GroupItem {
            std::string name;
            bool checked = false;
            friend bool operator==(const GroupItem&, const GroupItem&) = default;
        };
        bool groupMenuEnabled = false;
        std::vector<GroupItem> groups;  // the library's, in its order
        bool offersRemove = false;      // "Remove from Group"
        bool trashEnabled = false;      // "Move to Trash…"
    };

    RecordingsListModel(library::Library& library, app::RecordingsBrowser& browser, app::MainSection section,
                        std::shared_ptr<diagnostics::Clock> clock, QObject* parent = nullptr);
    ~RecordingsListModel() override;

    // ---- The list ----
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    const std::vector<Entry>& rows() const { return rows_; }
    const Entry& entry(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // The row of a recording, or -1.
    int row(const platform::Uuid& id) const;
    bool isProcessing(int row) const;
    // Groups are named on the rows of the Recordings section only.
    bool showsGroup() const { return section_.kind() == app::MainSection::Kind::recordings; }
    // The hits under a row, while searching and the recording matched.
    std::optional<Match> match(int row) const;

    static std::vector<Entry> sectionEntries(const std::vector<Entry>& entries, const app::MainSection& section);
    std::vector<Entry> sectionEntries() const { return sectionEntries(library_.entries(), section_); }
    // Case- and diacritic-insensitive containment, as titles are searched.
    static bool titleContains(std::string_view title, std::string_view query);
    static std::string dragPayload(const std::vector<platform::Uuid>& ids);

    std::optional<Placeholder> placeholder() const;
    // None for an empty set (no menu).
    std::optional<ContextMenu> contextMenu(const std::set<platform::Uuid>& ids) const;
    // The ids a right click acts on: the whole selection when the row is part of it.
    std::set<platform::Uuid> menuTargets(const platform::Uuid& clicked) const;

    // ---- What the list does ----
    const app::MainSection& section() const { return section_; }
    // Keeps the selection inside the new section, selecting its newest when empty.
    void setSection(app::MainSection section);
    // The list comes on screen: reloads the library, selects the library's
    // newest recording when nothing is selected, and starts the search task.
    void appear();
    // The list leaves the screen: a running search is dropped.
    void disappear();
    // Selects the hit's recording alone and focuses its phrase.
    void openHit(const Hit& hit);
    // The delete command: marks the selection for the Trash.
    void trashSelection();

signals:
    // After the rows were rebuilt (the view then restores its selection).
    void rowsRebuilt();
    void placeholderChanged();

private:
    void rebuild();
    void entriesChanged();
    void restartSearchIfKeyChanged();
    void startSearch();

    library::Library& library_;
    app::RecordingsBrowser& browser_;
    app::MainSection section_;
    std::shared_ptr<diagnostics::Clock> clock_;

    std::vector<Entry> rows_;
    std::vector<platform::Uuid> libraryIDs_;
    bool onScreen_ = false;
    std::optional<SearchRequest> searchKey_;
    std::uint64_t searchGeneration_ = 0;
    std::unique_ptr<diagnostics::Clock::Scheduled> searchDelay_;
};

}  // namespace quorvane::ui
