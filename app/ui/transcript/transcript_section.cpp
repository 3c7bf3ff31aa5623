#include "app/ui/transcript/transcript_section.hpp"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/library_model/library.hpp"
#include "app/transcription/transcription_queue.hpp"
#include "app/transcription/whisper_language.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/transcript/job_row.hpp"
#include "app/ui/transcript/transcript_body.hpp"
#include "app/ui/transcript/transcript_choice.hpp"

namespace quorvane::ui {

std::optional<std::filesystem::path> pickSaveFileWithDialog(QWidget* parent, const std::string& filter,
                                                            const std::string& suffix, const std::string& proposed) {
    QFileDialog dialog(parent, QStringLiteral("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qstr(filter));
    dialog.setDefaultSuffix(qstr(suffix));
    dialog.selectFile(qstr(proposed));
    // Qt's own size for it is taller than a small screen.
    dialog.resize(dialog.sizeHint().boundedTo(dialog.screen()->availableGeometry().size()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

namespace {

using storage::RecordingMeta;
using transcription::EngineKind;
using transcription::WhisperLanguage;

// A run whose reference meta.json couldn't take (a full disk): nothing on disk tells of it.
std::string unrecordedText(const transcription::TranscriptionQueue::Unrecorded& run) {
    if (run.reference.status == RecordingMeta::TranscriptRef::Status::failed) {
        std::string text = TranscriptBody::failureText(run.reference);
        if (!text.ends_with('.')) text += '.';
        return text + " Its meta.json couldn't be written either: " + run.why;
    }
    return "The transcript was made, but meta.json couldn't be written, so it is shown after the next start: " + run.why;
}

const char* formatTitle(storage::TranscriptExport::Format format) {
    switch (format) {
    case storage::TranscriptExport::Format::markdown: return "Markdown…";
    case storage::TranscriptExport::Format::text: return "Plain Text…";
    case storage::TranscriptExport::Format::srt: return "Subtitles (SRT)…";
    }
    return "";
}

}  // namespace

TranscriptSection::TranscriptSection(Services services, storage::RecordingStore::Entry entry,
                                     postprocess::MixPlayerModel* player, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), entry_(std::move(entry)), player_(player) {
    if (!services_.pickSaveFile)
        services_.pickSaveFile = [this](const std::string& filter, const std::string& suffix, const std::string& name) {
            return pickSaveFileWithDialog(this, filter, suffix, name);
        };
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    notTranscribed_ = new QLabel(QStringLiteral("Not transcribed yet."), this);
    setTextColour(*notTranscribed_, SystemColour::secondary);
    notTranscribed_->setWordWrap(true);
    column_->addWidget(notTranscribed_);
    column_->addStretch();

    connect(&services_.queue, &transcription::TranscriptionQueue::jobsChanged, this, &TranscriptSection::jobsChanged);
    connect(&services_.queue, &transcription::TranscriptionQueue::unrecordedChanged, this, &TranscriptSection::refresh);
    connect(&services_.library, &library::Library::forgottenPeopleChanged, this, &TranscriptSection::refresh);
    if (services_.preferences)
        for (const std::string_view key : {transcription::WhisperLanguage::languageKey,
                                           transcription::WhisperLanguage::enabledKey, transcription::defaultEngineKey})
            PreferenceSignals::follow(services_.preferences, std::string(key), this, [this] { refresh(); });
    refresh();
}

std::vector<RecordingMeta::TranscriptRef> TranscriptSection::refs() const {
    return entry_.meta.transcripts.value_or(std::vector<RecordingMeta::TranscriptRef>{});
}

void TranscriptSection::setEntry(storage::RecordingStore::Entry entry) {
    const auto newest = [](const storage::RecordingStore::Entry& e) -> std::optional<platform::Uuid> {
        if (!e.meta.transcripts || e.meta.transcripts->empty()) return std::nullopt;
        return e.meta.transcripts->back().id;
    };
    const bool newRun = newest(entry) != newest(entry_);
    entry_ = std::move(entry);
    if (newRun) selected_ = newest(entry_);
    refresh();
}

void TranscriptSection::setFocusRequest(const std::optional<app::TranscriptFocus>& focus) {
    focus_ = focus;
    if (focus) selected_ = focus->transcriptID;
    refresh();
    if (body_) {
        const auto shown = TranscriptChoice::shownRef(refs(), selected_);
        body_->setFocusRequest(focus && shown && focus->transcriptID == shown->id ? focus : std::nullopt);
    }
}

void TranscriptSection::jobsChanged() {
    // Progress alone redraws the job rows only, so an open menu above them stays open.
    std::vector<platform::Uuid> ids;
    for (const auto& job : services_.queue.jobs()) ids.push_back(job.id);
    if (ids == jobIDs_) {
        showJobs();
    } else {
        refresh();
    }
}

void TranscriptSection::showJobs() {
    if (jobs_) {
        jobs_->hide();
        jobs_->deleteLater();  // a row may be inside the click that led here
    }
    jobs_ = new QWidget(this);
    auto* rows = new QVBoxLayout(jobs_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    const auto& all = services_.queue.jobs();
    for (const auto& job : services_.queue.jobs(entry_.meta.id)) {
        const bool isFirst = !all.empty() && all.front().id == job.id;
        rows->addWidget(new JobRow(job, isFirst, [this, job] { services_.queue.cancel(job); }, jobs_));
    }
    column_->insertWidget(column_->indexOf(rows_) + 1, jobs_);
    jobs_->show();
}

void TranscriptSection::refresh() {
    jobIDs_.clear();
    for (const auto& job : services_.queue.jobs()) jobIDs_.push_back(job.id);
    const auto& preferences = services_.preferences;
    auto stored = [&](std::string_view key, const char* fallback) {
        return preferences ? preferences->string(key).value_or(fallback) : std::string(fallback);
    };
    const EngineKind preferred = transcription::engineKindFromRawValue(stored(transcription::defaultEngineKey, "whisper"))
                                     .value_or(EngineKind::whisper);
    const bool downloaded = services_.isWhisperDownloaded && services_.isWhisperDownloaded();
    const EngineKind engine = TranscriptChoice::engine(preferred, downloaded);
    const auto language = transcription::WhisperLanguage::current(stored(transcription::WhisperLanguage::languageKey, "en"),
                                                                   stored(transcription::WhisperLanguage::enabledKey, "en"));
    const bool systemCanRun = TranscriptChoice::systemEngineCanRun(language);
    const auto allRefs = refs();
    const auto shown = TranscriptChoice::shownRef(allRefs, selected_);
    const auto jobs = services_.queue.jobs(entry_.meta.id);

    // Later: a row may be inside the click that led here.
    if (rows_) {
        rows_->hide();
        rows_->deleteLater();
    }
    rows_ = new QWidget(this);
    auto* rows = new QVBoxLayout(rows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    // Header.
    auto* header = new QWidget(rows_);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Transcript"), header);
    title->setFont(textFont(TextStyle::headline));
    headerRow->addWidget(title);
    headerRow->addStretch();

    const std::vector<std::string> enabled =
        WhisperLanguage::enabled(stored(transcription::WhisperLanguage::enabledKey, "en"));
    auto* languages = new QToolButton(header);
    languages->setPopupMode(QToolButton::InstantPopup);
    languages->setText(language ? buttonText(qstr(TranscriptChoice::languageName(*language)))
                                : QStringLiteral("Auto-detect"));
    languages->setToolTip(enabled.size() >= 2 ? QStringLiteral("Language of the call. Auto-detect suits calls that mix "
                                                               "languages, but can mistake the language.")
                                              : QStringLiteral("Language of the call. Add more languages in Settings."));
    auto* menu = new QMenu(languages);
    auto* choices = new QActionGroup(menu);
    auto addChoice = [&](const QString& text, const std::string& value, bool checked) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        choices->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] {
            if (services_.preferences) services_.preferences->set(transcription::WhisperLanguage::languageKey, value);
        });
    };
    if (enabled.size() >= 2) addChoice(QStringLiteral("Auto-detect"), "auto", !language);
    for (const std::string& code : enabled)
        addChoice(buttonText(qstr(TranscriptChoice::languageName(code))), code, language == code);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Add Languages in Settings…")), &QAction::triggered, this, [this] {
        if (services_.openSettings) services_.openSettings();
    });
    languages->setMenu(menu);
    headerRow->addWidget(languages);

    auto* transcribe =
        new QPushButton("Transcribe with " + qstr(transcription::displayName(engine)), header);
    transcribe->setEnabled(services_.queue.canRun(engine, entry_) && (engine != EngineKind::apple || systemCanRun));
    transcribe->setToolTip(!downloaded && preferred == EngineKind::whisper
                               ? "Until the Whisper model is downloaded in Settings, recordings are transcribed with " +
                                     qstr(transcription::displayName(EngineKind::apple)) + "."
                               : QStringLiteral("The engine is chosen in Settings."));
    connect(transcribe, &QPushButton::clicked, this, [this, engine] { services_.queue.enqueue(entry_, engine); });
    headerRow->addWidget(transcribe);
    rows->addWidget(header);

    // The system engine cannot take the chosen language.
    if (engine == EngineKind::apple && !systemCanRun) {
        auto* warning = new QWidget(rows_);
        auto* line = new QHBoxLayout(warning);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addStretch();
        auto* text = new QLabel(qstr(transcription::displayName(EngineKind::apple)) + " transcribes English only.", warning);
        text->setFont(textFont(TextStyle::callout));
        setTextColour(*text, SystemColour::secondary);
        line->addWidget(text);
        auto* settings = new QPushButton(QStringLiteral("Switch to Whisper in Settings"), warning);
        settings->setFlat(true);
        settings->setFont(textFont(TextStyle::callout));
        setTextColour(*settings, SystemColour::blue);
        settings->setCursor(Qt::PointingHandCursor);
        connect(settings, &QPushButton::clicked, this, [this] {
            if (services_.openSettings) services_.openSettings();
        });
        line->addWidget(settings);
        rows->addWidget(warning);
    }

    // Which run.
    if (shown) {
        auto* choice = new QWidget(rows_);
        auto* line = new QHBoxLayout(choice);
        line->setContentsMargins(0, 0, 0, 0);
        if (allRefs.size() == 1) {
            auto* only = new QLabel(qstr(TranscriptChoice::runTitle(*shown)), choice);
            only->setTextFormat(Qt::PlainText);
            setTextColour(*only, SystemColour::secondary);
            line->addWidget(only);
        } else {
            auto* picker = new QComboBox(choice);
            picker->setAccessibleName(QStringLiteral("Transcript"));
            picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            for (auto ref = allRefs.rbegin(); ref != allRefs.rend(); ++ref) {
                picker->addItem(qstr(TranscriptChoice::runTitle(*ref)), qstr(ref->id.toString()));
                if (ref->id == shown->id) picker->setCurrentIndex(picker->count() - 1);
            }
            connect(picker, &QComboBox::activated, this, [this, picker](int index) {
                selected_ = platform::Uuid::parse(picker->itemData(index).toString().toStdString());
                QMetaObject::invokeMethod(this, &TranscriptSection::refresh, Qt::QueuedConnection);
            });
            line->addWidget(picker);
        }
        line->addStretch();
        if (shown->status == RecordingMeta::TranscriptRef::Status::done) line->addWidget(makeExportMenu(*shown));
        rows->addWidget(choice);
    }

    column_->insertWidget(0, rows_);
    rows_->show();
    showJobs();

    // The body, kept while its run and the forgotten people stay the same.
    const std::string key =
        shown ? shown->id.toString() + "-" + std::to_string(services_.library.forgottenPeople()) : std::string();
    if (key != bodyKey_) {
        if (body_) {
            body_->hide();
            body_->deleteLater();
            body_ = nullptr;
        }
        bodyKey_ = key;
        if (shown) {
            const RecordingMeta::TranscriptRef ref = *shown;
            body_ = new TranscriptBody(services_.library, services_.preferences, ref, entry_.folder,
                                       entry_.meta.durationSec, player_,
                                       [this, ref] { services_.queue.enqueue(entry_, TranscriptChoice::retryEngine(ref)); },
                                       this);
            body_->setFocusRequest(focus_ && focus_->transcriptID == ref.id ? focus_ : std::nullopt);
            column_->insertWidget(column_->indexOf(jobs_) + 1, body_, 1);
            body_->show();
        }
    }
    const auto unrecorded = services_.queue.unrecorded(entry_.meta.id);
    notTranscribed_->setText(unrecorded ? qstr(unrecordedText(*unrecorded)) : QStringLiteral("Not transcribed yet."));
    notTranscribed_->setVisible((unrecorded || !shown) && jobs.empty());
}

QWidget* TranscriptSection::makeExportMenu(const RecordingMeta::TranscriptRef& ref) {
    auto* button = new QToolButton(rows_);
    button->setText(QStringLiteral("Export"));
    button->setIcon(symbolIcon("square.and.arrow.up"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(QStringLiteral("Save the transcript as a file or copy it"));
    auto* menu = new QMenu(button);
    for (const auto format : storage::TranscriptExport::allFormats)
        connect(menu->addAction(QString::fromUtf8(formatTitle(format))), &QAction::triggered, this, [this, ref, format] {
            // From the section's own turn of the event loop: the save dialog runs a loop of its
            // own, in which a rebuild may delete this menu.
            QMetaObject::invokeMethod(
                this,
                [this, ref, format, entry = entry_] {
                    if (auto error = TranscriptSaving::save(services_.library, entry, ref, format, services_.pickSaveFile))
                        exportFailed(std::move(*error));
                },
                Qt::QueuedConnection);
        });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Copy as Text")), &QAction::triggered, this, [this, ref] {
        std::string text;
        if (auto error = TranscriptSaving::plainText(services_.library, entry_, ref, text)) {
            exportFailed(std::move(*error));
            return;
        }
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(qstr(text));
    });
    button->setMenu(menu);
    return button;
}

void TranscriptSection::exportFailed(std::string message) {
    if (exportAlert_) {
        exportAlert_->disconnect(this);  // closing it must not clear the new message
        exportAlert_->close();
    }
    exportError_ = std::move(message);
    auto* alert = showFailureAlert(this, QStringLiteral("Couldn't Export the Transcript"), qstr(*exportError_));
    connect(alert, &QMessageBox::finished, this, [this] { exportError_.reset(); });
    exportAlert_ = alert;
}

}  // namespace quorvane::ui
