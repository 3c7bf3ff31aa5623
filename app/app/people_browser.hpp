#pragma once

#include <QObject>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app/transcript_focus.hpp"
#include "app/library/library_database.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::app {

// The model of the People and To Confirm sections of one main window: the
// people, the suggestions waiting for confirmation, the selections, the place
// a selected suggestion opens, and the selected person's calls and companions,
// read from the library database.
//
// Main thread only. Each write compares by value (records whole, lists element
// by element, a focus with its token) and signals only on a change, so a
// reload that reads the same rows redraws nothing.
//
//     browser.reload(library.database());   // people, pending, selection, calls
class PeopleBrowser : public QObject {
    Q_OBJECT

public:
    using Person = library::LibraryDatabase::Person;
    using PendingSuggestion = library::LibraryDatabase::PendingSuggestion;
    using Appearance = library::LibraryDatabase::Appearance;
    using Companion = library::LibraryDatabase::Companion;
    using Database = std::optional<library::LibraryDatabase>;

    static constexpr int companionLimit = 5;

    explicit PeopleBrowser(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<platform::Uuid>& selection() const { return selection_; }
    void setSelection(std::optional<platform::Uuid> value);
    const std::optional<std::string>& pendingSelection() const { return pendingSelection_; }
    void setPendingSelection(std::optional<std::string> value);
    const std::optional<TranscriptFocus>& pendingFocus() const { return pendingFocus_; }
    void setPendingFocus(std::optional<TranscriptFocus> value);
    const std::vector<Person>& people() const { return people_; }
    void setPeople(std::vector<Person> value);
    const std::vector<PendingSuggestion>& pending() const { return pending_; }
    void setPending(std::vector<PendingSuggestion> value);
    const std::vector<Appearance>& appearances() const { return appearances_; }
    void setAppearances(std::vector<Appearance> value);
    const std::vector<Companion>& companions() const { return companions_; }
    void setCompanions(std::vector<Companion> value);

    // The person the selection names; none when it names nobody.
    std::optional<Person> selectedPerson() const;

    // Rereads people and pending (each read on its own: a failed one gives an
    // empty list and an error line in the log), keeps the selection when it
    // still names a person or moves it to the first one, then reloadSelected().
    // Never touches pendingSelection or pendingFocus.
    void reload(const Database& database);
    // Rereads the selected person's calls and companions (empty without a
    // selection or database; the database is then not asked).
    void reloadSelected(const Database& database);
    // Focuses the selected suggestion's first phrase with a new token; nothing
    // when the selection names no suggestion.
    void pendingSelectionChanged();

    // Up to `limit` group names proposed as tags, from one group (or none) per
    // call: most frequent first (names equal ignoring case count together under
    // their first spelling), ties in code-point order; groups already among
    // `tags` in any case are never proposed.
    static std::vector<std::string> suggestedTags(const std::vector<std::optional<std::string>>& groups,
                                                  const std::vector<std::string>& tags, int limit);

signals:
    void selectionChanged();
    // (named apart from the operation pendingSelectionChanged())
    void pendingSelectionValueChanged();
    void pendingFocusChanged();
    void peopleChanged();
    void pendingChanged();
    void appearancesChanged();
    void companionsChanged();

private:
    std::optional<platform::Uuid> selection_;
    std::optional<std::string> pendingSelection_;
    std::optional<TranscriptFocus> pendingFocus_;
    std::vector<Person> people_;
    std::vector<PendingSuggestion> pending_;
    std::vector<Appearance> appearances_;
    std::vector<Companion> companions_;
};

}  // namespace quorvane::app
