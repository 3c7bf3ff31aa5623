#pragma once

#include <QWidget>

#include <optional>

#include "app/postprocess/player/mix_player_controls.hpp"

class QLabel;
class QSlider;
class QToolButton;

namespace quorvane::ui {

// The control row of a recording's mix: back 15 seconds, play or pause,
// forward 15 seconds, the elapsed time, the position slider and the length.
// While the slider is dragged it and the elapsed time follow the pointer; the
// seek happens once, when the drag ends. Main thread only; the model must
// outlive the view.
class MixPlayerView : public QWidget {
    Q_OBJECT

public:
    explicit MixPlayerView(postprocess::MixPlayerModel& model, QWidget* parent = nullptr);
    ~MixPlayerView() override;

    QSlider* slider() const { return slider_; }

private:
    void refresh();

    postprocess::MixPlayerModel& model_;
    postprocess::MixPlayerControls controls_;
    std::optional<postprocess::MixPlayerModel::ObserverId> observer_;
    QToolButton* back_;
    QToolButton* play_;
    QToolButton* forward_;
    QLabel* elapsed_;
    QSlider* slider_;
    QLabel* length_;
};

}  // namespace quorvane::ui
