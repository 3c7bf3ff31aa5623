#include "app/ui/main_window/record_button.hpp"

#include <QApplication>
#include <QMouseEvent>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

namespace {

using PhaseKind = app::AppState::Phase::Kind;

}  // namespace

RecordButton::RecordButton(app::AppState& state, std::shared_ptr<diagnostics::Clock> clock, QWidget* parent)
    : QToolButton(parent), state_(state), clock_(std::move(clock)) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, [this] { state_.toggle(); });
    connect(&state_, &app::AppState::phaseChanged, this, [this] { refresh(); });
    refresh();
}

// The second press of a double click does nothing: otherwise it would stop the
// recording that the first click started, leaving an empty one behind.
void RecordButton::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void RecordButton::refresh() {
    const auto& phase = state_.phase();
    ticking_.reset();
    // The running clock keeps its width as its digits change.
    const QFont font = QApplication::font(this);
    setFont(phase.kind() == PhaseKind::recording ? monospacedDigits(font) : font);
    QColor tint;
    switch (phase.kind()) {
        case PhaseKind::idle:
        case PhaseKind::error:
            setText(QStringLiteral("Record"));
            symbol_ = "record.circle";
            break;
        case PhaseKind::starting:
            setText(QStringLiteral("Starting\u2026"));
            symbol_ = "hourglass";
            break;
        case PhaseKind::stopping:
            setText(QStringLiteral("Saving\u2026"));
            symbol_ = "hourglass";
            break;
        case PhaseKind::recording:
            symbol_ = "stop.fill";
            tint = systemColour(SystemColour::red);
            tick();
            break;
    }
    setIcon(symbolIcon(symbol_, tint));
    setEnabled(phase.kind() != PhaseKind::starting && phase.kind() != PhaseKind::stopping);
    setToolTip(QString::fromUtf8(phase.kind() == PhaseKind::recording ? stopHelp : startHelp));
}

void RecordButton::tick() {
    setText(durationText(std::max(0.0, std::floor(state_.recordingSeconds()))));
    // The clock counts from the recording's start, so it stays right whenever it ticks.
    ticking_ = clock_->after(std::chrono::milliseconds(1000), std::chrono::milliseconds(100), [this] { tick(); });
}

}  // namespace quorvane::ui
