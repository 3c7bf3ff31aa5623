#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <unordered_map>

#include "app/postprocess/player/mix_player_model.hpp"
#include "app/storage/talk_time.hpp"

namespace quorvane::ui {

// How much each speaker talked (a share bar, a percentage and a duration,
// plus the call's silence) and when (a timeline per speaker with a playhead;
// a click plays from there). It computes nothing: it draws the talk time it is
// given and drives the player. Main thread only.
class TalkTimeView : public QWidget {
    Q_OBJECT

public:
    using Labels = std::unordered_map<storage::Transcript::Speaker, std::string>;

    // The player, when given, must outlive the view.
    TalkTimeView(storage::TalkTime talk, Labels labels, postprocess::MixPlayerModel* player,
                 QWidget* parent = nullptr);
    ~TalkTimeView() override;

private:
    postprocess::MixPlayerModel* player_;
    std::optional<postprocess::MixPlayerModel::ObserverId> observer_;
};

}  // namespace quorvane::ui
