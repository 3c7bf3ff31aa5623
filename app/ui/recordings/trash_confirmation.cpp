#include "app/ui/recordings/trash_confirmation.hpp"

#include <exception>

namespace quorvane::ui {

TrashConfirmation::TrashConfirmation(library::Library& library, app::RecordingsBrowser& browser, QObject* parent)
    : QObject(parent), library_(library), browser_(browser) {
    connect(&browser_, &app::RecordingsBrowser::trashingChanged, this, [this] { update(); });
    connect(&library_, &library::Library::entriesChanged, this, [this] { update(); });
    connect(&library_, &library::Library::processingChanged, this, [this] { update(); });
    update();
}

bool TrashConfirmation::mayGo(const Entry& entry, const std::set<platform::Uuid>& processing) {
    // The file's own "processing" does not count: only an export that runs now.
    return entry.meta.status != storage::RecordingMeta::Status::recording && !processing.contains(entry.meta.id);
}

std::vector<TrashConfirmation::Entry> TrashConfirmation::deletable() const {
    std::vector<Entry> result;
    for (const auto& entry : library_.entries()) {
        if (browser_.trashing().contains(entry.meta.id) && mayGo(entry, library_.processing())) {
            result.push_back(entry);
        }
    }
    return result;
}

std::string TrashConfirmation::title() const {
    const auto entries = deletable();
    if (entries.size() == 1) return "Move \u201C" + entries.front().meta.title + "\u201D to the Trash?";
    return "Move " + std::to_string(entries.size()) + " recordings to the Trash?";
}

std::string TrashConfirmation::message() const {
    const auto n = deletable().size();
    std::string text = "All audio files of ";
    text += n == 1 ? "this recording" : "these recordings";
    text += " go to the Trash.";
    const auto marked = browser_.trashing().size();
    if (marked > n) text += " " + std::to_string(marked - n) + " being recorded or processed will stay.";
    return text;
}

void TrashConfirmation::confirm() {
    // Taken now: a recording that started being processed since it was marked stays.
    std::set<platform::Uuid> ids;
    for (const auto& entry : deletable()) ids.insert(entry.meta.id);
    browser_.setTrashing({});
    try {
        library_.moveToTrash(ids);
    } catch (const std::exception& failure) {
        error_ = failure.what();
        emit errorChanged();
    }
}

void TrashConfirmation::cancel() { browser_.setTrashing({}); }

void TrashConfirmation::clearError() {
    if (!error_) return;
    error_.reset();
    emit errorChanged();
}

void TrashConfirmation::update() {
    const bool presented = !deletable().empty();
    if (presented != presented_) {
        presented_ = presented;
        emit presentedChanged();
    }
    if (presented_) emit textsChanged();
}

}  // namespace quorvane::ui
