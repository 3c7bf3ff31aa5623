#pragma once

#include <filesystem>
#include <memory>
#include <thread>

#include "app/postprocess/player/player.hpp"

namespace quorvane::postprocess {

// Plays one audio file through the PulseAudio server (decoded with FFmpeg) on a worker
// thread of its own; reports reach the main queue. Playback errors end playback quietly,
// as a paused player at the position reached.
class PulsePlayer : public Player {
public:
    PulsePlayer(std::filesystem::path file, MainQueue mainQueue);
    // Stops playback and the worker; reports still queued are dropped.
    ~PulsePlayer() override;
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    void play() override;
    void pause() override;
    TimeControlStatus timeControlStatus() const override;
    void seek(double seconds) override;
    ObserverToken addPeriodicTimeObserver(double interval, TimeObserver observer) override;
    void removeTimeObserver(ObserverToken token) override;
    void loadDuration(DurationCompletion completion) override;

private:
    struct Shared;
    void run(std::filesystem::path file);

    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace quorvane::postprocess
