#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app/transcript_focus.hpp"
#include "app/postprocess/player/mix_player_model.hpp"
#include "app/storage/transcript.hpp"
#include "app/ui/transcript/segment_follow.hpp"

class QLabel;
class QListView;
class QStackedLayout;

namespace quorvane::ui {

class SegmentListModel;

// The phrases of a transcript, one row each with its time, speaker and text,
// in step with the recording's playback: the phrase under the playhead is
// highlighted and, while the mix plays, centred; a click plays from a phrase;
// a focus request brings its phrase into the middle. Its context menu carries
// the corrections of one phrase, which the caller performs. Main thread only.
class SegmentList : public QWidget {
    Q_OBJECT

public:
    using Segment = storage::Transcript::Segment;
    using Speaker = storage::Transcript::Speaker;
    using Labels = std::unordered_map<Speaker, std::string>;

    struct Actions {
        std::function<void(std::int64_t number)> rename;  // empty: no rename items
        std::function<void(std::int64_t from, std::int64_t into)> merge;
        std::function<void(const Segment&)> moveToOthers;
    };

    explicit SegmentList(QWidget* parent = nullptr);
    ~SegmentList() override;

    // `segments` in ascending start order; `voices` the participant numbers
    // that phrases can be merged into, in menu order.
    void setContent(std::vector<Segment> segments, Labels labels, std::vector<std::int64_t> voices, Actions actions);
    // None: the rows offer no playback. The player must outlive this list or
    // be replaced first.
    void setPlayer(postprocess::MixPlayerModel* player);
    void setFocusRequest(const std::optional<app::TranscriptFocus>& focus);

    // The row the highlight is on; for tests and accessibility.
    std::optional<std::size_t> highlightedRow() const;
    QListView* view() const { return view_; }

    // The phrase's start as the list shows it: "1:05", "60:00", "1:00:00".
    static QString timeText(double seconds);
    // The text with spaces and tabs trimmed from both ends; line breaks stay.
    static QString trimmedText(const std::string& text);

private:
    void playerChanged();
    void showMenu(const QPoint& at);
    void play(const Segment& segment);
    void refreshHighlight();

    QStackedLayout* stack_;
    QLabel* empty_;
    QListView* view_;
    SegmentListModel* model_;
    std::vector<Segment> segments_;
    Labels labels_;
    std::vector<std::int64_t> voices_;
    Actions actions_;
    postprocess::MixPlayerModel* player_ = nullptr;
    std::optional<postprocess::MixPlayerModel::ObserverId> observer_;
    bool updatePending_ = false;
    std::optional<app::TranscriptFocus> focus_;
    SegmentFollow follow_;
    std::optional<std::size_t> current_;      // under the playhead
    std::optional<std::size_t> highlighted_;  // current, else focused
};

}  // namespace quorvane::ui
