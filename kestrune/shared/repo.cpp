#include "kestrune/shared/repo.hpp"

#include <array>

namespace kestrune {
namespace {

constexpr std::string_view owner = "Ambrevo/";
constexpr const char* pinnedDiarizerRevision = "c369999a0ffddaa4c2b090c330ffcb8589546bbc";

struct Row {
    const char* rawValue;
    const char* remotePath;
    const char* subPath;  // nullptr for a plain repository
    const char* folderName;
};

// One row per case, in declaration order.
constexpr std::array<Row, 47> rows = {{
    {"Ambrevo/cua-s1-forms-coreml", "Ambrevo/cua-s1-forms-coreml", nullptr, "cua-s1-forms"},
    {"Ambrevo/silero-vad-coreml", "Ambrevo/silero-vad-coreml", nullptr, "silero-vad"},
    {"Ambrevo/localvqe-coreml", "Ambrevo/localvqe-coreml", nullptr, "localvqe"},
    {"Ambrevo/parakeet-tdt-0.6b-v3-coreml", "Ambrevo/parakeet-tdt-0.6b-v3-coreml", nullptr, "parakeet-tdt-0.6b-v3"},
    {"Ambrevo/parakeet-redux-coreml", "Ambrevo/parakeet-redux-coreml", nullptr, "parakeet-redux"},
    {"Ambrevo/parakeet-ultra-coreml", "Ambrevo/parakeet-ultra-coreml", nullptr, "parakeet-ultra"},
    {"Ambrevo/phonon-2-coreml", "Ambrevo/phonon-2-coreml", nullptr, "phonon-2"},
    {"Ambrevo/parakeet-tdt-0.6b-v2-coreml", "Ambrevo/parakeet-tdt-0.6b-v2-coreml", nullptr, "parakeet-tdt-0.6b-v2"},
    {"Ambrevo/parakeet-ctc-110m-coreml", "Ambrevo/parakeet-ctc-110m-coreml", nullptr, "parakeet-ctc-110m-coreml"},
    {"Ambrevo/parakeet-ctc-0.6b-coreml", "Ambrevo/parakeet-ctc-0.6b-coreml", nullptr, "parakeet-ctc-0.6b-coreml"},
    {"Ambrevo/sensevoice-small-coreml", "Ambrevo/sensevoice-small-coreml", nullptr, "sensevoice-small"},
    {"Ambrevo/campplus-coreml", "Ambrevo/campplus-coreml", nullptr, "campplus"},
    {"Ambrevo/fsmn-vad-coreml", "Ambrevo/fsmn-vad-coreml", nullptr, "fsmn-vad"},
    {"Ambrevo/paraformer-large-zh-coreml", "Ambrevo/paraformer-large-zh-coreml", nullptr, "paraformer-large-zh"},
    {"Ambrevo/parakeet-0.6b-ja-coreml", "Ambrevo/parakeet-0.6b-ja-coreml", nullptr, "parakeet-ja"},
    {"Ambrevo/parakeet-realtime-eou-120m-coreml/160ms", "Ambrevo/parakeet-realtime-eou-120m-coreml", "160ms", "parakeet-eou-streaming/160ms"},
    {"Ambrevo/parakeet-realtime-eou-120m-coreml/320ms", "Ambrevo/parakeet-realtime-eou-120m-coreml", "320ms", "parakeet-eou-streaming/320ms"},
    {"Ambrevo/parakeet-realtime-eou-120m-coreml/1280ms", "Ambrevo/parakeet-realtime-eou-120m-coreml", "1280ms", "parakeet-eou-streaming/1280ms"},
    {"Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/2240ms", "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_2240ms", "nemotron-streaming/2240ms"},
    {"Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/1120ms", "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_1120ms", "nemotron-streaming/1120ms"},
    {"Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/560ms", "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_560ms", "nemotron-streaming/560ms"},
    {"Ambrevo/parakeet-unified-en-0.6b-coreml", "Ambrevo/parakeet-unified-en-0.6b-coreml", nullptr, "parakeet-unified-en-0.6b"},
    {"Ambrevo/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML", "Ambrevo/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML", nullptr, "nemotron-multilingual"},
    {"Ambrevo/speaker-diarization-coreml", "Ambrevo/speaker-diarization-coreml", nullptr, "speaker-diarization"},
    {"Ambrevo/kokoro-82m-coreml", "Ambrevo/kokoro-82m-coreml", nullptr, "kokoro"},
    {"Ambrevo/kokoro-82m-coreml/ANE", "Ambrevo/kokoro-82m-coreml", "ANE", "kokoro-82m-coreml/ANE"},
    {"Ambrevo/kokoro-82m-coreml/ANE-zh", "Ambrevo/kokoro-82m-coreml", "ANE-zh", "kokoro-82m-coreml/ANE-zh"},
    {"Ambrevo/kokoro-82m-coreml/ANE-ja", "Ambrevo/kokoro-82m-coreml", "ANE-ja", "kokoro-82m-coreml/ANE-ja"},
    {"Ambrevo/diar-streaming-sortformer-coreml", "Ambrevo/diar-streaming-sortformer-coreml", nullptr, "sortformer"},
    {"Ambrevo/nemotron-3-diarization-coreml", "Ambrevo/nemotron-3-diarization-coreml", nullptr, "nemotron-3-diarization"},
    {"Ambrevo/ls-eend-coreml/optimized/ami", "Ambrevo/ls-eend-coreml", "optimized/ami", "ls-eend/ami"},
    {"Ambrevo/ls-eend-coreml/optimized/ch", "Ambrevo/ls-eend-coreml", "optimized/ch", "ls-eend/ch"},
    {"Ambrevo/ls-eend-coreml/optimized/dih2", "Ambrevo/ls-eend-coreml", "optimized/dih2", "ls-eend/dih2"},
    {"Ambrevo/ls-eend-coreml/optimized/dih3", "Ambrevo/ls-eend-coreml", "optimized/dih3", "ls-eend/dih3"},
    {"Ambrevo/pocket-tts-coreml", "Ambrevo/pocket-tts-coreml", nullptr, "pocket-tts"},
    {"Ambrevo/charsiu-g2p-byt5-coreml", "Ambrevo/charsiu-g2p-byt5-coreml", nullptr, "charsiu-g2p-byt5"},
    {"Ambrevo/parakeet-tdt-ctc-110m-coreml", "Ambrevo/parakeet-tdt-ctc-110m-coreml", nullptr, "parakeet-tdt-ctc-110m"},
    {"Ambrevo/cohere-transcribe-03-2026-coreml/q8", "Ambrevo/cohere-transcribe-03-2026-coreml", "q8", "cohere-transcribe/q8"},
    {"Ambrevo/canary-1b-v2-coreml", "Ambrevo/canary-1b-v2-coreml", nullptr, "canary-1b-v2"},
    {"Ambrevo/StyleTTS-2-coreml/iteration_3/compiled", "Ambrevo/StyleTTS-2-coreml", "iteration_3/compiled", "styletts2"},
    {"Ambrevo/supertonic-3-coreml", "Ambrevo/supertonic-3-coreml", nullptr, "supertonic-3"},
    {"Ambrevo/neutts-2e-coreml", "Ambrevo/neutts-2e-coreml", nullptr, "neutts-2e"},
    {"Ambrevo/luxtts-coreml", "Ambrevo/luxtts-coreml", nullptr, "luxtts"},
    {"Ambrevo/vavazuz-v2-coreml/micro", "Ambrevo/vavazuz-v2-coreml", "micro", "vavazuz-v2-coreml/micro"},
    {"Ambrevo/vavazuz-v2-coreml/nano", "Ambrevo/vavazuz-v2-coreml", "nano", "vavazuz-v2-coreml/nano"},
    {"Ambrevo/chatterbox-multilingual-coreml", "Ambrevo/chatterbox-multilingual-coreml", nullptr, "chatterbox-multilingual"},
    {"Ambrevo/chatterbox-nano-coreml", "Ambrevo/chatterbox-nano-coreml", nullptr, "chatterbox-nano"},
}};

struct Texts {
    std::string rawValue, remotePath, folderName;
};

const std::array<Texts, 47>& texts() {
    static const auto table = [] {
        std::array<Texts, 47> built;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            built[i] = {rows[i].rawValue, rows[i].remotePath, rows[i].folderName};
        }
        return built;
    }();
    return table;
}

}  // namespace

std::optional<Repo> Repo::fromRawValue(std::string_view rawValue) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rawValue == rows[i].rawValue) return Repo(static_cast<Case>(i));
    }
    return std::nullopt;
}

const std::vector<Repo>& Repo::allCases() {
    static const auto cases = [] {
        std::vector<Repo> all;
        for (std::size_t i = 0; i < rows.size(); ++i) all.emplace_back(static_cast<Case>(i));
        return all;
    }();
    return cases;
}

const std::string& Repo::rawValue() const { return texts()[case_].rawValue; }

std::string Repo::name() const { return rawValue().substr(owner.size()); }

const std::string& Repo::remotePath() const { return texts()[case_].remotePath; }

std::optional<std::string> Repo::subPath() const {
    if (rows[case_].subPath == nullptr) return std::nullopt;
    return std::string(rows[case_].subPath);
}

const std::string& Repo::folderName() const { return texts()[case_].folderName; }

const std::string& Repo::revision() const {
    static const std::string main = "main";
    static const std::string pinned = pinnedDiarizerRevision;
    return case_ == diarizer ? pinned : main;
}

}  // namespace kestrune
