// The fixed values of the Cohere Transcribe recognizer: model geometry, the front end's
// parameters, special token ids, the 14 languages with their decoder prompt, and the
// recognizer's error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kestrune/shared/described_error.hpp"

namespace kestrune::asr {

struct CohereAsrConfig {
    static constexpr int sampleRate = 16000;
    static constexpr float maxAudioSeconds = 35.0f;
    static constexpr int maxSamples = 560000;  // one encoder window
    static constexpr float chunkOverlapSeconds = 5.0f;
    static constexpr float chunkHopSeconds = maxAudioSeconds - chunkOverlapSeconds;
    static constexpr int vocabSize = 16384;
    static constexpr int encoderHiddenSize = 1280;
    static constexpr int decoderHiddenSize = 1024;
    static constexpr int numEncoderLayers = 48;
    static constexpr int numDecoderLayers = 8;
    static constexpr int numDecoderHeads = 8;
    static constexpr int headDim = 128;
    static constexpr int maxSeqLen = 108;  // decoder positions, the length of the key-value cache
    static constexpr int numMelBins = 128;

    struct MelSpec {
        static constexpr int nFFT = 512;
        static constexpr int hopLength = 160;
        static constexpr int nMels = 128;
        static constexpr float fMin = 0.0f;
        static constexpr float fMax = 8000.0f;
        static constexpr float preemphasis = 0.97f;
    };

    struct SpecialTokens {
        static constexpr int unkToken = 0;
        static constexpr int noSpeechToken = 1;
        static constexpr int padToken = 2;
        static constexpr int eosToken = 3;
        static constexpr int startToken = 4;
        static constexpr int pnc = 5;
        static constexpr int startOfContext = 7;
        static constexpr int noitn = 9;
        static constexpr int notimestamp = 11;
        static constexpr int nodiarize = 13;
        static constexpr int emoUndefined = 16;
        static constexpr int wordBoundary = 13764;
    };

    enum class Language {
        english, french, german, spanish, italian, portuguese, dutch,
        polish, greek, arabic, japanese, chinese, vietnamese, korean,
    };
    static constexpr std::array<Language, 14> allLanguages = {
        Language::english, Language::french,   Language::german,  Language::spanish,    Language::italian,
        Language::portuguese, Language::dutch, Language::polish,  Language::greek,      Language::arabic,
        Language::japanese, Language::chinese, Language::vietnamese, Language::korean};

    // Only the exact ISO 639-1 code matches ("EN" and "eng" do not).
    static std::optional<Language> language(std::string_view rawValue);
    static std::string_view rawValue(Language language);
    static std::string_view englishName(Language language);
    static int tokenId(Language language);
    // Word boundary, start of context, start, undefined emotion, the language twice, punctuation,
    // no normalisation, no timestamps, no diarization.
    static std::array<int, 10> promptSequence(Language language);
};

enum class CohereAsrErrorKind { modelNotFound, encodingFailed, decodingFailed, invalidInput, generationFailed };

class CohereAsrError : public DescribedError<CohereAsrErrorKind> {
public:
    using Kind = CohereAsrErrorKind;

    static CohereAsrError modelNotFound(const std::string& detail) { return {Kind::modelNotFound, "Model not found: " + detail}; }
    static CohereAsrError encodingFailed(const std::string& detail) { return {Kind::encodingFailed, "Encoding failed: " + detail}; }
    static CohereAsrError decodingFailed(const std::string& detail) { return {Kind::decodingFailed, "Decoding failed: " + detail}; }
    static CohereAsrError invalidInput(const std::string& detail) { return {Kind::invalidInput, "Invalid input: " + detail}; }
    static CohereAsrError generationFailed(const std::string& detail) {
        return {Kind::generationFailed, "Generation failed: " + detail};
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::asr
