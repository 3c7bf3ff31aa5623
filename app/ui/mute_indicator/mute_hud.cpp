#include "app/ui/mute_indicator/mute_hud.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/mute_indicator/mute_hud_view.hpp"

namespace quorvane::ui {
namespace {

using namespace std::chrono_literals;

constexpr auto frame = 16ms;  // fade steps, about 60 per second
constexpr double bottomOffset = 0.14;  // share of the screen's usable height under the panel

std::unique_ptr<QWidget> makePanel() {
    // A tool window kept above everything (full-screen windows included, on every
    // desktop), outside the window manager's focus and input handling.
    auto panel = std::make_unique<QWidget>(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                     Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

}  // namespace

MuteHUD::MuteHUD(diagnostics::Clock& clock) : clock_(clock) {}

MuteHUD::~MuteHUD() = default;

void MuteHUD::show(bool muted, bool partial) {
    if (!panel_) panel_ = makePanel();

    delete content_;
    content_ = new MuteHUDView(muted, partial, panel_.get());
    panel_->layout()->addWidget(content_);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = content_->sizeHint().expandedTo(content_->minimumSize());
        const QRect area = screen->availableGeometry();
        const int x = area.x() + (area.width() - size.width()) / 2;
        const int bottom = area.y() + area.height() - static_cast<int>(bottomOffset * area.height());
        panel_->setGeometry(x, bottom - size.height(), size.width(), size.height());
    }

    hide_.reset();
    panel_->setWindowOpacity(1.0);
    panel_->show();
    panel_->raise();
    hide_ = clock_.after(visibleFor, 50ms, [this] { fade(clock_.uptime()); });
}

void MuteHUD::fade(std::chrono::nanoseconds started) {
    // On the uptime: a date set during the fade moves neither its end nor its steps.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.uptime() - started);
    if (elapsed >= fadeFor) {
        panel_->setWindowOpacity(0.0);
        panel_->hide();
        hide_.reset();
        return;
    }
    panel_->setWindowOpacity(1.0 - static_cast<double>(elapsed.count()) / static_cast<double>(fadeFor.count()));
    // The last step lands on the end of the fade exactly.
    hide_ = clock_.after(std::min(frame, fadeFor - elapsed), 0ms, [this, started] { fade(started); });
}

}  // namespace quorvane::ui
