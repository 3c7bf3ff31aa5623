#pragma once

#include <QObject>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app/recordings_browser.hpp"
#include "app/library_model/library.hpp"

namespace quorvane::ui {

// The second step of moving recordings to the Trash: the browser's `trashing`
// marks them; this asks while at least one of them may go (one being recorded
// or processed stays), moves the others on "Move to Trash" and keeps the
// failure for an alert. The dialog itself is the widget's.
//
// Main thread only. `presentedChanged` follows the marks, the entries and the
// processing set.
class TrashConfirmation : public QObject {
    Q_OBJECT

public:
    using Entry = library::Library::Entry;

    static constexpr const char* errorTitle = "Couldn't Move to Trash";
    static constexpr const char* actionTitle = "Move to Trash";

    TrashConfirmation(library::Library& library, app::RecordingsBrowser& browser, QObject* parent = nullptr);

    // Neither being recorded nor being processed now.
    static bool mayGo(const Entry& entry, const std::set<platform::Uuid>& processing);

    // The marked entries that may go, in the library's order.
    std::vector<Entry> deletable() const;
    bool isPresented() const { return presented_; }
    std::string title() const;
    std::string message() const;

    // "Move to Trash": moves what may go now; a failure becomes `error`.
    void confirm();
    // The dialog went away without moving anything.
    void cancel();

    const std::optional<std::string>& error() const { return error_; }
    void clearError();

signals:
    void presentedChanged();
    // The title or message may read differently.
    void textsChanged();
    void errorChanged();

private:
    void update();

    library::Library& library_;
    app::RecordingsBrowser& browser_;
    bool presented_ = false;
    std::optional<std::string> error_;
};

}  // namespace quorvane::ui
