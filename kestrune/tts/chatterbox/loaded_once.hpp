// A model set a manager loads on first need and keeps: loads are serialised, so two callers
// never load into one cache folder at once (the second waits and takes the first one's set),
// and a failed load leaves nothing behind for the next call to trip over.
//
//   LoadedOnce<ChatterboxModels> models_;
//   auto set = models_.get([&] { return ChatterboxModels::load(); }, [] { logger.info("ready"); });
#pragma once

#include <memory>
#include <mutex>

namespace kestrune::tts {

template <class Models>
class LoadedOnce {
public:
    // The loaded set, else the result of `load()`, after which `onLoaded()` runs once.
    template <class Load, class OnLoaded>
    std::shared_ptr<const Models> get(Load&& load, OnLoaded&& onLoaded) {
        if (auto loaded = current()) return loaded;
        std::lock_guard loading(loadLock_);
        if (auto loaded = current()) return loaded;
        auto models = std::make_shared<const Models>(load());
        {
            std::lock_guard guard(valueLock_);
            value_ = models;
        }
        onLoaded();
        return models;
    }

    std::shared_ptr<const Models> current() const {
        std::lock_guard guard(valueLock_);
        return value_;
    }

private:
    std::mutex loadLock_;
    mutable std::mutex valueLock_;
    std::shared_ptr<const Models> value_;
};

}  // namespace kestrune::tts
