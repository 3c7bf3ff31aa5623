#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/app/transcript_focus.hpp"
#include "app/postprocess/player/mix_player_model.hpp"
#include "app/storage/transcript.hpp"
#include "app/ui/transcript/participant_control.hpp"
#include "app/ui/transcript/transcript_editor.hpp"
#include "app/ui/transcript/transcript_tab.hpp"

class QAbstractButton;
class QStackedWidget;
class QVBoxLayout;

namespace platform {
class Preferences;
}

namespace quorvane::library {
class Library;
}

namespace quorvane::ui {

class SegmentList;

// One loaded transcript: the view picker ("Transcript", "Talk Time"), the
// participants bar, and the phrase list or the talk-time view. Every speaker
// correction goes through its editor; the rename dialog and the error alert
// open without blocking. Main thread only.
class TranscriptContent : public QWidget {
    Q_OBJECT

public:
    // The player, when given, must outlive the content.
    TranscriptContent(library::Library& library, std::shared_ptr<platform::Preferences> preferences,
                      std::filesystem::path folder, storage::Transcript transcript, std::optional<double> duration,
                      postprocess::MixPlayerModel* player, QWidget* parent = nullptr);

    const storage::Transcript& transcript() const { return editor_.transcript(); }
    TranscriptTab tab() const { return tab_; }
    const ParticipantTags& tags() const { return tags_; }

    // A request to show a phrase: switches to the phrase list, which moves to it.
    void setFocusRequest(const std::optional<app::TranscriptFocus>& focus);
    void startRenaming(std::int64_t number);
    void playFirstPhrase(const storage::Transcript::Speaker& speaker);

    QDialog* renameDialog() const { return renameDialog_; }
    QMessageBox* errorAlert() const { return errorAlert_; }

signals:
    // The shown transcript was replaced by a written correction.
    void transcriptChanged(const storage::Transcript& transcript);

private:
    void setTab(TranscriptTab tab);
    void showTab();
    void rebuild();
    void readTagsIfNeeded();
    void showError();

    library::Library& library_;
    std::shared_ptr<platform::Preferences> preferences_;
    std::optional<double> duration_;
    postprocess::MixPlayerModel* player_;
    TranscriptEditor editor_;
    TranscriptTab tab_ = TranscriptTab::phrases;
    ParticipantTags tags_;
    std::optional<std::string> tagsKey_;
    std::optional<app::TranscriptFocus> focus_;

    QVBoxLayout* column_;
    QAbstractButton* phrasesButton_;
    QAbstractButton* talkTimeButton_;
    QWidget* bar_ = nullptr;
    QStackedWidget* views_;
    SegmentList* phrases_;
    QWidget* talkTime_ = nullptr;
    QPointer<QDialog> renameDialog_;
    QPointer<QMessageBox> errorAlert_;
};

}  // namespace quorvane::ui
