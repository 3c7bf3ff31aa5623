#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_session.hpp"

#include "platform/base/locked_field.hpp"

namespace kestrune::asr {

namespace {

template <typename Recognizer>
std::shared_ptr<Recognizer> registered(const std::map<AudioSource, std::shared_ptr<Recognizer>>& map, AudioSource source) {
    const auto found = map.find(source);
    return found == map.end() ? nullptr : found->second;
}

template <typename Recognizer>
void unregister(std::map<AudioSource, std::shared_ptr<Recognizer>>& map, AudioSource source, const AppLogger& logger,
                const std::string& kind) {
    if (map.erase(source)) logger.info("Removed " + kind + " for source: " + audioSourceName(source));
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
    std::optional<AsrModels> models;
    {
        const std::lock_guard guard(lock_);
        if (const auto found = streams_.find(source); found != streams_.end()) {
            logger_.warning("Stream already exists for source: " + audioSourceName(source) + ". Returning existing stream.");
            return found->second;
        }
        models = loadedModels_;
    }
    if (!models) {
        loadModels();
        const std::lock_guard guard(lock_);
        models = loadedModels_;
    }
    if (!models) throw SlidingWindowAsrError::modelsNotLoaded();
    logger_.info("Creating new stream for source: " + audioSourceName(source));
    auto manager = SlidingWindowAsrManager::make(config);
    manager->loadModels(*models);
    manager->startStreaming(source);
    const std::lock_guard guard(lock_);
    streams_[source] = manager;
    return manager;
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrSession::getStream(AudioSource source) {
    const std::lock_guard guard(lock_);
    return registered(streams_, source);
}

void SlidingWindowAsrSession::removeStream(AudioSource source) {
    const std::lock_guard guard(lock_);
    unregister(streams_, source, logger_, "stream");
}

std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> SlidingWindowAsrSession::activeStreams() {
    return platform::lockedCopy(lock_, streams_);
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::createEngine(StreamingModelVariant variant,
                                                                           AudioSource source) {
    {
        const std::lock_guard guard(lock_);
        if (const auto found = engines_.find(source); found != engines_.end()) {
            logger_.warning("Engine already exists for source: " + audioSourceName(source) + ". Returning existing engine.");
            return found->second;
        }
    }
    logger_.info("Creating " + displayName(variant) + " engine for source: " + audioSourceName(source));
    auto engine = engineFactory_(variant);
    engine->loadModels();
    const std::lock_guard guard(lock_);
    engines_[source] = engine;
    return engine;
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::getEngine(AudioSource source) {
    const std::lock_guard guard(lock_);
    return registered(engines_, source);
}

void SlidingWindowAsrSession::removeEngine(AudioSource source) {
    const std::lock_guard guard(lock_);
    unregister(engines_, source, logger_, "engine");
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
