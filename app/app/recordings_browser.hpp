#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/app/transcript_focus.hpp"
#include "app/library_model/library.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::app {

// The shared state of the recordings columns of one main window: which
// recordings are selected, which wait for the Trash confirmation, the search
// text, the last search result and the transcript place asked for. The main
// window owns one and hands it to the list, the panes and the Trash flow.
//
// Main thread only. An assignment signals only when the value changes; a
// change of the selection in place (updateSelection) signals every time.
//
//     browser.setSelection({id});          // selectionChanged
//     browser.setSelection({id});          // nothing
class RecordingsBrowser : public QObject {
    Q_OBJECT

public:
    using Matches = library::Library::SearchResult;

    explicit RecordingsBrowser(QObject* parent = nullptr) : QObject(parent) {}

    const std::set<platform::Uuid>& selection() const { return selection_; }
    void setSelection(std::set<platform::Uuid> value);
    // Changes the set in place; its readers hear of it whether or not it changed.
    void updateSelection(const std::function<void(std::set<platform::Uuid>&)>& change);

    const std::set<platform::Uuid>& trashing() const { return trashing_; }
    void setTrashing(std::set<platform::Uuid> value);

    // The search field's text exactly as typed.
    const std::string& query() const { return query_; }
    // Canonically equivalent texts count as equal.
    void setQuery(std::string value);
    // The query without white space and line breaks at its ends.
    std::string trimmedQuery() const;
    // A query of blanks only is not a search.
    bool isSearching() const { return !trimmedQuery().empty(); }

    // None while no search result applies.
    const std::optional<Matches>& matches() const { return matches_; }
    void setMatches(std::optional<Matches> value);

    const std::optional<TranscriptFocus>& focus() const { return focus_; }
    void setFocus(std::optional<TranscriptFocus> value);

signals:
    void selectionChanged();
    void trashingChanged();
    void queryChanged();
    void matchesChanged();
    void focusChanged();

private:
    std::set<platform::Uuid> selection_;
    std::set<platform::Uuid> trashing_;
    std::string query_;
    std::optional<Matches> matches_;
    std::optional<TranscriptFocus> focus_;
};

}  // namespace quorvane::app
