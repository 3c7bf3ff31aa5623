#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app/transcript_focus.hpp"
#include "app/postprocess/player/mix_player_model.hpp"
#include "app/storage/recording_meta.hpp"

namespace platform {
class Preferences;
}

namespace quorvane::library {
class Library;
}

namespace quorvane::ui {

class TranscriptContent;

// One transcription run of a recording: a failed run as its failure with
// "Try Again", a finished one as its transcript, read from its document the
// first time the body is shown and never again (a failed read stays shown).
// The section makes a new body for a new identity. Main thread only.
class TranscriptBody : public QWidget {
    Q_OBJECT

public:
    TranscriptBody(library::Library& library, std::shared_ptr<platform::Preferences> preferences,
                   storage::RecordingMeta::TranscriptRef ref, std::filesystem::path folder,
                   std::optional<double> duration, postprocess::MixPlayerModel* player,
                   std::function<void()> retry, QWidget* parent = nullptr);

    void setFocusRequest(const std::optional<app::TranscriptFocus>& focus);
    // Present once the document is read.
    TranscriptContent* content() const { return content_; }

    // "<engine> couldn't transcribe this recording: <error>", the engine named
    // as the user knows it or by its stored id.
    static std::string failureText(const storage::RecordingMeta::TranscriptRef& ref);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void showProblem(const QString& text);

    library::Library& library_;
    std::shared_ptr<platform::Preferences> preferences_;
    storage::RecordingMeta::TranscriptRef ref_;
    std::filesystem::path folder_;
    std::optional<double> duration_;
    postprocess::MixPlayerModel* player_;
    std::optional<app::TranscriptFocus> focus_;
    bool loaded_ = false;
    TranscriptContent* content_ = nullptr;
};

}  // namespace quorvane::ui
