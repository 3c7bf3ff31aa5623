#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/postprocess/player/player.hpp"

namespace quorvane::postprocess {

// The player of one recording's mix, shared by the views that show the recording: play,
// pause, seek, and the position and length they follow. Main thread only.
class MixPlayerModel {
public:
    enum class Property { isPlaying, position, duration, hasStarted };
    using Observer = std::function<void(Property changed)>;
    using ObserverId = std::uint64_t;

    static constexpr double updateInterval = 0.25;  // seconds between position reports
    static constexpr double timescale = 600;         // seeks are made in 1/600 s

    // Registers the periodic observer and starts loading the length. Never fails: an
    // unreadable file leaves the duration at 0.
    explicit MixPlayerModel(std::shared_ptr<Player> player);
    // The model of a recording's "mix.m4a", played through the sound server.
    static std::unique_ptr<MixPlayerModel> forFile(const std::filesystem::path& file, MainQueue mainQueue);
    ~MixPlayerModel();
    MixPlayerModel(const MixPlayerModel&) = delete;
    MixPlayerModel& operator=(const MixPlayerModel&) = delete;

    bool isPlaying() const { return isPlaying_; }
    double position() const { return position_; }
    double duration() const { return duration_; }
    // False until the first play or seek; until then views mark no current place.
    bool hasStarted() const { return hasStarted_; }

    // Pauses when playing; otherwise plays, from 0 when at (or within 0.25 s of) the end.
    void togglePlayback();
    void seek(double seconds);
    // Seeks there and plays; never rewinds to the start, never pauses.
    void play(double fromSeconds);
    // Pauses and stops the position reports.
    void stop();

    // Called when a property's value changes (an equal value notifies nobody).
    ObserverId observe(Observer observer);
    void removeObserver(ObserverId id);

private:
    void update(double seconds);
    template <typename T>
    void set(T& field, T value, Property property) {
        if (field == value) return;
        field = value;
        notify(property);
    }
    void notify(Property property);

    std::shared_ptr<Player> player_;
    std::optional<Player::ObserverToken> observer_;
    std::shared_ptr<MixPlayerModel*> self_;  // callbacks hold it weakly
    bool isPlaying_ = false;
    double position_ = 0;
    double duration_ = 0;
    bool hasStarted_ = false;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserverId_ = 1;
};

}  // namespace quorvane::postprocess
