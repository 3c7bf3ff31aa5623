#include "app/ui/settings/settings_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app/dock_presence.hpp"
#include "app/hotkey/shortcut_name.hpp"
#include "app/library_model/library.hpp"
#include "app/transcription/engine_kind.hpp"
#include "app/transcription/whisper_language.hpp"
#include "app/ui/common/fitting_scroll_area.hpp"
#include "app/ui/common/form_widgets.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/menu_bar/menu_bar_icon.hpp"
#include "app/ui/setup/shortcut_recorder.hpp"
#include "platform/base/xdg_folders.hpp"

namespace quorvane::ui {
namespace {

using Page = app::SettingsView::Page;
using ModelKind = transcription::WhisperModelStore::State::Kind;
using transcription::EngineKind;
using transcription::WhisperLanguage;

constexpr const char* retentionKey = library::Library::retentionDaysKey;

// A form: grouped sections stacked in a 480-wide page.
QWidget* page(QVBoxLayout*& form) {
    auto* widget = new QWidget;
    widget->setFixedWidth(SettingsView::formWidth);
    form = new QVBoxLayout(widget);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(12);
    return widget;
}

QVBoxLayout* section(QVBoxLayout& form, const QString& header = {}) {
    if (!header.isEmpty()) {
        auto* title = new QLabel(header);
        title->setFont(textFont(TextStyle::headline));
        form.addWidget(title);
    }
    QFrame* frame = formSection();
    form.addWidget(frame);
    return sectionLayout(*frame);
}

QLabel* description(const QString& text) {
    auto* label = plainLabel(text);
    label->setWordWrap(true);
    label->setFont(textFont(TextStyle::callout));
    setTextColour(*label, SystemColour::secondary);
    return label;
}

// A title over its description, with the control at the trailing side.
QWidget* labelledRow(const QString& title, QLabel* detail, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    texts->addWidget(heading);
    if (detail != nullptr) texts->addWidget(detail);
    layout->addLayout(texts, 1);
    if (control != nullptr) layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QLabel* warningLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textFont(TextStyle::callout));
    setTextColour(*label, SystemColour::yellow);
    return label;
}

QWidget* generalPage(app::AppState& state, const std::shared_ptr<platform::Preferences>& preferences,
                     const SettingsView::Services& services, QWidget* owner) {
    QVBoxLayout* form = nullptr;
    QWidget* widget = page(form);
    auto* keys = section(*form);
    auto* grid = new QFormLayout;
    keys->addLayout(grid);
    grid->addRow(QStringLiteral("Start / stop recording:"),
                 new ShortcutRecorder(state.shortcuts(), hotkey::ShortcutName::toggleRecording()));

    auto* mute = new QCheckBox(QStringLiteral("Microphone mute"));
    auto* muteBox = new QVBoxLayout;
    muteBox->addWidget(mute);
    muteBox->addWidget(description(
        QStringLiteral("Mutes every microphone on this computer, in all apps. Turn off if another app mutes your mic.")));
    grid->addRow(muteBox);
    auto* muteShortcut = new ShortcutRecorder(state.shortcuts(), hotkey::ShortcutName::toggleMute());
    grid->addRow(QStringLiteral("Mute / unmute microphone:"), muteShortcut);
    const auto followMute = [&state, mute, grid, muteShortcut] {
        const QSignalBlocker quiet(mute);
        mute->setChecked(state.micMute().isEnabled());
        grid->setRowVisible(muteShortcut, state.micMute().isEnabled());
    };
    followMute();
    QObject::connect(mute, &QCheckBox::toggled, owner, [&state](bool on) { state.setMuteEnabled(on); });
    QObject::connect(&state.micMute(), &mute::MicMute::isEnabledChanged, owner, followMute);
    // A preferences file replaced by another program may turn the feature on or off.
    PreferenceSignals::follow(preferences, mute::MicMute::enabledKey, mute, [&state, preferences] {
        const bool stored = preferences->boolean(mute::MicMute::enabledKey).value_or(true);
        if (stored != state.micMute().isEnabled()) state.setMuteEnabled(stored);
    });

    // Launch at login: the state as read back, and the failure of the last change.
    auto* login = new QCheckBox(QStringLiteral("Open at login"));
    auto* loginError = warningLabel();
    loginError->hide();
    grid->addRow(login);
    grid->addRow(loginError);
    const auto readLogin = [login, loginState = services.loginItemState] {
        const QSignalBlocker quiet(login);
        login->setChecked(loginState() != app::LoginItem::State::off);
    };
    readLogin();
    QObject::connect(login, &QCheckBox::toggled, owner, [readLogin, loginError, setLogin = services.setLoginItem](bool on) {
        const auto error = setLogin(on);
        loginError->setText(error ? qstr(*error) : QString());
        loginError->setVisible(error.has_value());
        readLogin();
    });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, owner, [readLogin](Qt::ApplicationState active) {
        if (active == Qt::ApplicationActive) readLogin();
    });

    auto* taskbar = new QCheckBox(QStringLiteral("Show in Taskbar"));
    auto* taskbarBox = new QVBoxLayout;
    taskbarBox->addWidget(taskbar);
    taskbarBox->addWidget(description(QStringLiteral("Off: only in the system tray, and in the taskbar while a window is open.")));
    grid->addRow(taskbarBox);
    const auto readTaskbar = [taskbar, preferences] {
        const QSignalBlocker quiet(taskbar);
        taskbar->setChecked(preferences->boolean(app::DockPresence::showInDockKey).value_or(true));
    };
    readTaskbar();
    QObject::connect(taskbar, &QCheckBox::toggled, owner, [preferences](bool on) {
        preferences->set(app::DockPresence::showInDockKey, on);
        app::DockPresence::apply();
    });
    PreferenceSignals::follow(preferences, std::string(app::DockPresence::showInDockKey), taskbar, readTaskbar);

    // The recording icon of each style, as the tray shows it while recording.
    auto* indicator = new QComboBox;
    indicator->setObjectName(QStringLiteral("recordingIndicator"));
    const QString names[] = {QStringLiteral("Red"), QStringLiteral("Monochrome"), QStringLiteral("Outline")};
    for (std::size_t i = 0; i < MenuBarIcon::allRecordingStyles.size(); ++i) {
        const auto style = MenuBarIcon::allRecordingStyles[i];
        const auto icon = MenuBarIcon::image(app::AppState::Phase::recording(platform::Date::clock::now()), false, false,
                                             style, false);
        indicator->addItem(icon.icon, names[i], qstr(MenuBarIcon::rawValue(style)));
    }
    const auto readStyle = [indicator, preferences] {
        const QSignalBlocker quiet(indicator);
        indicator->setCurrentIndex(indicator->findData(qstr(MenuBarIcon::rawValue(MenuBarIcon::storedRecordingStyle(*preferences)))));
    };
    readStyle();
    QObject::connect(indicator, &QComboBox::currentIndexChanged, owner, [indicator, preferences](int) {
        preferences->set(app::SettingsView::recordingIndicatorKey, indicator->currentData().toString().toStdString());
    });
    PreferenceSignals::follow(preferences, std::string(app::SettingsView::recordingIndicatorKey), indicator, readStyle);
    grid->addRow(labelledRow(QStringLiteral("Recording indicator"),
                             description(QStringLiteral("The system tray icon while recording. Red stands out when you "
                                                        "share your screen.")),
                             indicator));

    auto* storage = section(*form);
    auto* path = description({});
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    storage->addWidget(labelledRow(QStringLiteral("Recordings folder"), path,
                                   new RecordingsFolderControls(state, services.pickFolder)));
    const auto readPath = [&state, path] {
        path->setText(qstr(platform::xdg::abbreviatingHome(state.library().store().recordingsURL())));
    };
    readPath();
    QObject::connect(&state.library(), &library::Library::storeChanged, owner, readPath);

    auto* days = new QSpinBox;
    days->setObjectName(QStringLiteral("retentionDays"));
    days->setRange(1, 365);
    auto* retention = labelledRow({}, description(QStringLiteral("Uncompressed tracks, about 12 MB per minute. The "
                                                                 "compressed recordings are kept forever.")),
                                  days);
    auto* retentionTitle = retention->findChild<QLabel*>();
    const auto readDays = [days, retentionTitle, preferences] {
        const auto stored = std::clamp<std::int64_t>(preferences->integer(retentionKey).value_or(7), 1, 365);
        const QSignalBlocker quiet(days);
        days->setValue(static_cast<int>(stored));
        retentionTitle->setText(SettingsView::retentionTitle(stored));
    };
    readDays();
    QObject::connect(days, &QSpinBox::valueChanged, owner, [preferences, retentionTitle](int value) {
        retentionTitle->setText(SettingsView::retentionTitle(value));
        preferences->set(retentionKey, static_cast<std::int64_t>(value));
    });
    PreferenceSignals::follow(preferences, retentionKey, days, readDays);
    const auto followPhase = [&state, days] {
        days->setEnabled(state.phase().kind() != app::AppState::Phase::Kind::recording);
    };
    followPhase();
    QObject::connect(&state, &app::AppState::phaseChanged, owner, followPhase);
    storage->addWidget(retention);
    form->addStretch(1);
    return widget;
}

QWidget* transcriptionPage(app::AppState& state, const std::shared_ptr<platform::Preferences>& preferences,
                           QWidget* owner) {
    QVBoxLayout* form = nullptr;
    QWidget* widget = page(form);
    auto* engineSection = section(*form, QStringLiteral("Transcription"));
    auto* engine = new QComboBox;
    engine->setObjectName(QStringLiteral("engine"));
    engine->addItem(QStringLiteral("Whisper"), qstr(transcription::rawValue(EngineKind::whisper)));
    engine->addItem(QStringLiteral("PocketSphinx (English only)"), qstr(transcription::rawValue(EngineKind::apple)));
    auto* engineRow = new QFormLayout;
    engineRow->addRow(QStringLiteral("Engine"), engine);
    engineSection->addLayout(engineRow);
    auto* note = description(
        QStringLiteral("Until the Whisper model is downloaded, recordings are transcribed with PocketSphinx (English only)."));
    engineSection->addWidget(note);
    auto* status = description({});
    status->setObjectName(QStringLiteral("modelStatus"));
    auto* controls = new QWidget;
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    engineSection->addWidget(labelledRow(QStringLiteral("Whisper model"), status, controls));

    auto& models = state.models();
    const auto chosen = [preferences] {
        const auto stored = preferences->string(transcription::defaultEngineKey);
        return (stored ? transcription::engineKindFromRawValue(*stored) : std::nullopt).value_or(EngineKind::whisper);
    };
    const auto refresh = [&models, engine, note, status, controls, controlsLayout, chosen] {
        {
            const QSignalBlocker quiet(engine);
            engine->setCurrentIndex(chosen() == EngineKind::whisper ? 0 : 1);
        }
        note->setVisible(chosen() == EngineKind::whisper && !models.isDownloaded());
        const auto& modelState = models.state();
        status->setText(SettingsView::modelStatus(modelState));
        while (QLayoutItem* item = controlsLayout->takeAt(0)) {
            if (item->widget() != nullptr) {
                item->widget()->hide();
                item->widget()->deleteLater();  // the click being handled may be its own
            }
            delete item;
        }
        const auto button = [&](const QString& title, std::function<void()> action) {
            auto* push = new QPushButton(title, controls);
            QObject::connect(push, &QPushButton::clicked, controls, std::move(action));
            controlsLayout->addWidget(push);
        };
        switch (modelState.kind) {
        case ModelKind::notDownloaded: button(QStringLiteral("Download"), [&models] { models.download(); }); break;
        case ModelKind::downloading: button(QStringLiteral("Cancel"), [&models] { models.cancel(); }); break;
        case ModelKind::preparing: {
            controlsLayout->addWidget(smallSpinner(controls));
            break;
        }
        case ModelKind::ready: button(QStringLiteral("Delete"), [&models] { models.remove(); }); break;
        case ModelKind::failed:
            button(QStringLiteral("Try Again"), [&models] { models.retry(); });
            if (models.isDownloaded()) button(QStringLiteral("Delete"), [&models] { models.remove(); });
            break;
        }
    };
    refresh();
    QObject::connect(&models, &transcription::WhisperModelStore::stateChanged, owner, refresh);
    QObject::connect(engine, &QComboBox::currentIndexChanged, owner, [engine, preferences](int) {
        preferences->set(transcription::defaultEngineKey, engine->currentData().toString().toStdString());
    });
    PreferenceSignals::follow(preferences, std::string(transcription::defaultEngineKey), owner, refresh);

    // Languages: read only through WhisperLanguage::enabled; every write stores the new list.
    auto* languages = section(*form, QStringLiteral("Transcription languages"));
    auto* rows = new QVBoxLayout;
    languages->addLayout(rows);
    auto* add = new QPushButton(QStringLiteral("Add Language"));
    auto* menu = new QMenu(add);
    add->setMenu(menu);
    languages->addWidget(add, 0, Qt::AlignLeft);
    form->addWidget(description(QStringLiteral("Shown next to Transcribe in Recordings. With two or more, Auto-detect is "
                                               "offered for calls that mix languages. PocketSphinx transcribes English only.")));
    const auto enabled = [preferences] {
        return WhisperLanguage::enabled(preferences->string(WhisperLanguage::enabledKey).value_or("en"));
    };
    const auto store = [preferences](const std::vector<std::string>& codes) {
        std::string joined;
        for (const auto& code : codes) joined += (joined.empty() ? "" : ",") + code;
        preferences->set(WhisperLanguage::enabledKey, joined);
    };
    const auto refreshLanguages = [rows, menu, enabled, store] {
        while (QLayoutItem* item = rows->takeAt(0)) {
            if (item->widget() != nullptr) {
                item->widget()->hide();
                item->widget()->deleteLater();  // the click being handled may be its own
            }
            delete item;
        }
        const auto codes = enabled();
        for (const auto& code : codes) {
            QString name = qstr(code);
            for (const auto& entry : WhisperLanguage::all()) {
                if (entry.code == code) {
                    name = qstr(entry.name);
                    break;
                }
            }
            auto* remove = new QToolButton;
            remove->setIcon(symbolIcon("minus.circle"));
            remove->setAutoRaise(true);
            remove->setAccessibleName(QStringLiteral("Remove"));
            remove->setEnabled(codes.size() != 1);
            QObject::connect(remove, &QToolButton::clicked, rows, [code, enabled, store] {
                auto rest = enabled();
                std::erase(rest, code);
                store(rest);
            });
            auto* row = labelledRow(name, nullptr, remove);
            row->setObjectName(qstr(code));
            rows->addWidget(row);
        }
        menu->clear();
        for (const auto& entry : WhisperLanguage::all()) {
            if (std::ranges::find(codes, entry.code) != codes.end()) continue;
            QObject::connect(menu->addAction(buttonText(qstr(entry.name))), &QAction::triggered, rows,
                             [code = entry.code, enabled, store] {
                                 auto list = enabled();
                                 list.push_back(code);
                                 store(list);
                             });
        }
    };
    refreshLanguages();
    PreferenceSignals::follow(preferences, std::string(WhisperLanguage::enabledKey), owner, refreshLanguages);
    form->addStretch(1);
    return widget;
}

QWidget* updatesPage(app::AppState& state, QWidget* owner) {
    QVBoxLayout* form = nullptr;
    QWidget* widget = page(form);
    auto& updater = state.updater();
    auto* updates = section(*form, QStringLiteral("Updates"));
    auto* toggles = new QWidget;
    toggles->setEnabled(updater.hasPublicKey());
    auto* toggleLayout = new QVBoxLayout(toggles);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    auto* checks = new QCheckBox(QStringLiteral("Check for updates automatically"), toggles);
    auto* downloads = new QCheckBox(QStringLiteral("Download updates automatically"), toggles);
    toggleLayout->addWidget(checks);
    toggleLayout->addWidget(downloads);
    toggleLayout->addWidget(description(QStringLiteral("Installed when you quit Quorvane, never during a recording.")));
    updates->addWidget(toggles);
    const auto read = [&updater, checks, downloads] {
        const QSignalBlocker quietChecks(checks);
        const QSignalBlocker quietDownloads(downloads);
        checks->setChecked(updater.automaticallyChecks());
        downloads->setChecked(updater.automaticallyDownloads());
        downloads->setEnabled(updater.automaticallyChecks());
    };
    read();
    QObject::connect(checks, &QCheckBox::toggled, owner, [&updater](bool on) { updater.setAutomaticallyChecks(on); });
    QObject::connect(downloads, &QCheckBox::toggled, owner, [&updater](bool on) { updater.setAutomaticallyDownloads(on); });
    QObject::connect(&updater, &app::Updater::automaticallyChecksChanged, owner, read);
    QObject::connect(&updater, &app::Updater::automaticallyDownloadsChanged, owner, read);

    auto* checkNow = new QPushButton(QStringLiteral("Check Now"));
    const auto followCan = [&updater, checkNow] { checkNow->setEnabled(updater.canCheckForUpdates()); };
    followCan();
    QObject::connect(&updater, &app::Updater::canCheckForUpdatesChanged, owner, followCan);
    QObject::connect(checkNow, &QPushButton::clicked, owner, [&updater] { updater.checkForUpdates(); });
    QLabel* notSetUp = updater.hasPublicKey() ? nullptr : description(QStringLiteral("Updates aren't set up in this build."));
    auto* version = labelledRow(QStringLiteral("Version ") + qstr(app::Updater::currentVersion()), notSetUp, checkNow);
    updates->addWidget(version);
    form->addStretch(1);
    return widget;
}

}  // namespace

QString SettingsView::modelStatus(const transcription::WhisperModelStore::State& state) {
    switch (state.kind) {
    case ModelKind::notDownloaded:
        return QStringLiteral("Not downloaded (%1 MB). Russian, English and mixed calls.").arg(modelDownloadMegabytes);
    case ModelKind::downloading:
        // A progress that is not a number shows no figure at all.
        if (const auto percent = wholePercent(state.fraction)) return QStringLiteral("Downloading… %1 %").arg(*percent);
        return QStringLiteral("Downloading…");
    case ModelKind::preparing: return QStringLiteral("Preparing… about 10 minutes, once after each app update.");
    case ModelKind::ready: return QStringLiteral("Ready. Recognition runs on this computer.");
    case ModelKind::failed: return qstr(state.message);
    }
    return {};
}

QString SettingsView::retentionTitle(std::int64_t days) {
    return QStringLiteral("Keep original audio for %1 %2").arg(days).arg(days == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

SettingsView::SettingsView(app::AppState& state, std::shared_ptr<platform::Preferences> preferences, Services services,
                           QWidget* parent)
    : QTabWidget(parent), state_(state) {
    // Each page scrolls when the window is made smaller than it (a small screen).
    addTab(new FittingScrollArea(generalPage(state, preferences, services, this)), symbolIcon("gearshape"),
           QStringLiteral("General"));
    addTab(new FittingScrollArea(transcriptionPage(state, preferences, this)), symbolIcon("waveform"),
           QStringLiteral("Transcription"));
    addTab(new FittingScrollArea(updatesPage(state, this)), symbolIcon("key"), QStringLiteral("Updates"));
    addTab(new FittingScrollArea(new AboutSettings(services.openUrl)), symbolIcon("info.circle"),
           QStringLiteral("About"));
    // A change that cannot be stored holds for this run only: told once for each reason.
    PreferenceSignals::alertUnstored(preferences, this);
    setCurrentIndex(static_cast<int>(state_.settingsTab()));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        state_.setSettingsTab(static_cast<Page>(index));
        fitWindow();
    });
    connect(&state_, &app::AppState::settingsTabChanged, this,
            [this] { setCurrentIndex(static_cast<int>(state_.settingsTab())); });
    // Esc and Ctrl+W close the window, as in the desktop's own settings windows.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] { window()->close(); });
    }
}

// Shown in its window: the window was sized as Qt sizes a new window, up to two
// thirds of the screen; it takes the page's size instead, up to all of the screen.
void SettingsView::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    if (fitted_) return;
    fitted_ = true;
    fitWindow();
}

// The window takes the size of the page shown.
void SettingsView::fitWindow() {
    for (int i = 0; i < count(); ++i) {
        widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    currentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (window() == this) return;
    // Up to the whole screen's room, not the two thirds adjustSize() stops at: a small
    // screen then scrolls the page one way only.
    QWidget& shown = *window();
    const QSize wanted = shown.sizeHint();
    QSize size = wanted;
    if (const QScreen* screen = shown.screen()) {
        const QSize room = screen->availableGeometry().size();
        // A page cut in height scrolls, and its scroll bar takes from the width.
        if (wanted.height() > room.height()) size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        size = size.boundedTo(room);
    }
    shown.resize(size);
}

}  // namespace quorvane::ui
