#pragma once

#include <optional>
#include <string>

#include "app/postprocess/player/mix_player_model.hpp"

namespace quorvane::postprocess {

// The logic of the player's control row (skip back, play/pause, skip forward, elapsed time,
// position slider, length), kept apart from the widgets that draw it.
class MixPlayerControls {
public:
    static constexpr double skipSeconds = 15;

    struct Button {
        const char* title;   // also the accessible name
        const char* symbol;  // icon name
    };

    explicit MixPlayerControls(MixPlayerModel& model) : model_(model) {}

    static constexpr Button backButton{"Back 15 Seconds", "gobackward.15"};
    static constexpr Button forwardButton{"Forward 15 Seconds", "goforward.15"};
    Button playButton() const;

    void skipBack();
    void skipForward();
    void togglePlayback() { model_.togglePlayback(); }

    // The slider: while the user drags, it and the elapsed text follow the pointer, not the
    // player; the seek happens once, when the drag ends.
    double sliderValue() const { return scrubbing_.value_or(model_.position()); }
    double sliderMaximum() const;
    bool sliderEnabled() const { return model_.duration() != 0; }
    void sliderChanged(double seconds) { scrubbing_ = seconds; }
    void sliderEditingChanged(bool editing);

    std::string elapsedText() const { return timeText(sliderValue()); }
    std::string durationText() const { return timeText(model_.duration()); }

    // "1:05" below an hour (judged before rounding), "1:02:05" from an hour on.
    static std::string timeText(double seconds);

private:
    MixPlayerModel& model_;
    std::optional<double> scrubbing_;
};

}  // namespace quorvane::postprocess
