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
    tinted.setColor(QPalette::BrightText, Qt::white);
    setPalette(tinted);
    connect(&state_, &app::AppState::phaseChanged, this, [this] { refresh(); });
    connect(&state_, &app::AppState::missingAudioWarningChanged, this, [this] { refresh(); });
    refresh();
}

void RecordingProblem::refresh() {
    const auto& phase = state_.phase();
    const bool failed = phase.kind() == app::AppState::Phase::Kind::error;
    QStringList lines;
    if (failed) lines << qstr(phase.message());
    if (const auto& missing = state_.missingAudioWarning()) {
        lines << qstr(*missing + std::string(state_.missingAudioWarningEnd()));
    }
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, systemColour(failed ? SystemColour::red : SystemColour::orange));
    setPalette(tinted);
    setText(lines.join(QLatin1Char('\n')));
    setVisible(!lines.isEmpty());
}

}  // namespace quorvane::ui
