#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app/transcript_focus.hpp"
#include "app/postprocess/player/mix_player_model.hpp"
#include "app/storage/recording_store.hpp"
#include "app/transcription/engine_kind.hpp"
#include "app/ui/transcript/transcript_saving.hpp"

class QVBoxLayout;

namespace platform {
class Preferences;
}

namespace quorvane::library {
class Library;
}

namespace quorvane::transcription {
class TranscriptionQueue;
}

namespace quorvane::ui {

class TranscriptBody;

// The save dialog of an export: Qt's file dialog, within the screen. None when cancelled.
std::optional<std::filesystem::path> pickSaveFileWithDialog(QWidget* parent, const std::string& filter,
                                                            const std::string& suffix, const std::string& proposed);

// Where the user starts a transcription of a finished recording and reads
// its results: engine and language, the queued jobs, the choice of run, the
// export menu and the body of the run on display. Rebuilt from the queue, the
// library and three preferences whenever they change. Main thread only.
class TranscriptSection : public QWidget {
    Q_OBJECT

public:
    struct Services {
        library::Library& library;
        transcription::TranscriptionQueue& queue;
        std::function<bool()> isWhisperDownloaded;
        std::shared_ptr<platform::Preferences> preferences;
        std::function<void()> openSettings;
        // The save dialog of an export; a QFileDialog when empty.
        SaveFilePicker pickSaveFile;
    };

    // The player, when given, must outlive the section.
    TranscriptSection(Services services, storage::RecordingStore::Entry entry, postprocess::MixPlayerModel* player,
                      QWidget* parent = nullptr);

    // The recording as the library now has it: a run that finished is shown.
    void setEntry(storage::RecordingStore::Entry entry);
    void setFocusRequest(const std::optional<app::TranscriptFocus>& focus);

    std::optional<std::string> exportError() const { return exportError_; }
    TranscriptBody* body() const { return body_; }

private:
    void refresh();
    void jobsChanged();
    void showJobs();
    QWidget* makeHeader(transcription::EngineKind engine, const std::optional<std::string>& language);
    QWidget* makeExportMenu(const storage::RecordingMeta::TranscriptRef& ref);
    void exportFailed(std::string message);
    std::vector<storage::RecordingMeta::TranscriptRef> refs() const;

    Services services_;
    storage::RecordingStore::Entry entry_;
    postprocess::MixPlayerModel* player_;
    std::optional<app::TranscriptFocus> focus_;
    std::optional<platform::Uuid> selected_;
    std::optional<std::string> exportError_;
    QPointer<QMessageBox> exportAlert_;

    QVBoxLayout* column_;
    QWidget* rows_ = nullptr;  // header, warning and choice of run, built anew
    QWidget* jobs_ = nullptr;  // the job rows, built anew at each change of the queue
    std::vector<platform::Uuid> jobIDs_;  // of the whole queue, at the last full build
    TranscriptBody* body_ = nullptr;
    std::string bodyKey_;
    QLabel* notTranscribed_;
};

}  // namespace quorvane::ui
