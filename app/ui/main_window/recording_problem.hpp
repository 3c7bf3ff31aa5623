#pragma once

#include <QLabel>

#include "app/app/app_state.hpp"

namespace quorvane::ui {

// The line under the main window's toolbar that says why the last recording did
// not start or stopped early (the state's error phase), so that a Record pressed
// here is answered here and not only in the tray; also what audio the running or
// last recording misses (in orange when nothing failed). Hidden otherwise.
class RecordingProblem : public QLabel {
    Q_OBJECT

public:
    explicit RecordingProblem(app::AppState& state, QWidget* parent = nullptr);

private:
    void refresh();

    app::AppState& state_;
};

}  // namespace quorvane::ui
