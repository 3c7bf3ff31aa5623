#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_session.hpp"

#include <cctype>

#include "platform/base/locked_field.hpp"

namespace kestrune::asr {

namespace {

template <typename Recognizer>
std::shared_ptr<Recognizer> registered(const std::map<AudioSource, std::shared_ptr<Recognizer>>& map, AudioSource source) {
    const auto found = map.find(source);
    return found == map.end() ? nullptr : found->second;
}

template <typename Recognizer>
std::shared_ptr<Recognizer> lockedRegistered(std::mutex& lock,
                                             const std::map<AudioSource, std::shared_ptr<Recognizer>>& map,
                                             AudioSource source) {
    const std::lock_guard guard(lock);
    return registered(map, source);
}

template <typename Recognizer>
void unregister(std::mutex& lock, std::map<AudioSource, std::shared_ptr<Recognizer>>& map, AudioSource source,
                const AppLogger& logger, const std::string& kind) {
    const std::lock_guard guard(lock);
    if (map.erase(source)) logger.info("Removed " + kind + " for source: " + audioSourceName(source));
}

// The source's registered recognizer, else the one `make` builds with the lock released, then
// registered for the source (a later build for the same source replaces it).
template <typename Recognizer, typename Make>
std::shared_ptr<Recognizer> findOrCreate(std::mutex& lock, std::map<AudioSource, std::shared_ptr<Recognizer>>& map,
                                         AudioSource source, const AppLogger& logger, const std::string& kind,
                                         const Make& make) {
    {
        const std::lock_guard guard(lock);
        if (auto existing = registered(map, source)) {
            const auto title = static_cast<char>(std::toupper(static_cast<unsigned char>(kind.front()))) + kind.substr(1);
            logger.warning(title + " already exists for source: " + audioSourceName(source) + ". Returning existing " +
                           kind + ".");
            return existing;
        }
    }
    std::shared_ptr<Recognizer> made = make();
    const std::lock_guard guard(lock);
    map[source] = made;
    return made;
}

}  // namespace

SlidingWindowAsrSession::SlidingWindowAsrSession(EngineFactory engineFactory)
    : engineFactory_(engineFactory ? std::move(engineFactory) : [](StreamingModelVariant variant) {
          return std::shared_ptr<StreamingAsrManager>(createManager(variant, std::nullopt));
      }) {
    logger_.info("Created new SlidingWindowAsrSession");
}

void SlidingWindowAsrSession::loadModels() {
    {
        const std::lock_guard guard(lock_);
        if (loadedModels_) {
            logger_.info("Models already loaded, skipping initialization");
            return;
        }
    }
    logger_.info("Loading ASR models for session...");
    const auto folder = AsrModels::download(std::nullopt, false, AsrModelVersion::v3, ParakeetEncoderPrecision::int8);
    auto models = AsrModels::load(folder, std::nullopt, AsrModelVersion::v3, ParakeetEncoderPrecision::int8);
    {
        const std::lock_guard guard(lock_);
        loadedModels_ = std::move(models);
    }
    logger_.info("ASR models loaded successfully");
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrSession::createStream(AudioSource source,
                                                                               const SlidingWindowAsrConfig& config) {
    return findOrCreate(lock_, streams_, source, logger_, "stream", [&] {
        auto models = platform::lockedCopy(lock_, loadedModels_);
        if (!models) {
            loadModels();
            models = platform::lockedCopy(lock_, loadedModels_);
        }
        if (!models) throw SlidingWindowAsrError::modelsNotLoaded();
        logger_.info("Creating new stream for source: " + audioSourceName(source));
        auto manager = SlidingWindowAsrManager::make(config);
        manager->loadModels(*models);
        manager->startStreaming(source);
        return manager;
    });
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrSession::getStream(AudioSource source) {
    return lockedRegistered(lock_, streams_, source);
}

void SlidingWindowAsrSession::removeStream(AudioSource source) {
    unregister(lock_, streams_, source, logger_, "stream");
}

std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> SlidingWindowAsrSession::activeStreams() {
    return platform::lockedCopy(lock_, streams_);
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::createEngine(StreamingModelVariant variant,
                                                                           AudioSource source) {
    return findOrCreate(lock_, engines_, source, logger_, "engine", [&] {
        logger_.info("Creating " + displayName(variant) + " engine for source: " + audioSourceName(source));
        auto engine = engineFactory_(variant);
        engine->loadModels();
        return engine;
    });
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::getEngine(AudioSource source) {
    return lockedRegistered(lock_, engines_, source);
}

void SlidingWindowAsrSession::removeEngine(AudioSource source) {
    unregister(lock_, engines_, source, logger_, "engine");
}

void SlidingWindowAsrSession::cleanup() {
    logger_.info("Cleaning up SlidingWindowAsrSession...");
    std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> streams;
    std::map<AudioSource, std::shared_ptr<StreamingAsrManager>> engines;
    {
        const std::lock_guard guard(lock_);
        streams = streams_;
        engines = engines_;
    }
    for (const auto& [source, stream] : streams) {
        stream->cancel();
        logger_.info("Cancelled stream for source: " + audioSourceName(source));
    }
    for (const auto& [source, engine] : engines) {
        try {
            engine->reset();
        } catch (const std::exception&) {
            // A recognizer that cannot reset is dropped all the same.
        }
        logger_.info("Reset engine for source: " + audioSourceName(source));
    }
    const std::lock_guard guard(lock_);
    streams_.clear();
    engines_.clear();
    loadedModels_.reset();
    logger_.info("SlidingWindowAsrSession cleanup complete");
}

}  // namespace kestrune::asr
