#pragma once

#include <QWidget>
#include <chrono>
#include <memory>

#include "app/diagnostics/clock.hpp"

namespace quorvane::ui {

// The on-screen indicator shown after each mute hotkey toggle: a floating,
// click-through panel near the bottom of the primary screen that never takes
// focus, shows the microphones' state and fades out by itself (1.2 s shown,
// 0.3 s fade). Each show restarts that timer, so quick toggles keep it up.
// Main thread only; the timing runs on the given clock.
class MuteHUD {
public:
    static constexpr std::chrono::milliseconds visibleFor{1200};
    static constexpr std::chrono::milliseconds fadeFor{300};

    explicit MuteHUD(diagnostics::Clock& clock);
    ~MuteHUD();
    MuteHUD(const MuteHUD&) = delete;
    MuteHUD& operator=(const MuteHUD&) = delete;

    // Shows the panel at full opacity for this state and restarts the hide timer.
    void show(bool muted, bool partial);

    // Null until the first show; kept for reuse afterwards.
    QWidget* panel() const { return panel_.get(); }

private:
    // `started`: the clock's uptime when the fade began.
    void fade(std::chrono::nanoseconds started);

    diagnostics::Clock& clock_;
    std::unique_ptr<QWidget> panel_;
    QWidget* content_ = nullptr;
    std::unique_ptr<diagnostics::Clock::Scheduled> hide_;
};

}  // namespace quorvane::ui
