// Sends every state to all subscribers; a late subscriber starts with the latest one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvenic::hub {

template <typename T>
class Broadcaster : public std::enable_shared_from_this<Broadcaster<T>> {
public:
    // One subscriber's stream. Dropping it unsubscribes.
    class Subscription {
    public:
        ~Subscription() {
            if (auto owner = owner_.lock()) owner->unsubscribe(id_);
        }
        // Blocks until the next element arrives.
        T next() {
            std::unique_lock guard(lock_);
            ready_.wait(guard, [&] { return !queue_.empty(); });
            return pop();
        }
        // Nothing when no element arrives in time.
        std::optional<T> next(std::chrono::milliseconds timeout) {
            std::unique_lock guard(lock_);
            if (!ready_.wait_for(guard, timeout, [&] { return !queue_.empty(); })) return std::nullopt;
            return pop();
        }

    private:
        friend class Broadcaster;
        T pop() {
            T value = std::move(queue_.front());
            queue_.pop_front();
            return value;
        }
        void push(const T& value) {
            {
                std::lock_guard guard(lock_);
                queue_.push_back(value);
            }
            ready_.notify_all();
        }

        std::weak_ptr<Broadcaster> owner_;
        std::uint64_t id_ = 0;
        std::mutex lock_;
        std::condition_variable ready_;
        std::deque<T> queue_;
    };

    static std::shared_ptr<Broadcaster> make(std::function<std::optional<T>()> initialState) {
        return std::shared_ptr<Broadcaster>(new Broadcaster(std::move(initialState)));
    }

    std::shared_ptr<Subscription> subscribe() {
        auto subscription = std::make_shared<Subscription>();
        subscription->owner_ = this->weak_from_this();
        std::lock_guard guard(lock_);
        subscription->id_ = nextId_++;
        continuations_[subscription->id_] = subscription;
        // Queued under the broadcaster's lock, so no broadcast can come before it.
        if (latestState_) {
            subscription->push(*latestState_);
        } else if (auto initial = initialState_ ? initialState_() : std::nullopt) {
            subscription->push(*initial);
        }
        return subscription;
    }

    void broadcast(const T& state) {
        // Released after the lock: dropping the last reference unsubscribes, which locks.
        std::vector<std::shared_ptr<Subscription>> receivers;
        std::lock_guard guard(lock_);
        latestState_ = state;
        for (auto& [id, weak] : continuations_) {
            if (auto subscription = weak.lock()) {
                subscription->push(state);
                receivers.push_back(std::move(subscription));
            }
        }
    }

    std::optional<T> latestState() const {
        std::lock_guard guard(lock_);
        return latestState_;
    }

private:
    explicit Broadcaster(std::function<std::optional<T>()> initialState) : initialState_(std::move(initialState)) {}

    void unsubscribe(std::uint64_t id) {
        std::lock_guard guard(lock_);
        continuations_.erase(id);
    }

    mutable std::mutex lock_;
    std::function<std::optional<T>()> initialState_;
    std::optional<T> latestState_;
    std::map<std::uint64_t, std::weak_ptr<Subscription>> continuations_;
    std::uint64_t nextId_ = 0;
};

}  // namespace tarvenic::hub
