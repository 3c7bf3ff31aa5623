// The engine's language detection: one decoder step over the first window of the audio.
#include "osmilune/core/osmilune.hpp"

#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/audio_encoder.hpp"
#include "osmilune/core/feature_extractor.hpp"
#include "osmilune/core/text/greedy_token_sampler.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/url_error.hpp"

#include <filesystem>

namespace osmilune {

Osmilune::LanguageDetection Osmilune::detectLangauge(const std::vector<float>& audioArray, std::stop_token stop) {
    loadModelsIfNeeded();
    const auto decoder = textDecoder();
    if (!decoder->isModelMultilingual()) {
        throw WhisperError::decodingFailed("Language detection not supported for this model");
    }
    const auto words = tokenizer();
    if (!words) throw WhisperError::tokenizerUnavailable("Tokenizer is unavailable");
    DecodingOptions options;
    options.verbose = tarvenic::Logging::isLoggingEnabled();
    auto inputs = decoder->prepareDecoderInputs({words->specialTokens().startOfTranscriptToken});

    const auto extractor = featureExtractor();
    const std::int64_t windowSamples = extractor->windowSamples().value_or(Constants::defaultWindowSamples);
    const auto audio = audioProcessor()->padOrTrim(audioArray, 0, windowSamples);
    if (!audio) throw WhisperError::transcriptionFailed("Audio samples are nil");
    const auto mel = extractor->logMelSpectrogram(*audio, stop);
    if (!mel) throw WhisperError::transcriptionFailed("Mel output is nil");
    const auto encoded = audioEncoder()->encodeFeatures(*mel, stop);
    if (!encoded) throw WhisperError::transcriptionFailed("Encoder output is nil");

    const platform::ml::Float16 temperature(0.0f);
    GreedyTokenSampler sampler(temperature, words->specialTokens().endToken, options);
    DecodingResult result;
    try {
        result = decoder->detectLanguage(*encoded, inputs, sampler, options, temperature, stop);
    } catch (const tarvenic::hub::CancellationError&) {
        throw;  // the caller's stop, not a failed detection
    } catch (...) {
        throw WhisperError::decodingFailed("Language detection failed");
    }
    return {result.language, result.languageProbs};
}

Osmilune::LanguageDetection Osmilune::detectLanguage(const std::string& audioPath, std::stop_token stop) {
    if (!tarvenic::itemExists(audioPath)) {
        throw WhisperError::loadAudioFailed("Resource path does not exist " + audioPath);
    }
    platform::audio::AudioFile file(audioPath);
    auto buffer = AudioProcessor::loadAudio(file, ChannelMode::sumChannels(), 0.0, 30.0);
    return detectLangauge(AudioProcessor::convertBufferToArray(buffer, 1024), std::move(stop));
}

}  // namespace osmilune
