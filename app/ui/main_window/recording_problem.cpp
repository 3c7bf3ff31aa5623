#include "app/ui/main_window/recording_problem.hpp"

#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

RecordingProblem::RecordingProblem(app::AppState& state, QWidget* parent) : QLabel(parent), state_(state) {
    setObjectName(QStringLiteral("recordingProblem"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFont(textFont(TextStyle::callout));
    setContentsMargins(10, 6, 10, 6);
    setForegroundRole(QPalette::BrightText);
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, systemColour(SystemColour::red));
    tinted.setColor(QPalette::BrightText, Qt::white);
    setPalette(tinted);
    connect(&state_, &app::AppState::phaseChanged, this, [this] { refresh(); });
    refresh();
}

void RecordingProblem::refresh() {
    const auto& phase = state_.phase();
    const bool failed = phase.kind() == app::AppState::Phase::Kind::error;
    setText(failed ? qstr(phase.message()) : QString());
    setVisible(failed);
}

}  // namespace quorvane::ui
