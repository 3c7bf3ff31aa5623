#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quorvane::library {

// One thread that runs jobs one at a time in submission order, below normal
// priority. Destroying it drops the jobs that have not started and waits for
// the running one.
class BackgroundQueue {
public:
    explicit BackgroundQueue(std::string label);
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> job);

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quorvane::library
