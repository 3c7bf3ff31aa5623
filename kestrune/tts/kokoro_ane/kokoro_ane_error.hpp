// The one error type of the Kokoro synthesizer and its front ends; every text begins "KokoroAne ".
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kestrune/shared/described_error.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_variant.hpp"

namespace kestrune::tts {

enum class KokoroAneErrorKind {
    modelNotLoaded, downloadFailed, vocabMissing, vocabParseFailed, voicePackMissing, voiceNotFound,
    invalidVoicePack, phonemeSequenceTooLong, inputProcessingFailed, acousticFramesExceedCap, predictionFailed,
    unexpectedOutputShape, nonFiniteModelOutput, audioConversionFailed,
};

class KokoroAneError : public DescribedError<KokoroAneErrorKind> {
public:
    using Kind = KokoroAneErrorKind;

    static KokoroAneError modelNotLoaded(const std::string& name) {
        return {Kind::modelNotLoaded, "KokoroAne model '" + name + "' not loaded. Call initialize() first."};
    }
    static KokoroAneError folderReplaced(const std::filesystem::path& folder) {
        return {Kind::modelNotLoaded,
                "KokoroAne models not loaded: " + folder.string() + " was replaced while its models loaded"};
    }
    static KokoroAneError downloadFailed(const std::string& detail) {
        return {Kind::downloadFailed, "KokoroAne download failed: " + detail};
    }
    static KokoroAneError vocabMissing(const std::filesystem::path& file) {
        return {Kind::vocabMissing, "KokoroAne vocab.json not found at " + file.string() + "."};
    }
    static KokoroAneError vocabParseFailed(const std::filesystem::path& file, const std::string& reason) {
        return {Kind::vocabParseFailed, "KokoroAne vocab.json at " + file.string() + " is malformed: " + reason};
    }
    static KokoroAneError voicePackMissing(const std::filesystem::path& file) {
        return {Kind::voicePackMissing, "KokoroAne voice pack not found at " + file.string() + "."};
    }
    static KokoroAneError voiceNotFound(const std::string& voice, KokoroAneVariant variant,
                                        const std::vector<std::string>& available) {
        std::string list;
        for (std::size_t i = 0; i < available.size(); ++i) list += (i > 0 ? ", " : "") + available[i];
        return {Kind::voiceNotFound, "KokoroAne voice '" + voice + "' is not available for the " +
                                         std::string(variant.rawValue()) + " variant. Available: " + list};
    }
    static KokoroAneError invalidVoicePack(const std::string& detail) {
        return {Kind::invalidVoicePack, "KokoroAne voice pack is invalid: " + detail};
    }
    static KokoroAneError phonemeSequenceTooLong(std::size_t count) {
        return {Kind::phonemeSequenceTooLong,
                "KokoroAne phoneme sequence has " + std::to_string(count) + " characters (max 510)."};
    }
    static KokoroAneError inputProcessingFailed(const std::string& detail) {
        return {Kind::inputProcessingFailed, "KokoroAne input processing failed: " + detail};
    }
    static KokoroAneError acousticFramesExceedCap(long long frames, int cap) {
        return {Kind::acousticFramesExceedCap, "KokoroAne PostAlbert produced T_a=" + std::to_string(frames) +
                                                   " frames > MAX_FRAMES=" + std::to_string(cap) + ". Chunk the input."};
    }
    static KokoroAneError predictionFailed(const std::string& stage, const std::exception& underlying) {
        return {Kind::predictionFailed, "KokoroAne stage '" + stage + "' failed: " + underlying.what()};
    }
    static KokoroAneError unexpectedOutputShape(const std::string& stage, const std::string& expected,
                                                const std::string& got) {
        return {Kind::unexpectedOutputShape, "KokoroAne stage '" + stage + "' returned unexpected shape (expected " +
                                                 expected + ", got " + got + ")."};
    }
    static KokoroAneError nonFiniteModelOutput(const std::string& stage, const std::string& output) {
        return {Kind::nonFiniteModelOutput,
                "KokoroAne stage '" + stage + "' returned non-finite values in '" + output +
                    "'. The CoreML runtime mis-executed the model on this OS (seen on iOS 27 betas, see Kestrune "
                    "issue #738)."};
    }
    static KokoroAneError audioConversionFailed(const std::string& detail) {
        return {Kind::audioConversionFailed, "KokoroAne audio conversion failed: " + detail};
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune::tts
