#include "app/ui/menu_bar/menu_bar_view.hpp"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app/hotkey/keyboard_shortcuts.hpp"
#include "app/ui/common/fitting_scroll_area.hpp"
#include "app/ui/common/form_widgets.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/menu_bar/menu_bar_icon.hpp"
#include "app/ui/menu_bar/menu_buttons.hpp"

namespace quorvane::ui {
namespace {

using Kind = app::AppState::Phase::Kind;

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setFont(font);
    return label;
}

// A symbol and a text side by side, as one label.
QWidget* symbolLabel(std::string_view symbol, const QString& text, const QFont& font, const QColor& colour,
                     QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* icon = new QLabel(box);
    icon->setPixmap(QPixmap::fromImage(symbolImage(symbol, font.pixelSize(), colour, box->devicePixelRatioF())));
    layout->addWidget(icon);
    auto* label = textLabel(text, font, box);
    label->setWordWrap(true);
    setTextColour(*label, colour);
    layout->addWidget(label, 1);
    layout->setAlignment(icon, Qt::AlignTop);
    return box;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setTextColour(*line, SystemColour::tertiary);
    return line;
}

QString hintOf(const hotkey::KeyboardShortcuts& shortcuts, const hotkey::ShortcutName& name) {
    const auto shortcut = shortcuts.shortcut(name);
    return shortcut ? qstr(shortcut->description()) : QString();
}

}  // namespace

MenuBarView::MenuBarView(app::AppState& state, std::shared_ptr<platform::Preferences> preferences, Actions actions,
                         QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      state_(state),
      preferences_(std::move(preferences)),
      actions_(std::move(actions)) {
    setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A failure with the warnings of a recording under it can be higher than a small screen: it scrolls.
    scroll_ = new FittingScrollArea(nullptr, this);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll_);

    const auto later = [this] { scheduleRebuild(); };
    connect(&state_, &app::AppState::phaseChanged, this, later);
    connect(&state_, &app::AppState::noSystemAudioWarningChanged, this, later);
    connect(&state_, &app::AppState::lostAudioWarningChanged, this, later);
    connect(&state_, &app::AppState::missingAudioWarningChanged, this, later);
    auto& mute = state_.micMute();
    connect(&mute, &mute::MicMute::unsupportedWarningChanged, this, later);
    connect(&mute, &mute::MicMute::isEnabledChanged, this, later);
    connect(&mute, &mute::MicMute::isMutedChanged, this, later);
    auto& library = state_.library();
    connect(&library, &library::Library::processingChanged, this, later);
    connect(&library, &library::Library::newerRecordingsChanged, this, later);
    connect(&library, &library::Library::indexVersionChanged, this, later);
    connect(&library, &library::Library::storeChanged, this, later);
    auto& updater = state_.updater();
    connect(&updater, &app::Updater::availableVersionChanged, this, later);
    connect(&updater, &app::Updater::installsWhenIdleChanged, this, later);
    connect(&updater, &app::Updater::canCheckForUpdatesChanged, this, later);
    PreferenceSignals::follow(preferences_, std::string(app::SettingsView::recordingIndicatorKey), this, later);
    PreferenceSignals::tellUnstored(
        preferences_, this, [this] { return isVisible(); },
        [this](const QString& text) {
            unstored_ = text;
            scheduleRebuild();
        });

    ticks_.setInterval(1000);
    connect(&ticks_, &QTimer::timeout, this, &MenuBarView::tick);
    rebuild();
}

void MenuBarView::popUp(const QRect& anchor) {
    anchor_ = anchor;
    rebuild();
    QPoint at = anchor.isValid() ? QPoint(anchor.center().x() - panelWidth / 2, anchor.bottom() + 1) : QCursor::pos();
    if (const QScreen* screen = QGuiApplication::screenAt(anchor.isValid() ? anchor.center() : at)) {
        const QRect room = screen->availableGeometry();
        // Above the icon when the tray sits at the bottom of the screen.
        if (anchor.isValid() && at.y() + height() > room.bottom()) at.setY(anchor.top() - height() - 1);
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - panelWidth)));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
    }
    move(at);
    show();
    raise();
    activateWindow();
}

// The popup's pointer grab gives it every press, also those outside it, which
// would only close it: a press on another of the program's windows goes on to
// that window, so its first click after the panel is not lost. A press on the
// tray icon only closes, so that the icon toggles the panel.
void MenuBarView::mousePressEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    close();
    const QPointF global = event->globalPosition();
    if (anchor_.contains(global.toPoint())) return;
    QWidget* target = QApplication::widgetAt(global.toPoint());
    if (target == nullptr || target->window() == this) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != target->window() && !modal->isAncestorOf(target)) return;
    QWindow* window = target->window()->windowHandle();
    if (window == nullptr) return;
    target->window()->activateWindow();
    // Sent now, not posted: the button's release is already on its way and must come after the press.
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, event->button(), event->buttons(), event->modifiers(),
                      event->pointingDevice());
    QCoreApplication::sendEvent(window, &press);
}

QString MenuBarView::timerText() const { return timer_ ? timer_->text() : QString(); }

// A change may come from inside one of the panel's own buttons: rebuild once, afterwards.
void MenuBarView::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MenuBarView::rebuild() {
    rebuildPending_ = false;
    if (content_) {
        // Out of the panel now; deleted later, as the click being handled may be one of its buttons.
        scroll_->takeWidget();
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* panel = new QVBoxLayout(content_);
    // The rows reach 8 points into the margin; everything else keeps the full 14.
    panel->setContentsMargins(6, 14, 6, 14);
    panel->setSpacing(10);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(8, 0, 8, 0);
    top->setSpacing(10);
    panel->addLayout(top);

    addStatus(*top);
    addWarnings(*top);

    const auto& phase = state_.phase();
    const bool recording = phase.kind() == Kind::recording;
    auto* button = new PrimaryMenuButton(recording ? "stop.fill" : "record.circle",
                                         recording ? QStringLiteral("Stop Recording") : QStringLiteral("Start Recording"),
                                         hintOf(state_.shortcuts(), hotkey::ShortcutName::toggleRecording()),
                                         systemColour(recording ? SystemColour::red : SystemColour::highlight), content_);
    button->setEnabled(phase.kind() != Kind::starting && phase.kind() != Kind::stopping);
    connect(button, &QAbstractButton::clicked, this, [this] { state_.toggle(); });
    top->addWidget(button);
    if (!recording) {
        auto* reminder = textLabel(QStringLiteral("Let everyone know they're being recorded."), textFont(TextStyle::caption),
                                   content_);
        setTextColour(*reminder, SystemColour::secondary);
        reminder->setWordWrap(true);
        top->addWidget(reminder);
    }
    top->addWidget(divider(content_));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    panel->addLayout(rows);
    addRows(*rows);

    ticks_.stop();
    if (recording) {
        tick();
        ticks_.start();
    }
    scroll_->setWidget(content_);
    content_->show();  // with its children, all made by now
    // 280 wide; as high as the content at that width, as far as the screen allows.
    QLayout* inside = content_->layout();
    const int high = inside->hasHeightForWidth() ? inside->totalHeightForWidth(panelWidth) : inside->totalSizeHint().height();
    const QScreen* screen = anchor_.isValid() ? QGuiApplication::screenAt(anchor_.center()) : nullptr;
    if (screen == nullptr) screen = this->screen();
    resize(panelWidth, std::min(high, screen->availableGeometry().height()));
}

void MenuBarView::addStatus(QVBoxLayout& layout) {
    const auto& phase = state_.phase();
    const QFont headline = textFont(TextStyle::headline);
    switch (phase.kind()) {
    case Kind::idle: {
        auto* line = new QHBoxLayout;
        line->addWidget(textLabel(QStringLiteral("Ready to record"), headline, content_));
        line->addStretch(1);
        if (state_.micMute().isMuted()) {
            line->addWidget(symbolLabel("mic.slash.fill", QStringLiteral("Mic off"), textFont(TextStyle::callout),
                                        systemColour(SystemColour::red), content_));
        }
        layout.addLayout(line);
        if (!state_.library().processing().empty()) {
            auto* preparing = new QHBoxLayout;
            preparing->setSpacing(6);
            auto* spinner = smallSpinner(content_);
            spinner->setFixedSize(16, 8);
            preparing->addWidget(spinner);
            auto* text = textLabel(QStringLiteral("Preparing audio…"), textFont(TextStyle::body), content_);
            setTextColour(*text, SystemColour::secondary);
            preparing->addWidget(text, 1);
            layout.addLayout(preparing);
        }
        break;
    }
    case Kind::starting: layout.addWidget(textLabel(QStringLiteral("Starting…"), headline, content_)); break;
    case Kind::stopping: layout.addWidget(textLabel(QStringLiteral("Saving…"), headline, content_)); break;
    case Kind::recording: {
        auto* line = new QHBoxLayout;
        const bool red = MenuBarIcon::storedRecordingStyle(*preferences_) == MenuBarIcon::RecordingStyle::red;
        auto* dot = new QLabel(content_);
        dot->setObjectName(QStringLiteral("recordingDot"));
        QImage disc(QSize(8, 8) * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        disc.setDevicePixelRatio(devicePixelRatioF());
        disc.fill(Qt::transparent);
        {
            QPainter painter(&disc);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(systemColour(red ? SystemColour::red : SystemColour::secondary));
            painter.drawEllipse(QRectF(0, 0, 8, 8));
        }
        dot->setPixmap(QPixmap::fromImage(disc));
        dot->setProperty("colour", systemColour(red ? SystemColour::red : SystemColour::secondary));
        line->addWidget(dot);
        line->addWidget(textLabel(QStringLiteral("Recording"), headline, content_));
        line->addStretch(1);
        timer_ = textLabel({}, monospacedDigits(textFont(TextStyle::body)), content_);
        setTextColour(*timer_, SystemColour::secondary);
        line->addWidget(timer_);
        layout.addLayout(line);
        break;
    }
    case Kind::error: {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addWidget(symbolLabel("exclamationmark.triangle.fill", QStringLiteral("Something went wrong"), headline,
                                     systemColour(SystemColour::yellow), content_));
        auto* message = textLabel(qstr(phase.message()), textFont(TextStyle::callout), content_);
        message->setWordWrap(true);
        setTextColour(*message, SystemColour::secondary);
        stack->addWidget(message);
        layout.addLayout(stack);
        break;
    }
    }
}

void MenuBarView::addWarnings(QVBoxLayout& layout) {
    struct Button {
        QString title;
        bool bordered;
        std::function<void()> action;
    };
    const auto card = [&](std::string_view symbol, const QString& title, const QString& explanation,
                          std::vector<Button> buttons) {
        auto* frame = new QFrame(content_);
        frame->setObjectName(QStringLiteral("warningCard"));
        QColor fill = systemColour(SystemColour::yellow);
        fill.setAlphaF(0.1f);
        frame->setStyleSheet(QStringLiteral("QFrame#warningCard { background: %1; border-radius: 8px; }")
                                 .arg(fill.name(QColor::HexArgb)));
        auto* stack = new QVBoxLayout(frame);
        stack->setContentsMargins(10, 10, 10, 10);
        stack->setSpacing(6);
        stack->addWidget(symbolLabel(symbol, title, textFont(TextStyle::callout, QFont::DemiBold),
                                     systemColour(SystemColour::yellow), frame));
        auto* text = textLabel(explanation, textFont(TextStyle::callout), frame);
        text->setWordWrap(true);
        setTextColour(*text, SystemColour::secondary);
        stack->addWidget(text);
        auto* row = new QHBoxLayout;
        for (auto& button : buttons) {
            auto* push = new QPushButton(buttonText(button.title), frame);
            push->setFlat(!button.bordered);
            push->setFont(textFont(TextStyle::callout));
            connect(push, &QPushButton::clicked, this, std::move(button.action));
            row->addWidget(push);
        }
        row->addStretch(1);
        stack->addLayout(row);
        layout.addWidget(frame);
    };

    if (state_.noSystemAudioWarning()) {
        const bool recording = state_.phase().kind() == Kind::recording;
        card("speaker.slash.fill",
             recording ? QStringLiteral("No sound from the other side so far")
                       : QStringLiteral("The last recording has no sound from the other side"),
             QStringLiteral("If the call had sound, Quorvane may not be allowed to record system audio."),
             {{QStringLiteral("Check in Set Up…"), true,
               [this] {
                   state_.setNoSystemAudioWarning(false);
                   closeThenOpen("setup");
               }},
              {QStringLiteral("Dismiss"), false, [this] { state_.setNoSystemAudioWarning(false); }}});
    }
    if (const auto& lost = state_.lostAudioWarning()) {
        card("exclamationmark.triangle.fill", QStringLiteral("Part of the last recording wasn't saved"),
             qstr(*lost) + QStringLiteral(" couldn't be written to disk. The rest of the recording is there."),
             {{QStringLiteral("Dismiss"), false, [this] { state_.setLostAudioWarning(std::nullopt); }}});
    }
    if (const auto& missing = state_.missingAudioWarning()) {
        const bool recording = state_.phase().kind() == Kind::recording;
        card("exclamationmark.triangle.fill",
             recording ? QStringLiteral("Part of this recording is missing")
                       : QStringLiteral("Part of the last recording is missing"),
             qstr(*missing + std::string(state_.missingAudioWarningEnd())),
             {{QStringLiteral("Dismiss"), false, [this] { state_.setMissingAudioWarning(std::nullopt); }}});
    }
    if (unstored_) {
        card("exclamationmark.triangle.fill", PreferenceSignals::unstoredTitle(), *unstored_,
             {{QStringLiteral("Dismiss"), false, [this] {
                   unstored_.reset();
                   scheduleRebuild();
               }}});
    }
    if (const auto& devices = state_.micMute().unsupportedWarning(); !devices.empty()) {
        std::vector<QString> names;
        for (const auto& name : devices) names.push_back(qstr(name));
        card("mic.badge.xmark", listText(names) + QStringLiteral(" can't be muted"),
             QStringLiteral("It has no mute or volume control, so apps using it still hear you while the microphone is off."),
             {{QStringLiteral("Dismiss"), false, [this] { state_.micMute().setUnsupportedWarning({}); }}});
    }
    if (const auto newer = state_.library().newerDataWarning()) {
        card("exclamationmark.triangle.fill", QStringLiteral("Made by a newer Quorvane"),
             qstr(*newer) + QStringLiteral(" Nothing was changed; update Quorvane to get it back."),
             {{QStringLiteral("Check for Updates…"), true, [this] { checkForUpdates(); }}});
    }
}

void MenuBarView::addRows(QVBoxLayout& rows) {
    const auto row = [&](std::string symbol, const QString& title, std::function<void()> action, const QString& hint = {}) {
        auto* button = new MenuRowButton(std::move(symbol), title, hint, content_);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        rows.addWidget(button);
        return button;
    };
    auto& mute = state_.micMute();
    if (mute.isEnabled()) {
        const bool muted = mute.isMuted();
        row(muted ? "mic.fill" : "mic.slash", muted ? QStringLiteral("Turn Microphone On") : QStringLiteral("Turn Microphone Off"),
            [this] { state_.toggleMute(); }, hintOf(state_.shortcuts(), hotkey::ShortcutName::toggleMute()));
        auto* line = new QVBoxLayout;
        line->setContentsMargins(8, 4, 8, 4);
        line->addWidget(divider(content_));
        rows.addLayout(line);
    }
    auto& updater = state_.updater();
    if (const auto& version = updater.availableVersion()) {
        row("arrow.down.circle.fill", QStringLiteral("Update Available: ") + qstr(*version) + QStringLiteral("…"),
            [this] { checkForUpdates(); });
    } else if (updater.installsWhenIdle()) {
        auto* waiting = symbolLabel("arrow.down.circle", QStringLiteral("Update installs when work finishes"),
                                    textFont(TextStyle::body), systemColour(SystemColour::secondary), content_);
        waiting->setContentsMargins(8, 4, 8, 4);
        rows.addWidget(waiting, 0, Qt::AlignHCenter);
    }
    row("macwindow", QStringLiteral("Open Quorvane"), [this] { closeThenOpen("main"); });
    row("gearshape", QStringLiteral("Settings…"), [this] { closeThenOpen("settings"); });
    row("arrow.triangle.2.circlepath", QStringLiteral("Check for Updates…"), [this] { checkForUpdates(); })
        ->setEnabled(updater.canCheckForUpdates());
    row("envelope", QStringLiteral("Send Feedback…"), [this] { closeThenOpen("feedback"); });
    // The shell's termination path; the panel is left as it is.
    row("power", QStringLiteral("Quit Quorvane"), [this] { actions_.quit(); });
}

void MenuBarView::closeThenOpen(const std::string& id) {
    hide();
    actions_.openWindow(id);
}

void MenuBarView::checkForUpdates() {
    hide();
    state_.updater().checkForUpdates();
}

void MenuBarView::tick() {
    const auto& phase = state_.phase();
    if (!timer_ || phase.kind() != Kind::recording) return;
    timer_->setText(durationText(std::floor(state_.recordingSeconds())));
}

}  // namespace quorvane::ui
