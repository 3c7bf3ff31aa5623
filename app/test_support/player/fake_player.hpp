#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/postprocess/player/player.hpp"

namespace quorvane::postprocess {

// A player that does nothing by itself: it records the calls it gets, and the test moves
// time, status and the length load forward.
class FakePlayer : public Player {
public:
    void play() override {
        calls.push_back("play");
        status = TimeControlStatus::playing;
    }
    void pause() override {
        calls.push_back("pause");
        status = TimeControlStatus::paused;
    }
    TimeControlStatus timeControlStatus() const override { return status; }
    void seek(double seconds) override {
        calls.push_back("seek " + std::to_string(seconds));
        seeks.push_back(seconds);
    }
    ObserverToken addPeriodicTimeObserver(double interval, TimeObserver observer) override {
        observerInterval = interval;
        timeObserver = std::move(observer);
        return ++lastToken;
    }
    void removeTimeObserver(ObserverToken token) override {
        calls.push_back("remove observer " + std::to_string(token));
        if (token == lastToken) timeObserver = nullptr;
    }
    void loadDuration(DurationCompletion completion) override { pendingLoad = std::move(completion); }

    // Test controls.
    void report(double seconds) {
        if (timeObserver) timeObserver(seconds);
    }
    void finishLoad(std::optional<double> seconds) {
        auto completion = std::move(pendingLoad);
        pendingLoad = nullptr;
        completion(seconds);
    }

    TimeControlStatus status = TimeControlStatus::paused;
    std::vector<std::string> calls;
    std::vector<double> seeks;
    TimeObserver timeObserver;
    double observerInterval = 0;
    ObserverToken lastToken = 0;
    DurationCompletion pendingLoad;
};

}  // namespace quorvane::postprocess
