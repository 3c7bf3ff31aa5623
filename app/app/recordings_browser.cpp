#include "app/app/recordings_browser.hpp"

#include "platform/unicode/normalization.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::app {

void RecordingsBrowser::setSelection(std::set<platform::Uuid> value) {
    if (value == selection_) return;
    selection_ = std::move(value);
    emit selectionChanged();
}

void RecordingsBrowser::updateSelection(const std::function<void(std::set<platform::Uuid>&)>& change) {
    change(selection_);
    emit selectionChanged();
}

void RecordingsBrowser::setTrashing(std::set<platform::Uuid> value) {
    if (value == trashing_) return;
    trashing_ = std::move(value);
    emit trashingChanged();
}

void RecordingsBrowser::setQuery(std::string value) {
    const bool equal = platform::unicode::canonicalKey(value) == platform::unicode::canonicalKey(query_);
    query_ = std::move(value);
    if (!equal) emit queryChanged();
}

std::string RecordingsBrowser::trimmedQuery() const {
    return std::string(platform::unicode::trimmingWhiteSpace(query_));
}

void RecordingsBrowser::setMatches(std::optional<Matches> value) {
    if (value == matches_) return;
    matches_ = std::move(value);
    emit matchesChanged();
}

void RecordingsBrowser::setFocus(std::optional<TranscriptFocus> value) {
    if (value == focus_) return;
    focus_ = std::move(value);
    emit focusChanged();
}

}  // namespace quorvane::app
