// A stream of values from a producer to one consumer, buffered without limit, that ends
// normally or with an error. The consumer may cancel it, and dropping its last handle does
// the same; a termination handler then tells the producer, once, however the stream ended.
//
//   auto [stream, continuation] = kestrune::AsyncThrowingStream<double>::make();
//   continuation.onTermination([&] { worker.request_stop(); });
//   continuation.yield(0.5);
//   continuation.finish();
//   while (auto value = stream.next()) use(*value);   // next() throws the error of a failed end
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kestrune {

template <typename T>
class AsyncThrowingStream {
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<T> buffer;
        bool finished = false;
        std::exception_ptr error;
        std::function<void()> onTermination;
        bool terminated = false;  // the handler has run or will run

        // Marks the end (the first end wins) and runs the handler once, outside the lock.
        void end(std::exception_ptr failure, bool dropBuffer) {
            std::function<void()> handler;
            {
                std::lock_guard guard(lock);
                if (!finished) {
                    finished = true;
                    error = std::move(failure);
                }
                if (dropBuffer) buffer.clear();
                if (!terminated) {
                    terminated = true;
                    handler = std::move(onTermination);
                }
            }
            changed.notify_all();
            if (handler) handler();
        }
    };
    // Held by every consumer handle: the last one gone cancels the stream.
    struct Consumer {
        explicit Consumer(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
        Consumer(const Consumer&) = delete;
        Consumer& operator=(const Consumer&) = delete;
        ~Consumer() { shared->end(nullptr, true); }
        std::shared_ptr<Shared> shared;
    };

public:
    class Continuation {
    public:
        enum class YieldResult { enqueued, terminated };

        // Dropped, answering `terminated`, once the stream has ended.
        YieldResult yield(T value) const {
            {
                std::lock_guard guard(shared_->lock);
                if (shared_->finished) return YieldResult::terminated;
                shared_->buffer.push_back(std::move(value));
            }
            shared_->changed.notify_all();
            return YieldResult::enqueued;
        }
        // Ends the stream after the buffered values; an error is thrown to the consumer at the end.
        void finish(std::exception_ptr error = nullptr) const { shared_->end(std::move(error), false); }
        // Runs once when the stream ends for any reason: finish(), the consumer's cancel(), or
        // its last handle dropped. Installed after the end, it runs at once.
        void onTermination(std::function<void()> handler) const {
            {
                std::lock_guard guard(shared_->lock);
                if (!shared_->terminated) {
                    shared_->onTermination = std::move(handler);
                    return;
                }
            }
            if (handler) handler();
        }

    private:
        friend class AsyncThrowingStream;
        explicit Continuation(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::shared_ptr<Shared> shared_;
    };

    static std::pair<AsyncThrowingStream, Continuation> make() {
        auto shared = std::make_shared<Shared>();
        return {AsyncThrowingStream(shared), Continuation(shared)};
    }

    // The consumer stops: buffered values are dropped, next() answers nothing, the producer's
    // yields are dropped and the termination handler runs.
    void cancel() const { shared_->end(nullptr, true); }

    // Waits for the next value; nothing after a normal end; throws the error of a failed end.
    std::optional<T> next() const {
        std::unique_lock lock(shared_->lock);
        shared_->changed.wait(lock, [&] { return !shared_->buffer.empty() || shared_->finished; });
        if (!shared_->buffer.empty()) {
            T value = std::move(shared_->buffer.front());
            shared_->buffer.pop_front();
            return value;
        }
        if (shared_->error) std::rethrow_exception(shared_->error);
        return std::nullopt;
    }

    // Two handles are equal when they read the same stream.
    bool operator==(const AsyncThrowingStream& other) const { return shared_ == other.shared_; }

private:
    explicit AsyncThrowingStream(std::shared_ptr<Shared> shared)
        : shared_(shared), consumer_(std::make_shared<Consumer>(std::move(shared))) {}
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Consumer> consumer_;
};

}  // namespace kestrune
