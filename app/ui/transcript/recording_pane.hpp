#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/app/transcript_focus.hpp"
#include "app/postprocess/player/mix_player_model.hpp"
#include "app/storage/recording_store.hpp"
#include "app/ui/transcript/transcript_section.hpp"

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace quorvane::ui {

class RecordingDetail;

// The detail column of the recordings window: the selected recording, looked
// up in the library at each change, with its title, start, length and group,
// its playback, "Show in File Manager" and "Move to Trash", and the
// transcript section of a finished recording; "Select a Recording" when there
// is none. Main thread only.
class RecordingPane : public QWidget {
    Q_OBJECT

public:
    struct Services {
        TranscriptSection::Services section;
        // The player of a recording's mix; the sound server's when empty.
        std::function<std::unique_ptr<postprocess::MixPlayerModel>(const std::filesystem::path& mix)> makePlayer;
    };

    explicit RecordingPane(Services services, QWidget* parent = nullptr);
    ~RecordingPane() override;

    // The selected recording (none when not exactly one is) and the window's focus.
    void showRecording(const std::optional<platform::Uuid>& recordingID, const std::optional<app::TranscriptFocus>& focus);
    RecordingDetail* detail() const { return detail_; }

private:
    void refresh();

    Services services_;
    std::optional<platform::Uuid> recordingID_;
    std::optional<app::TranscriptFocus> focus_;
    QStackedLayout* stack_;
    QWidget* empty_;
    RecordingDetail* detail_ = nullptr;
};

// One recording. Its identity is the recording: another one gets a new
// detail, without a player. The title is saved on Return and when the
// detail goes away, never per keystroke.
class RecordingDetail : public QWidget {
    Q_OBJECT

public:
    RecordingDetail(RecordingPane::Services& services, storage::RecordingStore::Entry entry,
                    std::optional<app::TranscriptFocus> focus, QWidget* parent = nullptr);
    ~RecordingDetail() override;

    const storage::RecordingStore::Entry& entry() const { return entry_; }
    // The library reloaded: the same recording, perhaps changed.
    void setEntry(storage::RecordingStore::Entry entry);
    void setFocusRequest(const std::optional<app::TranscriptFocus>& focus);

    postprocess::MixPlayerModel* player() const { return player_.get(); }
    TranscriptSection* section() const { return section_; }
    QLineEdit* titleField() const { return title_; }

private:
    void refresh();
    bool isProcessing() const;
    void confirmTrash();
    void showTrashError(const std::string& message);

    RecordingPane::Services& services_;
    storage::RecordingStore::Entry entry_;
    std::optional<app::TranscriptFocus> focus_;
    std::unique_ptr<postprocess::MixPlayerModel> player_;
    QLineEdit* title_;
    QWidget* meta_ = nullptr;
    QLabel* missing_ = nullptr;
    QWidget* playback_ = nullptr;
    QWidget* buttons_ = nullptr;
    QWidget* divider_ = nullptr;
    TranscriptSection* section_ = nullptr;
    QVBoxLayout* column_;
    QPointer<QMessageBox> trashDialog_;
    QPointer<QMessageBox> trashError_;
};

}  // namespace quorvane::ui
