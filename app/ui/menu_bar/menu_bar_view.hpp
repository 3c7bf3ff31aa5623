#pragma once

// The panel under the tray icon: the status row, the warning cards, the
// start/stop button with the consent reminder, and menu-like rows (microphone,
// update, open, settings, check for updates, feedback, quit). A frameless
// popup 280 wide that a click outside closes (a click on another of the
// program's windows then goes on to it); it is rebuilt, after the change,
// whenever something it shows changes, also while open. Main thread only.
//
//     MenuBarView panel(state, preferences, {open, quit});
//     panel.popUp(tray.geometry());

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/app/app_state.hpp"

class QLabel;
class QMouseEvent;
class QScrollArea;
class QVBoxLayout;

namespace quorvane::ui {

class MenuBarView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // Opens (or raises) the window with the id, in front.
        std::function<void(const std::string& id)> openWindow;
        // The program's orderly end.
        std::function<void()> quit;
    };

    static constexpr int panelWidth = 280;

    MenuBarView(app::AppState& state, std::shared_ptr<platform::Preferences> preferences, Actions actions,
                QWidget* parent = nullptr);

    // Shows the panel under `anchor` (the tray icon's place on screen), or at
    // the pointer when the tray gives none.
    void popUp(const QRect& anchor);
    // The recording timer's text now; empty when not recording.
    QString timerText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void addStatus(QVBoxLayout& layout);
    void addWarnings(QVBoxLayout& layout);
    void addRows(QVBoxLayout& layout);
    // Close the panel, then open: the panel is gone before the window comes to the front.
    void closeThenOpen(const std::string& id);
    void checkForUpdates();
    void tick();

    app::AppState& state_;
    std::shared_ptr<platform::Preferences> preferences_;
    Actions actions_;
    QRect anchor_;  // where the tray icon was when the panel opened
    QScrollArea* scroll_;
    QPointer<QWidget> content_;  // in the scroll area
    QPointer<QLabel> timer_;
    QTimer ticks_;
    bool rebuildPending_ = false;
    // Why a change made from the panel was not stored; shown until dismissed.
    std::optional<QString> unstored_;
};

}  // namespace quorvane::ui
