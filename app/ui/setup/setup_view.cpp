#include "app/ui/setup/setup_view.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/app/setup_view.hpp"
#include "app/hotkey/shortcut_name.hpp"
#include "app/ui/common/fitting_scroll_area.hpp"
#include "app/ui/common/form_widgets.hpp"
#include "app/ui/common/link_button.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/tab_order.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/setup/about_settings.hpp"
#include "app/ui/setup/shortcut_recorder.hpp"
#include "app/ui/setup/step_row.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/xdg_folders.hpp"

namespace quorvane::ui {
namespace {

using Kind = app::AppState::Phase::Kind;
using ResultKind = permissions::SystemAudioProbe::Result::Kind;

QFrame* appendSection(QVBoxLayout& form, QWidget* parent) {
    QFrame* frame = formSection(parent);
    form.addWidget(frame);
    return frame;
}

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

SetupView::SetupView(app::AppState& state, std::shared_ptr<platform::Preferences> preferences, Services services,
                     QWidget* parent)
    : QWidget(parent), state_(state), preferences_(std::move(preferences)), services_(std::move(services)) {
    PreferenceSignals::alertUnstored(preferences_, this);
    // The whole form, Done included, scrolls as one: on a screen too small for it
    // Tab still walks it top to bottom and brings each control into view.
    content_ = new QWidget;
    content_->setFixedWidth(formWidth);
    scroll_ = new FittingScrollArea(content_, this);
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* around = new QVBoxLayout(this);
    around->setContentsMargins(0, 0, 0, 0);
    around->addWidget(scroll_);
    auto* outer = new QVBoxLayout(content_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 20, 20, 16);
    form->setSpacing(10);
    outer->addLayout(form);

    // 1. What the program does.
    auto* intro = wrapped(QStringLiteral("Records both sides of your calls. Everything stays on this computer."),
                          appendSection(*form, content_));
    setTextColour(*intro, SystemColour::secondary);
    intro->parentWidget()->layout()->addWidget(intro);

    // 2. Microphone.
    auto* micSection = appendSection(*form, content_);
    microphone_ = new StepRow(QStringLiteral("Microphone"), QStringLiteral("Records your voice."), micSection);
    micSection->layout()->addWidget(microphone_);

    // 3. System audio and its result message, lined up under the step's title.
    auto* audioSection = appendSection(*form, content_);
    static_cast<QVBoxLayout*>(audioSection->layout())->setSpacing(8);
    systemAudio_ = new StepRow(QStringLiteral("System audio"),
                               QStringLiteral("Records the other participants. The test plays a short sound."), audioSection);
    audioSection->layout()->addWidget(systemAudio_);
    probeMessage_ = new QWidget(audioSection);
    auto* message = new QVBoxLayout(probeMessage_);
    message->setContentsMargins(28, 0, 0, 0);
    message->setSpacing(6);
    auto* warning = new QHBoxLayout;
    auto* warningIcon = new QLabel(probeMessage_);
    warningIcon->setPixmap(QPixmap::fromImage(symbolImage("exclamationmark.triangle.fill", 12,
                                                          systemColour(SystemColour::yellow), devicePixelRatioF())));
    warning->addWidget(warningIcon, 0, Qt::AlignTop);
    probeText_ = wrapped({}, probeMessage_);
    probeText_->setFont(textFont(TextStyle::callout));
    setTextColour(*probeText_, SystemColour::yellow);
    warning->addWidget(probeText_, 1);
    message->addLayout(warning);
    auto* soundSettings = new QPushButton(QStringLiteral("Open Sound Settings"), probeMessage_);
    connect(soundSettings, &QPushButton::clicked, this, [this] { services_.openSystemAudioSettings(); });
    message->addWidget(soundSettings, 0, Qt::AlignLeft);
    audioSection->layout()->addWidget(probeMessage_);

    // 4. Recordings folder.
    auto* folderSection = appendSection(*form, content_);
    folder_ = new StepRow(QStringLiteral("Recordings folder"), {}, folderSection);
    folder_->setAction(new RecordingsFolderControls(state_, services_.pickFolder));
    folderSection->layout()->addWidget(folder_);

    // 5. Shortcuts and the mute feature.
    auto* keys = appendSection(*form, content_);
    auto* grid = new QFormLayout;
    static_cast<QVBoxLayout*>(keys->layout())->addLayout(grid);
    grid->addRow(QStringLiteral("Start / stop recording:"),
                 new ShortcutRecorder(state_.shortcuts(), hotkey::ShortcutName::toggleRecording(), keys));
    auto* mute = new QCheckBox(QStringLiteral("Microphone mute"), keys);
    auto* muteText = wrapped(QStringLiteral("Mutes every microphone on this computer, in all apps. Turn off if another app "
                                            "mutes your mic."),
                             keys);
    muteText->setFont(textFont(TextStyle::callout));
    setTextColour(*muteText, SystemColour::secondary);
    auto* muteBox = new QVBoxLayout;
    muteBox->addWidget(mute);
    muteBox->addWidget(muteText);
    grid->addRow(muteBox);
    muteShortcut_ = new ShortcutRecorder(state_.shortcuts(), hotkey::ShortcutName::toggleMute(), keys);
    grid->addRow(QStringLiteral("Mute / unmute microphone:"), muteShortcut_);
    const auto followMute = [this, mute, grid] {
        const bool enabled = state_.micMute().isEnabled();
        const QSignalBlocker quiet(mute);
        mute->setChecked(enabled);
        grid->setRowVisible(muteShortcut_, enabled);
        if (isVisible()) fitHeight();
    };
    followMute();
    connect(mute, &QCheckBox::toggled, this, [this](bool on) { state_.setMuteEnabled(on); });
    connect(&state_.micMute(), &mute::MicMute::isEnabledChanged, this, followMute);

    // 6. Consent: written at every change.
    auto* consentSection = appendSection(*form, content_);
    consentSection->layout()->addWidget(
        wrapped(QStringLiteral("Recording laws differ by country, and many require everyone's consent. You are "
                               "responsible for telling participants and following the law."),
                consentSection));
    consent_ = new QCheckBox(QStringLiteral("I understand"), consentSection);
    consent_->setChecked(preferences_->boolean(app::SetupView::consentKey).value_or(false));
    consentSection->layout()->addWidget(consent_);
    connect(consent_, &QCheckBox::toggled, this, [this](bool on) {
        preferences_->set(app::SetupView::consentKey, on);
        refreshDone();
    });

    // 7. Terms: only Done writes them.
    auto* termsSection = appendSection(*form, content_);
    auto* termsRow = new QHBoxLayout;
    terms_ = new QCheckBox(termsSection);
    terms_->setAccessibleName(QStringLiteral("I agree to the Terms of Use and Privacy Policy"));
    terms_->setChecked(app::SetupView::hasAcceptedTerms(*preferences_));
    termsRow->addWidget(terms_);
    // The links are buttons of their own so that Tab reaches them between the box and Done.
    const auto words = [&](const QString& text) {
        auto* label = new QLabel(text, termsSection);
        label->setTextFormat(Qt::PlainText);
        termsRow->addWidget(label);
    };
    const auto link = [&](const QString& title, const QString& path) {
        auto* button = new LinkButton(title, termsSection);
        connect(button, &QAbstractButton::clicked, this,
                [this, path] { AboutSettings::openPage(services_.openUrl, AboutSettings::page(path), this); });
        termsRow->addWidget(button);
    };
    termsRow->setSpacing(4);
    words(QStringLiteral("I agree to the"));
    link(QStringLiteral("Terms of Use"), QStringLiteral("terms/"));
    words(QStringLiteral("and"));
    link(QStringLiteral("Privacy Policy"), QStringLiteral("privacy/"));
    termsRow->addStretch(1);
    static_cast<QVBoxLayout*>(termsSection->layout())->addLayout(termsRow);
    connect(terms_, &QCheckBox::toggled, this, &SetupView::refreshDone);

    // The bottom bar: Done, the default button.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 0, 20, 16);
    bar->addStretch(1);
    done_ = new QPushButton(QStringLiteral("Done"), content_);
    done_->setDefault(true);
    bar->addWidget(done_);
    outer->addLayout(bar);
    connect(done_, &QPushButton::clicked, this, &SetupView::done);
    pressOnReturn(*this, *done_);

    connect(&state_, &app::AppState::phaseChanged, this, &SetupView::refreshProbe);
    connect(&state_.library(), &library::Library::storeChanged, this, &SetupView::refreshFolder);
    // Back from the sound settings: read the microphone again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState active) {
        if (active == Qt::ApplicationActive) refreshMicrophone();
    });
    showMicrophone();
    refreshMicrophone();
    refreshProbe();
    refreshFolder();
    refreshDone();
}

void SetupView::refreshMicrophone(std::function<void()> then) {
    const int check = ++micChecks_;
    services_.checkMic(this, [this, check, then = std::move(then)](MicStatus status) {
        if (check != micChecks_) return;  // a later check is under way
        mic_ = status;
        showMicrophone();
        if (then) then();
    });
}

void SetupView::showMicrophone() {
    microphone_->setDone(mic_ == MicStatus::granted);
    if (!mic_) {
        // The sound server has not answered yet; the window works on meanwhile.
        if (!qobject_cast<QProgressBar*>(microphone_->action())) microphone_->setAction(smallSpinner());
    } else if (*mic_ == MicStatus::granted) {
        microphone_->setAction(nullptr);
    } else if (*mic_ == MicStatus::undetermined) {
        auto* allow = new QPushButton(QStringLiteral("Allow…"));
        connect(allow, &QPushButton::clicked, this, [this] {
            mic_.reset();
            showMicrophone();
            services_.requestMic(this, [this](bool) {
                refreshMicrophone([this] {
                    if (services_.openWindow) services_.openWindow("setup");
                });
            });
        });
        microphone_->setAction(allow);
    } else {
        auto* settings = new QPushButton(QStringLiteral("Open Sound Settings"));
        connect(settings, &QPushButton::clicked, this, [this] { services_.openMicrophoneSettings(); });
        microphone_->setAction(settings);
    }
    if (isVisible()) fitHeight();
}

void SetupView::refreshProbe() {
    const bool recording = state_.phase().kind() == Kind::recording;
    const bool working = probe_ == ProbeState::done && result_ && result_->kind() == ResultKind::working;
    systemAudio_->setDone(working);
    if (probe_ == ProbeState::running) {
        if (!qobject_cast<QProgressBar*>(systemAudio_->action())) systemAudio_->setAction(smallSpinner());
    } else {
        auto* button = qobject_cast<QPushButton*>(systemAudio_->action());
        const QString title = probe_ == ProbeState::idle ? QStringLiteral("Test") : QStringLiteral("Test Again");
        if (button == nullptr || button->text() != title) {
            button = new QPushButton(title);
            connect(button, &QPushButton::clicked, this, &SetupView::runProbe);
            systemAudio_->setAction(button);
        }
        // Only a recording holds the test back, and never after one that worked.
        button->setEnabled(!recording || working);
    }
    const bool failed = probe_ == ProbeState::done && result_ && !working;
    if (failed) {
        probeText_->setText(result_->kind() == ResultKind::failed
                                ? QStringLiteral("The test couldn't run: ") + qstr(result_->message())
                                : QString::fromUtf8(silentMessage));
    }
    probeMessage_->setVisible(failed);
    if (isVisible()) fitHeight();
}

// A folder that can't be made (a home folder that is missing or not the user's) is told
// here, not at the first Record; made as the first recording would make it.
void SetupView::refreshFolder() {
    const auto folder = state_.library().store().recordingsURL();
    const QString shown = qstr(platform::xdg::abbreviatingHome(folder));
    try {
        platform::createPrivateDirectories(folder);
    } catch (const std::exception& error) {
        folder_->setDone(false);
        folder_->setDetail(shown + QStringLiteral("\nCan't be used: ") + qstr(error.what()));
        return;
    }
    folder_->setDone(true);
    folder_->setDetail(shown);
}

void SetupView::refreshDone() { done_->setEnabled(consent_->isChecked() && terms_->isChecked()); }

// Wrapped texts make the height depend on the width: the form is fixed at both, and
// the window takes its size where the screen has room for it.
void SetupView::fitHeight() {
    QLayout* form = content_->layout();
    form->activate();
    content_->setFixedHeight(form->totalHeightForWidth(formWidth));
    // Buttons that rows get later are made after Done: Tab follows what is seen instead.
    form->activate();
    orderTabsAsShown(*content_);
    // The scroll area's wish is the form's size, which the form's own change does not pass on.
    scroll_->updateGeometry();
    fitWindow();
}

// Grows the window to show the whole form, as far as its screen allows; it never
// shrinks one the user made larger.
void SetupView::fitWindow() {
    QWidget* top = window();
    if (top == this || top->layout() == nullptr) return;
    updateGeometry();
    top->layout()->invalidate();
    const QSize wanted = top->layout()->totalSizeHint().boundedTo(top->screen()->availableGeometry().size());
    top->resize(top->size().expandedTo(wanted));
}

void SetupView::showEvent(QShowEvent* event) {
    fitHeight();
    QWidget::showEvent(event);
}

void SetupView::runProbe() {
    probe_ = ProbeState::running;
    refreshProbe();
    services_.runProbe(this, [this](ProbeResult result) {
        result_ = std::move(result);
        probe_ = ProbeState::done;
        refreshProbe();
        if (services_.openWindow) services_.openWindow("setup");
    });
}

void SetupView::done() {
    app::SetupView::acceptTerms(*preferences_, services_.now());
    preferences_->set(app::SetupView::setupCompletedKey, true);
    window()->close();
}

}  // namespace quorvane::ui
