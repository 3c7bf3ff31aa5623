#include "app/postprocess/player/mix_player_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/number_description.hpp"

namespace quorvane::postprocess {

MixPlayerControls::Button MixPlayerControls::playButton() const {
    return model_.isPlaying() ? Button{"Pause", "pause.fill"} : Button{"Play", "play.fill"};
}

void MixPlayerControls::skipBack() {
    model_.seek(std::min(std::max(model_.position() - skipSeconds, 0.0), model_.duration()));
}

void MixPlayerControls::skipForward() {
    model_.seek(std::min(std::max(model_.position() + skipSeconds, 0.0), model_.duration()));
}

double MixPlayerControls::sliderMaximum() const {
    // A length that is not a finite number would give the slider no range.
    const double duration = model_.duration();
    return std::isfinite(duration) ? std::max(duration, 1.0) : 1.0;
}

void MixPlayerControls::sliderEditingChanged(bool editing) {
    if (editing || !scrubbing_) return;
    const double target = *scrubbing_;
    scrubbing_.reset();
    model_.seek(target);
}

std::string MixPlayerControls::timeText(double seconds) { return platform::durationText(seconds); }

}  // namespace quorvane::postprocess
