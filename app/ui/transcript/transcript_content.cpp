#include "app/ui/transcript/transcript_content.hpp"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/library_model/library.hpp"
#include "app/storage/talk_time.hpp"
#include "app/ui/common/preference_signals.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/transcript/participants_bar.hpp"
#include "app/ui/transcript/segment_list.hpp"
#include "app/ui/transcript/talk_time_view.hpp"

namespace quorvane::ui {

namespace {

using storage::Transcript;

std::unordered_map<Transcript::Speaker, std::string> labelsOf(const Transcript& transcript) {
    std::unordered_map<Transcript::Speaker, std::string> labels;
    for (const Transcript::Segment& segment : transcript.segments)
        labels.emplace(segment.speaker, transcript.label(segment.speaker));
    if (transcript.participants)
        for (const Transcript::Participant& p : *transcript.participants) {
            const auto speaker = Transcript::Speaker::participant(p.number);
            labels.emplace(speaker, transcript.label(speaker));
        }
    return labels;
}

}  // namespace

TranscriptContent::TranscriptContent(library::Library& library, std::shared_ptr<platform::Preferences> preferences,
                                     std::filesystem::path folder, Transcript transcript,
                                     std::optional<double> duration, postprocess::MixPlayerModel* player,
                                     QWidget* parent)
    : QWidget(parent),
      library_(library),
      preferences_(std::move(preferences)),
      duration_(duration),
      player_(player),
      editor_(library, std::move(folder), std::move(transcript)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);

    // The picker: two exclusive buttons at their own size.
    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("View"));
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    auto makeChoice = [&](const QString& title) {
        auto* button = new QToolButton(picker);
        button->setText(title);
        button->setCheckable(true);
        group->addButton(button);
        pickerRow->addWidget(button);
        return button;
    };
    phrasesButton_ = makeChoice(QStringLiteral("Transcript"));
    talkTimeButton_ = makeChoice(QStringLiteral("Talk Time"));
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(phrasesButton_, &QAbstractButton::clicked, this, [this] { setTab(TranscriptTab::phrases); });
    connect(talkTimeButton_, &QAbstractButton::clicked, this, [this] { setTab(TranscriptTab::talkTime); });
    column_->addWidget(picker, 0, Qt::AlignLeft);

    views_ = new QStackedWidget(this);
    phrases_ = new SegmentList(views_);
    phrases_->setPlayer(player_);
    views_->addWidget(phrases_);
    column_->addWidget(views_, 1);

    editor_.onShow = [this] {
        rebuild();
        emit transcriptChanged(editor_.transcript());
    };
    editor_.onError = [this] { showError(); };

    if (preferences_) {
        tab_ = transcriptTab(preferences_->string(transcriptTabKey));
        PreferenceSignals::follow(preferences_, transcriptTabKey, this, [this] {
            const TranscriptTab stored = transcriptTab(preferences_->string(transcriptTabKey));
            if (stored != tab_) {
                tab_ = stored;
                showTab();
            }
        });
    }
    connect(&library_, &library::Library::indexVersionChanged, this, [this] { readTagsIfNeeded(); });
    rebuild();
    showTab();
    // The tags are read after the content is on screen, as a view-bound task would.
    QMetaObject::invokeMethod(this, [this] { readTagsIfNeeded(); }, Qt::QueuedConnection);
}

void TranscriptContent::setTab(TranscriptTab tab) {
    tab_ = tab;
    if (preferences_) preferences_->set(transcriptTabKey, std::string(rawValue(tab)));
    showTab();
}

void TranscriptContent::showTab() {
    phrasesButton_->setChecked(tab_ == TranscriptTab::phrases);
    talkTimeButton_->setChecked(tab_ == TranscriptTab::talkTime);
    if (tab_ == TranscriptTab::phrases) {
        views_->setCurrentWidget(phrases_);
        if (talkTime_) {
            talkTime_->deleteLater();
            talkTime_ = nullptr;
        }
        return;
    }
    if (!talkTime_) {
        talkTime_ = new TalkTimeView(storage::TalkTime(transcript(), duration_), labelsOf(transcript()), player_, views_);
        views_->addWidget(talkTime_);
    }
    views_->setCurrentWidget(talkTime_);
}

void TranscriptContent::rebuild() {
    const Transcript& current = transcript();
    const auto labels = labelsOf(current);

    // Later: the bar may be inside the click that led here.
    if (bar_) {
        bar_->hide();
        bar_->deleteLater();
        bar_ = nullptr;
    }
    if (current.participants && !current.participants->empty()) {
        const storage::TalkTime talk(current, duration_);
        std::optional<double> mySpeech;
        for (const auto& speaker : talk.speakers)
            if (speaker.speaker == Transcript::Speaker::me()) mySpeech = speaker.seconds;
        ParticipantsBar::Actions actions;
        actions.rename = [this](std::int64_t n) { startRenaming(n); };
        actions.merge = [this](std::int64_t from, std::int64_t into) { editor_.merge(from, into); };
        actions.accept = [this](std::int64_t n) { editor_.accept(n); };
        actions.reject = [this](std::int64_t n) { editor_.reject(n); };
        if (player_) actions.play = [this](const Transcript::Speaker& speaker) { playFirstPhrase(speaker); };
        bar_ = new ParticipantsBar(current, *current.participants, mySpeech, tags_, std::move(actions), this);
        column_->insertWidget(1, bar_);
        bar_->show();
    }

    std::vector<std::int64_t> voices;
    if (current.participants)
        for (const auto& p : *current.participants) voices.push_back(p.number);
    SegmentList::Actions actions;
    if (current.participants) actions.rename = [this](std::int64_t n) { startRenaming(n); };
    actions.merge = [this](std::int64_t from, std::int64_t into) { editor_.merge(from, into); };
    actions.moveToOthers = [this](const Transcript::Segment& segment) { editor_.moveToOthers(segment); };
    phrases_->setContent(current.visibleSegments(), labels, std::move(voices), std::move(actions));

    // The talk-time view is drawn from the transcript: built again when shown.
    if (talkTime_) {
        talkTime_->deleteLater();
        talkTime_ = nullptr;
        showTab();
    }
}

void TranscriptContent::readTagsIfNeeded() {
    const std::string key = transcript().id.toString() + "-" + std::to_string(library_.indexVersion());
    if (key == tagsKey_) return;
    tagsKey_ = key;
    tags_ = editor_.readTags();
    rebuild();
}

void TranscriptContent::setFocusRequest(const std::optional<app::TranscriptFocus>& focus) {
    focus_ = focus;
    if (focus && tab_ != TranscriptTab::phrases) setTab(TranscriptTab::phrases);
    phrases_->setFocusRequest(focus);
}

void TranscriptContent::playFirstPhrase(const Transcript::Speaker& speaker) {
    if (!player_) return;
    for (const Transcript::Segment& segment : transcript().visibleSegments())
        if (segment.speaker == speaker) {
            setTab(TranscriptTab::phrases);
            player_->play(segment.start);
            return;
        }
}

void TranscriptContent::startRenaming(std::int64_t number) {
    if (renameDialog_) renameDialog_->close();
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Rename Speaker"));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Rename Speaker"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* message = new QLabel(QStringLiteral(
        "The name is used for this speaker throughout the transcript, and their voice is remembered to suggest the "
        "name in later calls. Use another speaker's name to merge the two."), dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* name = new QLineEdit(dialog);
    name->setPlaceholderText(QStringLiteral("Name"));
    name->setAccessibleName(QStringLiteral("Name"));
    name->setText(qstr(editor_.draftName(number)));
    name->selectAll();
    layout->addWidget(name);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* rename = buttons->addButton(QStringLiteral("Rename"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    rename->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The name is handed on only by "Rename"; the dialog is gone before the correction runs.
    connect(dialog, &QDialog::accepted, this, [this, number, name] {
        const std::string draft = name->text().toStdString();
        QMetaObject::invokeMethod(this, [this, number, draft] { editor_.saveName(number, draft); },
                                  Qt::QueuedConnection);
    });
    renameDialog_ = dialog;
    dialog->setModal(false);
    dialog->show();
    name->setFocus();
}

void TranscriptContent::showError() {
    if (!editor_.saveError()) return;
    if (errorAlert_) {
        errorAlert_->disconnect(this);  // closing it must not clear the new message
        errorAlert_->close();
    }
    auto* alert = showFailureAlert(this, QStringLiteral("Couldn't Change the Speaker"), qstr(*editor_.saveError()));
    connect(alert, &QMessageBox::finished, this, [this] { editor_.clearSaveError(); });
    errorAlert_ = alert;
}

}  // namespace quorvane::ui
