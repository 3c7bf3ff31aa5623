#pragma once

#include <QWidget>

#include "app/app/recordings_browser.hpp"
#include "app/library_model/library.hpp"

class QPushButton;

namespace quorvane::ui {

class ContentUnavailableView;

// The detail column while two or more recordings are selected: how many and
// their total length, a pointer to the context menu for grouping, and a
// button that marks them all for the Trash (the confirmation sorts out those
// that cannot go). Main thread only.
class MultipleRecordingsPane : public QWidget {
    Q_OBJECT

public:
    MultipleRecordingsPane(library::Library& library, app::RecordingsBrowser& browser, QWidget* parent = nullptr);

    ContentUnavailableView& summary() { return *summary_; }
    QPushButton& trashButton() { return *trash_; }

private:
    void refresh();

    library::Library& library_;
    app::RecordingsBrowser& browser_;
    ContentUnavailableView* summary_;
    QPushButton* trash_;
};

}  // namespace quorvane::ui
