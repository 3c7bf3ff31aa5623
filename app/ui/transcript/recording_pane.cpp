#include "app/ui/transcript/recording_pane.hpp"

#include <QPointer>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/library_model/library.hpp"
#include "app/library/missing_audio.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/common/destructive_confirmation.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/transcript/mix_player_view.hpp"
#include "platform/base/error_description.hpp"

namespace quorvane::ui {

namespace {

using storage::RecordingMeta;

QLabel* symbolLabel(std::string_view symbol, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    QPixmap image = QPixmap::fromImage(symbolImage(symbol, 13, colour, parent->devicePixelRatioF()));
    image.setDevicePixelRatio(parent->devicePixelRatioF());
    label->setPixmap(image);
    return label;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    setTextColour(*label, SystemColour::secondary);
    return label;
}

// Something taking the place of a widget in a column, at the same position.
void replace(QVBoxLayout* column, QWidget*& slot, QWidget* replacement) {
    const int index = slot ? column->indexOf(slot) : -1;
    if (slot) {
        slot->hide();
        slot->deleteLater();  // it may be inside the click that led here
    }
    slot = replacement;
    if (!replacement) return;
    column->insertWidget(index >= 0 ? index : column->count() - 1, replacement);
    replacement->show();
}

}  // namespace

RecordingPane::RecordingPane(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    if (!services_.makePlayer)
        services_.makePlayer = [](const std::filesystem::path& mix) {
            return postprocess::MixPlayerModel::forFile(mix, [](std::function<void()> work) {
                QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
            });
        };
    stack_ = new QStackedLayout(this);
    empty_ = new ContentUnavailableView("waveform", QStringLiteral("Select a Recording"), {}, this);
    stack_->addWidget(empty_);
    library::Library& library = services_.section.library;
    connect(&library, &library::Library::entriesChanged, this, &RecordingPane::refresh);
    connect(&library, &library::Library::processingChanged, this, &RecordingPane::refresh);
    refresh();
}

RecordingPane::~RecordingPane() {
    // The detail saves its title on the way out, and the library's reload must not come back here.
    disconnect(&services_.section.library, nullptr, this, nullptr);
    delete detail_;
}

void RecordingPane::showRecording(const std::optional<platform::Uuid>& recordingID,
                         const std::optional<app::TranscriptFocus>& focus) {
    recordingID_ = recordingID;
    focus_ = focus;
    refresh();
}

void RecordingPane::refresh() {
    const storage::RecordingStore::Entry* entry = nullptr;
    if (recordingID_)
        for (const auto& candidate : services_.section.library.entries())
            if (candidate.meta.id == *recordingID_) entry = &candidate;
    const std::optional<app::TranscriptFocus> focus =
        entry && focus_ && focus_->recordingID == entry->meta.id ? focus_ : std::nullopt;

    if (detail_ && (!entry || detail_->entry().meta.id != entry->meta.id)) {
        detail_->hide();
        detail_->deleteLater();  // it may be inside the click that led here
        detail_ = nullptr;
    }
    if (!entry) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    if (detail_) {
        detail_->setEntry(*entry);
        detail_->setFocusRequest(focus);
    } else {
        detail_ = new RecordingDetail(services_, *entry, focus, this);
        stack_->addWidget(detail_);
    }
    stack_->setCurrentWidget(detail_);
}

RecordingDetail::RecordingDetail(RecordingPane::Services& services, storage::RecordingStore::Entry entry,
                                 std::optional<app::TranscriptFocus> focus, QWidget* parent)
    : QWidget(parent), services_(services), entry_(std::move(entry)), focus_(std::move(focus)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(16);
    title_ = new QLineEdit(qstr(entry_.meta.title), this);
    title_->setPlaceholderText(QStringLiteral("Title"));
    title_->setAccessibleName(QStringLiteral("Title"));
    title_->setFrame(false);
    title_->setFont(textFont(TextStyle::title2, QFont::DemiBold));
    connect(title_, &QLineEdit::returnPressed, this, [this] {
        const auto failure = services_.section.library.rename(entry_, title_->text().toStdString());
        if (failure) showFailureAlert(this, QStringLiteral("Couldn't Rename"), qstr(*failure));
    });
    column_->addWidget(title_);
    column_->addStretch();
    refresh();
}

RecordingDetail::~RecordingDetail() {
    const std::string title = title_->text().toStdString();
    // The views over the player go first (also those waiting to be deleted), then the player stops.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    section_ = nullptr;
    playback_ = nullptr;
    if (player_) player_->stop();
    services_.section.library.rename(entry_, title);
}

bool RecordingDetail::isProcessing() const {
    return services_.section.library.processing().contains(entry_.meta.id) ||
           entry_.meta.status == RecordingMeta::Status::processing;
}

void RecordingDetail::setEntry(storage::RecordingStore::Entry entry) {
    const bool retitled = entry.meta.title != entry_.meta.title;
    entry_ = std::move(entry);
    if (retitled) title_->setText(qstr(entry_.meta.title));
    refresh();
}

void RecordingDetail::setFocusRequest(const std::optional<app::TranscriptFocus>& focus) {
    if (focus == focus_) return;
    focus_ = focus;
    if (focus_ && player_) player_->seek(focus_->startSec);
    if (section_) section_->setFocusRequest(focus_);
}

void RecordingDetail::refresh() {
    const RecordingMeta& meta = entry_.meta;
    const bool recording = meta.status == RecordingMeta::Status::recording;
    const bool processing = isProcessing();
    title_->setEnabled(!recording);

    // Start, length and group.
    auto* metaLine = new QWidget(this);
    auto* metaRow = new QHBoxLayout(metaLine);
    metaRow->setContentsMargins(0, 0, 0, 0);
    metaRow->setSpacing(8);
    metaRow->addWidget(secondaryLabel(dateText(meta.startedAt, "yMMMMEEEEdjmm"), metaLine));
    if (meta.durationSec) {
        metaRow->addWidget(secondaryLabel(QStringLiteral("·"), metaLine));
        metaRow->addWidget(secondaryLabel(durationText(*meta.durationSec), metaLine));
    }
    if (meta.group) {
        metaRow->addWidget(secondaryLabel(QStringLiteral("·"), metaLine));
        metaRow->addWidget(symbolLabel("folder", systemColour(SystemColour::secondary), metaLine));
        metaRow->addWidget(secondaryLabel(qstr(*meta.group), metaLine));
    }
    metaRow->addStretch();
    replace(column_, meta_, metaLine);

    // The audio the tracks lack between their files, told as while it was recorded
    // (the window's own line does so for the recording that runs).
    if (!missing_) {
        auto* label = plainLabel({}, this);
        label->setObjectName(QStringLiteral("missingAudio"));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setFont(textFont(TextStyle::callout));
        label->setContentsMargins(10, 6, 10, 6);
        label->setAutoFillBackground(true);
        QPalette tinted = label->palette();
        tinted.setColor(QPalette::Window, systemColour(SystemColour::orange));
        tinted.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(tinted);
        column_->insertWidget(column_->indexOf(meta_) + 1, label);
        missing_ = label;
    }
    const auto missing = recording ? std::nullopt : library::missingAudio(meta);
    missing_->setText(missing ? qstr(*missing + std::string(library::missingAudioEnd(meta.system, meta.mic))) : QString());
    missing_->setVisible(missing.has_value());

    // Playback: the mix is looked for before the failed status.
    const std::filesystem::path mix = entry_.folder / "mix.m4a";
    std::error_code error;
    const bool hasMix = std::filesystem::exists(mix, error);
    QWidget* playback = nullptr;
    if (recording) {
        playback = new QWidget(this);
        auto* line = new QHBoxLayout(playback);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(symbolLabel("record.circle", systemColour(SystemColour::red), playback));
        auto* text = new QLabel(QStringLiteral("Recording in progress…"), playback);
        setTextColour(*text, SystemColour::red);
        line->addWidget(text);
        line->addStretch();
    } else if (processing) {
        playback = new QWidget(this);
        auto* line = new QHBoxLayout(playback);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* spinner = new QProgressBar(playback);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 16);
        line->addWidget(spinner);
        line->addWidget(secondaryLabel(QStringLiteral("Preparing audio…"), playback));
        line->addStretch();
    } else if (hasMix) {
        if (!player_) {
            // Created once per detail; creating and seeking never start playback.
            player_ = services_.makePlayer(mix);
            if (focus_) player_->seek(focus_->startSec);
        }
        playback = qobject_cast<MixPlayerView*>(playback_) ? nullptr : new MixPlayerView(*player_, this);
    } else {
        playback = new QWidget(this);
        auto* column = new QVBoxLayout(playback);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        const bool failed = meta.status == RecordingMeta::Status::failed;
        auto* line = new QHBoxLayout();
        line->addWidget(symbolLabel("exclamationmark.triangle", systemColour(SystemColour::secondary), playback));
        QString problem = QStringLiteral("This recording hasn't been processed yet.");
        if (failed) {
            const auto why = services_.section.library.exportFailure(meta.id);
            problem = why ? QStringLiteral("Couldn't prepare the audio for this recording: ") + qstr(*why)
                          : QStringLiteral("Couldn't prepare the audio for this recording.");
        }
        QLabel* problemLabel = secondaryLabel(problem, playback);
        problemLabel->setWordWrap(true);  // the reason can be long
        line->addWidget(problemLabel, 1);
        line->addStretch();
        column->addLayout(line);
        auto* again = new QPushButton(failed ? QStringLiteral("Try Again") : QStringLiteral("Process Now"), playback);
        connect(again, &QPushButton::clicked, this, [this] { services_.section.library.process(entry_.folder); });
        column->addWidget(again, 0, Qt::AlignLeft);
    }
    if (playback) replace(column_, playback_, playback);

    // Show in File Manager, Move to Trash.
    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto* show = new QPushButton(symbolIcon("folder"), QStringLiteral("Show in File Manager"), buttons);
    connect(show, &QPushButton::clicked, this, [this] {
        const auto alert = [self = QPointer<RecordingDetail>(this)](const std::string& why) {
            if (self) showFailureAlert(self, QStringLiteral("Couldn't Show in File Manager"), qstr(why));
        };
        if (services_.section.library.showInFinder(entry_, alert)) return;
        alert(std::string(diagnostics::noOpenerText));
    });
    buttonRow->addWidget(show);
    buttonRow->addStretch();
    auto* trash = new QPushButton(symbolIcon("trash", systemColour(SystemColour::red)), QStringLiteral("Move to Trash"),
                                  buttons);
    trash->setEnabled(!recording && !services_.section.library.processing().contains(meta.id));
    connect(trash, &QPushButton::clicked, this, &RecordingDetail::confirmTrash);
    buttonRow->addWidget(trash);
    replace(column_, buttons_, buttons);

    // The transcript section of a finished recording.
    const bool withSection = meta.status == RecordingMeta::Status::done && !processing;
    if (!withSection) {
        if (section_) {
            section_->hide();
            section_->deleteLater();
            section_ = nullptr;
        }
        replace(column_, divider_, nullptr);
        return;
    }
    if (!divider_) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        replace(column_, divider_, line);
    }
    if (section_) {
        section_->setEntry(entry_);
    } else {
        section_ = new TranscriptSection(services_.section, entry_, player_.get(), this);
        section_->setFocusRequest(focus_);
        column_->insertWidget(column_->count() - 1, section_, 1);
        section_->show();
    }
}

void RecordingDetail::confirmTrash() {
    if (trashDialog_) trashDialog_->close();
    const platform::Uuid id = entry_.meta.id;
    // The stored title, not the one being edited.
    trashDialog_ = showDestructiveConfirmation(
        this, "Move “" + qstr(entry_.meta.title) + "” to the Trash?",
        QStringLiteral("All audio files of this recording go to the Trash."), QStringLiteral("Move to Trash"), [this, id] {
            try {
                services_.section.library.moveToTrash({id});
            } catch (...) {
                showTrashError(platform::describe(std::current_exception()));
            }
        });
}

void RecordingDetail::showTrashError(const std::string& message) {
    if (trashError_) trashError_->close();
    trashError_ = showFailureAlert(this, QStringLiteral("Couldn't Move to Trash"), qstr(message));
}

}  // namespace quorvane::ui
