#include "kestrune/tts/supertonic3/supertonic3_manager.hpp"

#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/shared/synthesis_input.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_unicode_indexer.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_text_chunker.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_unicode_processor.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

Supertonic3Manager::Supertonic3Manager(std::optional<std::filesystem::path> directory,
                                       platform::ml::ComputeUnits computeUnits,
                                       Supertonic3VectorEstimator vectorEstimator,
                                       Supertonic3LatentSampler::UniformSource noise)
    : directory_(std::move(directory)),
      computeUnits_(computeUnits),
      vectorEstimatorOption_(vectorEstimator),
      noise_(std::move(noise)) {}

std::unique_ptr<Supertonic3Manager> Supertonic3Manager::downloadAndCreate(std::optional<std::filesystem::path> cacheDirectory,
                                                                          platform::ml::ComputeUnits computeUnits,
                                                                          Supertonic3VectorEstimator vectorEstimator) {
    auto manager = std::make_unique<Supertonic3Manager>(std::move(cacheDirectory), computeUnits, vectorEstimator);
    manager->initialize();
    return manager;
}

bool Supertonic3Manager::isAvailable() const {
    std::lock_guard guard(lock_);
    return synthesizer_ != nullptr;
}

void Supertonic3Manager::initialize() {
    if (isAvailable()) return;
    auto store = std::make_shared<Supertonic3ModelStore>(directory_, computeUnits_, vectorEstimatorOption_);
    store->loadIfNeeded();
    const auto repository = store->repoDirectory();
    if (!repository) throw Supertonic3Error::notInitialized();
    auto indexer = readSupertonic3UnicodeIndexer(*repository / std::string(ModelNames::Supertonic3::unicodeIndexerFile));
    auto synthesizer =
        std::make_shared<const Supertonic3Synthesizer>(store, Supertonic3UnicodeProcessor(std::move(indexer)), noise_);
    {
        std::lock_guard guard(lock_);
        store_ = std::move(store);
        synthesizer_ = std::move(synthesizer);
    }
    logger_.info("Supertonic-3 ready (compute units: " + platform::ml::computeUnitsName(computeUnits_) + ")");
}

Supertonic3Manager::Result Supertonic3Manager::synthesize(const std::string& text, const std::string& language,
                                                          const Supertonic3VoiceStyle& style, int totalSteps,
                                                          float speed, float silenceDuration, const std::stop_token& stop) {
    std::shared_ptr<const Supertonic3Synthesizer> synthesizer;
    std::shared_ptr<Supertonic3ModelStore> store;
    {
        std::lock_guard guard(lock_);
        synthesizer = synthesizer_;
        store = store_;
    }
    if (!synthesizer) throw Supertonic3Error::notInitialized();
    if (!hasSpeakableText(text)) throw Supertonic3Error::emptyText();
    if (const auto fault = nonNegativeFault("silenceDuration", silenceDuration))
        throw Supertonic3Error::invalidParameter(*fault);
    const auto chunks = Supertonic3Manager::sentenceChunks(text, language, stop);
    if (chunks.empty()) throw Supertonic3Error::emptyText();
    const int64_t silence = Supertonic3LatentSampler::sampleCount(silenceDuration, store->config().ae.sampleRate, "silence");

    throwIfStopRequested(stop);
    Result joined = synthesizer->infer(chunks.front().text, language, style, totalSteps, speed, chunks.front().endsSentence);
    for (size_t i = 1; i < chunks.size(); ++i) {
        throwIfStopRequested(stop);
        const Result next = synthesizer->infer(chunks[i].text, language, style, totalSteps, speed, chunks[i].endsSentence);
        joined.samples.insert(joined.samples.end(), static_cast<size_t>(silence), 0.0f);
        joined.samples.insert(joined.samples.end(), next.samples.begin(), next.samples.end());
        joined.duration += next.duration + silenceDuration;
    }
    return joined;
}

std::vector<std::string> Supertonic3Manager::chunks(std::string_view text, const std::string& language,
                                                     const std::stop_token& stop) {
    std::vector<std::string> texts;
    for (auto& chunk : sentenceChunks(text, language, stop)) texts.push_back(std::move(chunk.text));
    return texts;
}

std::vector<Supertonic3TextChunker::Chunk> Supertonic3Manager::sentenceChunks(std::string_view text, const std::string& language,
                                                                             const std::stop_token& stop) {
    const int64_t maxLen = Supertonic3Constants::isCjkLanguage(language) ? Supertonic3Constants::maxChunkLengthCJK
                                                                         : Supertonic3Constants::maxChunkLengthLatin;
    // The text encoder reads at most its fixed width of symbols, counted after the processor's
    // own steps: Hangul decomposes into two or three jamo, and the language tags count too.
    return Supertonic3TextChunker::sentenceChunks(text, maxLen, [&](std::string_view chunk) {
        const std::string symbols = Supertonic3UnicodeProcessor::preprocess(chunk, language, stop);
        int64_t count = 0;
        for (std::size_t position = 0; position < symbols.size(); ++count) platform::unicode::decodeNext(symbols, position);
        return count <= Supertonic3Constants::textTFixed;
    }, stop);
}

void Supertonic3Manager::cleanup() {
    std::shared_ptr<Supertonic3ModelStore> store;
    {
        std::lock_guard guard(lock_);
        store = std::move(store_);
        synthesizer_.reset();
    }
    if (store) store->unload();
}

}  // namespace kestrune::tts
