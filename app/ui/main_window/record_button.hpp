#pragma once

#include <QToolButton>

#include <memory>

#include "app/app/app_state.hpp"
#include "app/diagnostics/clock.hpp"

namespace quorvane::ui {

// The main window's control for starting and stopping a recording: it shows
// what the recorder is doing ("Record", "Starting…", a running clock, "Saving…")
// and hands every click to AppState::toggle(); a double click is one click. No
// state of its own beyond the second tick of the clock while recording.
class RecordButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr const char* startHelp = "Start recording the call. Let everyone know they're being recorded.";
    static constexpr const char* stopHelp = "Stop recording";

    RecordButton(app::AppState& state, std::shared_ptr<diagnostics::Clock> clock, QWidget* parent = nullptr);

    // The symbol shown now ("record.circle", "hourglass", "stop.fill").
    const std::string& symbol() const { return symbol_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refresh();
    void tick();

    app::AppState& state_;
    std::shared_ptr<diagnostics::Clock> clock_;
    std::unique_ptr<diagnostics::Clock::Scheduled> ticking_;
    std::string symbol_;
};

}  // namespace quorvane::ui
