// Small building blocks for sharing state between threads, and the package's error.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace tarvenic {

struct ConcurrencyUtilities {
    // Processors the scheduler lets this process run on, read anew on every call.
    static int activeProcessorCount();
    // Calls work(i) once for every i in [0, count) on at most maxThreads threads (the caller's
    // among them, at least one) and returns when every call has returned. Work that must not
    // stop the others catches its own errors; an escaping one ends the process.
    static void concurrentForEach(std::size_t count, std::size_t maxThreads,
                                  const std::function<void(std::size_t)>& work);
};

// A plain, non-reentrant lock.
class UnfairLock {
public:
    template <typename Body>
    decltype(auto) withLock(Body&& body) {
        std::lock_guard guard(lock_);
        return std::forward<Body>(body)();
    }

private:
    std::mutex lock_;
};

// Copies the owner's value out, changes it without the lock and stores it back, also when the
// change throws: two critical sections.
template <typename Owner, typename Mutation>
void mutateCopy(Owner& owner, Mutation&& mutation) {
    using Value = decltype(owner.wrappedValue());
    Value copy = owner.wrappedValue();
    struct StoreBack {
        Owner& owner;
        Value& copy;
        ~StoreBack() { owner.setWrappedValue(std::move(copy)); }
    } storeBack{owner, copy};
    std::forward<Mutation>(mutation)(copy);
}

// A value behind a lock. A copy shares the lock but holds its own copy of the value.
template <typename T>
class PropertyLock {
public:
    explicit PropertyLock(T wrappedValue = T{})
        : lock_(std::make_shared<UnfairLock>()), value_(std::move(wrappedValue)) {}
    PropertyLock(const PropertyLock& other) : lock_(other.lock_), value_(other.wrappedValue()) {}
    PropertyLock& operator=(const PropertyLock& other) {
        if (this != &other) {
            T copy = other.wrappedValue();
            lock_ = other.lock_;
            setWrappedValue(std::move(copy));
        }
        return *this;
    }

    T wrappedValue() const {
        return lock_->withLock([&] { return value_; });
    }
    void setWrappedValue(T value) {
        lock_->withLock([&] { value_ = std::move(value); });
    }
    // Copy out, change without the lock, store back: two critical sections.
    template <typename Mutation>
    void mutate(Mutation&& mutation) {
        mutateCopy(*this, std::forward<Mutation>(mutation));
    }

    // Encoded as the bare value, with nothing of the wrapper's own.
    friend void to_json(nlohmann::json& json, const PropertyLock& wrapper) {
        wrapper.lock_->withLock([&] { json = wrapper.value_; });
    }
    friend void from_json(const nlohmann::json& json, PropertyLock& wrapper) {
        wrapper = PropertyLock(json.get<T>());
    }

private:
    std::shared_ptr<UnfairLock> lock_;
    T value_;
};

// A value inside a lock's storage. A copy shares both the lock and the value.
template <typename T>
class Protected {
public:
    Protected() requires requires { T{std::nullopt}; } : storage_(std::make_shared<Storage>()) {}
    explicit Protected(T wrappedValue) : storage_(std::make_shared<Storage>()) {
        storage_->value = std::move(wrappedValue);
    }

    T wrappedValue() const {
        return storage_->lock.withLock([&] { return storage_->value; });
    }
    void setWrappedValue(T value) {
        storage_->lock.withLock([&] { storage_->value = std::move(value); });
    }
    template <typename Mutation>
    void mutate(Mutation&& mutation) {
        mutateCopy(*this, std::forward<Mutation>(mutation));
    }

private:
    struct Storage {
        UnfairLock lock;
        T value{};
    };
    std::shared_ptr<Storage> storage_;
};

// Refers to an object without keeping it alive; safe to read and write from any thread.
template <typename T>
class WeakSendableWrapper {
public:
    explicit WeakSendableWrapper(const std::shared_ptr<T>& value = nullptr) : value_(value) {}

    std::shared_ptr<T> value() const {
        std::lock_guard guard(lock_);
        return value_.lock();
    }
    void setValue(const std::shared_ptr<T>& value) {
        std::lock_guard guard(lock_);
        value_ = value;
    }

private:
    mutable std::mutex lock_;
    std::weak_ptr<T> value_;
};

// Per-window stop flags, keyed by the window's UUID text.
class EarlyStopActor {
public:
    void set(bool value, const std::string& uuid);
    bool get(const std::string& uuid) const;
    std::optional<bool> remove(const std::string& uuid);

private:
    mutable std::mutex lock_;
    std::map<std::string, bool> shouldStop_;
};

class TarvenicError : public std::runtime_error {
public:
    enum class Code { invalidConfiguration };

    static TarvenicError invalidConfiguration(const std::string& message) {
        return TarvenicError(Code::invalidConfiguration, message);
    }
    Code code() const { return code_; }
    // The message itself, unchanged.
    std::string errorDescription() const { return what(); }

private:
    TarvenicError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}
    Code code_;
};

}  // namespace tarvenic
