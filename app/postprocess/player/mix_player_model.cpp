#include "app/postprocess/player/mix_player_model.hpp"

#include <cmath>
#include <vector>

#include "app/postprocess/player/pulse_player.hpp"

namespace quorvane::postprocess {

MixPlayerModel::MixPlayerModel(std::shared_ptr<Player> player)
    : player_(std::move(player)), self_(std::make_shared<MixPlayerModel*>(this)) {
    std::weak_ptr<MixPlayerModel*> weak = self_;
    observer_ = player_->addPeriodicTimeObserver(updateInterval, [weak](double seconds) {
        if (auto self = weak.lock()) (*self)->update(seconds);
    });
    // The completion keeps the player alive until it ran, but not the model.
    player_->loadDuration([weak, keep = player_](std::optional<double> seconds) {
        auto self = weak.lock();
        if (!self || !seconds || !std::isfinite(*seconds) || *seconds < 0) return;
        MixPlayerModel& model = **self;
        model.set(model.duration_, *seconds, Property::duration);
        // A seek made before the length was known may have been clamped by the player.
        if (model.hasStarted_ && !model.isPlaying_) model.seek(model.position_);
    });
}

std::unique_ptr<MixPlayerModel> MixPlayerModel::forFile(const std::filesystem::path& file, MainQueue mainQueue) {
    return std::make_unique<MixPlayerModel>(std::make_shared<PulsePlayer>(file, std::move(mainQueue)));
}

MixPlayerModel::~MixPlayerModel() {
    if (observer_) player_->removeTimeObserver(*observer_);
}

void MixPlayerModel::update(double seconds) {
    set(position_, seconds, Property::position);
    set(isPlaying_, player_->timeControlStatus() != Player::TimeControlStatus::paused, Property::isPlaying);
}

void MixPlayerModel::togglePlayback() {
    if (isPlaying_) {
        player_->pause();
    } else {
        if (duration_ > 0 && position_ >= duration_ - updateInterval) seek(0);
        player_->play();
        set(hasStarted_, true, Property::hasStarted);
    }
    // At once, without waiting for the player; the next report corrects it.
    set(isPlaying_, !isPlaying_, Property::isPlaying);
}

void MixPlayerModel::seek(double seconds) {
    set(position_, seconds, Property::position);
    set(hasStarted_, true, Property::hasStarted);
    player_->seek(std::round(seconds * timescale) / timescale);
}

void MixPlayerModel::play(double fromSeconds) {
    seek(fromSeconds);
    player_->play();
    set(isPlaying_, true, Property::isPlaying);
}

void MixPlayerModel::stop() {
    player_->pause();
    set(isPlaying_, false, Property::isPlaying);
    if (observer_) {
        player_->removeTimeObserver(*observer_);
        observer_.reset();
    }
}

MixPlayerModel::ObserverId MixPlayerModel::observe(Observer observer) {
    observers_.emplace(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void MixPlayerModel::removeObserver(ObserverId id) { observers_.erase(id); }

void MixPlayerModel::notify(Property property) {
    // A copy: an observer may remove itself.
    std::vector<Observer> current;
    for (const auto& [id, observer] : observers_) current.push_back(observer);
    for (const auto& observer : current) observer(property);
}

}  // namespace quorvane::postprocess
