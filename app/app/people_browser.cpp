#include "app/app/people_browser.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "app/library/library_log.hpp"
#include "platform/unicode/normalization.hpp"

namespace quorvane::app {

namespace {

using diagnostics::publicValue;

// Writes `value` and signals only when it differs.
template <typename T, typename Signal>
void assign(PeopleBrowser& browser, T& field, T value, Signal signal) {
    if (field == value) return;
    field = std::move(value);
    emit(browser.*signal)();
}

// The rows of one read, or the empty list (logged) when the read fails: a
// broken database must not pass for an empty one without a trace.
template <typename Read>
auto readOrEmpty(const char* what, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception& error) {
        library::libraryLog().error({"people: couldn't read ", publicValue(std::string(what)), ": ",
                                     publicValue(std::string(error.what()))});
        return {};
    }
}

}  // namespace

void PeopleBrowser::setSelection(std::optional<platform::Uuid> value) {
    assign(*this, selection_, std::move(value), &PeopleBrowser::selectionChanged);
}
void PeopleBrowser::setPendingSelection(std::optional<std::string> value) {
    assign(*this, pendingSelection_, std::move(value), &PeopleBrowser::pendingSelectionValueChanged);
}
void PeopleBrowser::setPendingFocus(std::optional<TranscriptFocus> value) {
    assign(*this, pendingFocus_, std::move(value), &PeopleBrowser::pendingFocusChanged);
}
void PeopleBrowser::setPeople(std::vector<Person> value) {
    assign(*this, people_, std::move(value), &PeopleBrowser::peopleChanged);
}
void PeopleBrowser::setPending(std::vector<PendingSuggestion> value) {
    assign(*this, pending_, std::move(value), &PeopleBrowser::pendingChanged);
}
void PeopleBrowser::setAppearances(std::vector<Appearance> value) {
    assign(*this, appearances_, std::move(value), &PeopleBrowser::appearancesChanged);
}
void PeopleBrowser::setCompanions(std::vector<Companion> value) {
    assign(*this, companions_, std::move(value), &PeopleBrowser::companionsChanged);
}

std::optional<PeopleBrowser::Person> PeopleBrowser::selectedPerson() const {
    if (!selection_) return std::nullopt;
    for (const auto& person : people_) {
        if (person.id == *selection_) return person;
    }
    return std::nullopt;
}

void PeopleBrowser::reload(const Database& database) {
    std::vector<Person> people;
    std::vector<PendingSuggestion> pending;
    if (database) {
        people = readOrEmpty("people", [&] { return database->people(); });
        pending = readOrEmpty("pending suggestions", [&] { return database->pendingSuggestions(); });
    }
    setPeople(std::move(people));
    setPending(std::move(pending));
    if (!selectedPerson()) {
        setSelection(people_.empty() ? std::nullopt : std::optional(people_.front().id));
    }
    reloadSelected(database);
}

void PeopleBrowser::reloadSelected(const Database& database) {
    if (!selection_ || !database) {
        setAppearances({});
        setCompanions({});
        return;
    }
    const auto profile = *selection_;
    setAppearances(readOrEmpty("calls", [&] { return database->appearances(profile); }));
    setCompanions(readOrEmpty("companions", [&] { return database->companions(profile, companionLimit); }));
}

void PeopleBrowser::pendingSelectionChanged() {
    if (pending_.empty() || !pendingSelection_) return;
    for (const auto& suggestion : pending_) {
        if (suggestion.id() == *pendingSelection_) {
            setPendingFocus(TranscriptFocus::make(suggestion.recordingID, suggestion.transcriptID, suggestion.firstSec));
            return;
        }
    }
}

std::vector<std::string> PeopleBrowser::suggestedTags(const std::vector<std::optional<std::string>>& groups,
                                                      const std::vector<std::string>& tags, int limit) {
    std::set<std::string> own;
    for (const auto& tag : tags) own.insert(platform::unicode::lowercased(tag));

    struct Counted {
        std::string spelling;
        std::string order;  // canonical form: ties compare by code point
        int count = 0;
    };
    std::vector<Counted> counted;
    std::map<std::string, std::size_t> byKey;
    for (const auto& group : groups) {
        if (!group) continue;
        const auto key = platform::unicode::lowercased(*group);
        if (own.contains(key)) continue;
        auto [slot, isNew] = byKey.try_emplace(key, counted.size());
        if (isNew) counted.push_back({*group, platform::unicode::canonicalKey(*group), 0});
        ++counted[slot->second].count;
    }
    std::stable_sort(counted.begin(), counted.end(), [](const Counted& a, const Counted& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.order < b.order;  // UTF-8 bytes sort in code-point order
    });
    std::vector<std::string> result;
    for (const auto& entry : counted) {
        if (static_cast<int>(result.size()) >= std::max(limit, 0)) break;
        result.push_back(entry.spelling);
    }
    return result;
}

}  // namespace quorvane::app
