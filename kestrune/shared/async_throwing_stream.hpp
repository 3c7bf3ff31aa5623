// A stream of values from a producer to one consumer, buffered without limit, that ends
// normally or with an error.
//
//   auto [stream, continuation] = kestrune::AsyncThrowingStream<double>::make();
//   continuation.yield(0.5);
//   continuation.finish();
//   while (auto value = stream.next()) use(*value);   // next() throws the error of a failed end
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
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
        void finish(std::exception_ptr error = nullptr) const {
            {
                std::lock_guard guard(shared_->lock);
                if (shared_->finished) return;
                shared_->finished = true;
                shared_->error = std::move(error);
            }
            shared_->changed.notify_all();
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
    explicit AsyncThrowingStream(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

}  // namespace kestrune
