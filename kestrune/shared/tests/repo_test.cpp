#include "kestrune/shared/repo.hpp"

#include <gtest/gtest.h>

#include <set>

namespace kestrune {
namespace {

struct RepoCase {
    Repo repo;
    const char* rawValue;
    const char* remotePath;
    const char* subPath;  // nullptr: none
    const char* folderName;
};

// The published catalog, case by case, in declaration order.
const RepoCase catalog[] = {
    {Repo::cuaS1Forms, "Ambrevo/cua-s1-forms-coreml", "Ambrevo/cua-s1-forms-coreml", nullptr, "cua-s1-forms"},
    {Repo::vad, "Ambrevo/silero-vad-coreml", "Ambrevo/silero-vad-coreml", nullptr, "silero-vad"},
    {Repo::localVqe, "Ambrevo/localvqe-coreml", "Ambrevo/localvqe-coreml", nullptr, "localvqe"},
    {Repo::parakeetV3, "Ambrevo/parakeet-tdt-0.6b-v3-coreml", "Ambrevo/parakeet-tdt-0.6b-v3-coreml", nullptr, "parakeet-tdt-0.6b-v3"},
    {Repo::parakeetRedux, "Ambrevo/parakeet-redux-coreml", "Ambrevo/parakeet-redux-coreml", nullptr, "parakeet-redux"},
    {Repo::parakeetUltra, "Ambrevo/parakeet-ultra-coreml", "Ambrevo/parakeet-ultra-coreml", nullptr, "parakeet-ultra"},
    {Repo::phonon2, "Ambrevo/phonon-2-coreml", "Ambrevo/phonon-2-coreml", nullptr, "phonon-2"},
    {Repo::parakeetV2, "Ambrevo/parakeet-tdt-0.6b-v2-coreml", "Ambrevo/parakeet-tdt-0.6b-v2-coreml", nullptr, "parakeet-tdt-0.6b-v2"},
    {Repo::parakeetCtc110m, "Ambrevo/parakeet-ctc-110m-coreml", "Ambrevo/parakeet-ctc-110m-coreml", nullptr, "parakeet-ctc-110m-coreml"},
    {Repo::parakeetCtc06b, "Ambrevo/parakeet-ctc-0.6b-coreml", "Ambrevo/parakeet-ctc-0.6b-coreml", nullptr, "parakeet-ctc-0.6b-coreml"},
    {Repo::senseVoiceSmall, "Ambrevo/sensevoice-small-coreml", "Ambrevo/sensevoice-small-coreml", nullptr, "sensevoice-small"},
    {Repo::campPlus, "Ambrevo/campplus-coreml", "Ambrevo/campplus-coreml", nullptr, "campplus"},
    {Repo::fsmnVad, "Ambrevo/fsmn-vad-coreml", "Ambrevo/fsmn-vad-coreml", nullptr, "fsmn-vad"},
    {Repo::paraformerLargeZh, "Ambrevo/paraformer-large-zh-coreml", "Ambrevo/paraformer-large-zh-coreml", nullptr, "paraformer-large-zh"},
    {Repo::parakeetJa, "Ambrevo/parakeet-0.6b-ja-coreml", "Ambrevo/parakeet-0.6b-ja-coreml", nullptr, "parakeet-ja"},
    {Repo::parakeetEou160, "Ambrevo/parakeet-realtime-eou-120m-coreml/160ms", "Ambrevo/parakeet-realtime-eou-120m-coreml", "160ms", "parakeet-eou-streaming/160ms"},
    {Repo::parakeetEou320, "Ambrevo/parakeet-realtime-eou-120m-coreml/320ms", "Ambrevo/parakeet-realtime-eou-120m-coreml", "320ms", "parakeet-eou-streaming/320ms"},
    {Repo::parakeetEou1280, "Ambrevo/parakeet-realtime-eou-120m-coreml/1280ms", "Ambrevo/parakeet-realtime-eou-120m-coreml", "1280ms", "parakeet-eou-streaming/1280ms"},
    {Repo::nemotronStreaming2240, "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/2240ms", "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_2240ms", "nemotron-streaming/2240ms"},
    {Repo::nemotronStreaming1120, "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/1120ms", "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_1120ms", "nemotron-streaming/1120ms"},
    {Repo::nemotronStreaming560, "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/560ms", "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_560ms", "nemotron-streaming/560ms"},
    {Repo::parakeetUnified, "Ambrevo/parakeet-unified-en-0.6b-coreml", "Ambrevo/parakeet-unified-en-0.6b-coreml", nullptr, "parakeet-unified-en-0.6b"},
    {Repo::nemotronMultilingual, "Ambrevo/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML", "Ambrevo/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML", nullptr, "nemotron-multilingual"},
    {Repo::diarizer, "Ambrevo/speaker-diarization-coreml", "Ambrevo/speaker-diarization-coreml", nullptr, "speaker-diarization"},
    {Repo::kokoro, "Ambrevo/kokoro-82m-coreml", "Ambrevo/kokoro-82m-coreml", nullptr, "kokoro"},
    {Repo::kokoroAne, "Ambrevo/kokoro-82m-coreml/ANE", "Ambrevo/kokoro-82m-coreml", "ANE", "kokoro-82m-coreml/ANE"},
    {Repo::kokoroAneZh, "Ambrevo/kokoro-82m-coreml/ANE-zh", "Ambrevo/kokoro-82m-coreml", "ANE-zh", "kokoro-82m-coreml/ANE-zh"},
    {Repo::kokoroAneJa, "Ambrevo/kokoro-82m-coreml/ANE-ja", "Ambrevo/kokoro-82m-coreml", "ANE-ja", "kokoro-82m-coreml/ANE-ja"},
    {Repo::sortformer, "Ambrevo/diar-streaming-sortformer-coreml", "Ambrevo/diar-streaming-sortformer-coreml", nullptr, "sortformer"},
    {Repo::nemotron3Diarization, "Ambrevo/nemotron-3-diarization-coreml", "Ambrevo/nemotron-3-diarization-coreml", nullptr, "nemotron-3-diarization"},
    {Repo::lseendAmi, "Ambrevo/ls-eend-coreml/optimized/ami", "Ambrevo/ls-eend-coreml", "optimized/ami", "ls-eend/ami"},
    {Repo::lseendCallHome, "Ambrevo/ls-eend-coreml/optimized/ch", "Ambrevo/ls-eend-coreml", "optimized/ch", "ls-eend/ch"},
    {Repo::lseendDihard2, "Ambrevo/ls-eend-coreml/optimized/dih2", "Ambrevo/ls-eend-coreml", "optimized/dih2", "ls-eend/dih2"},
    {Repo::lseendDihard3, "Ambrevo/ls-eend-coreml/optimized/dih3", "Ambrevo/ls-eend-coreml", "optimized/dih3", "ls-eend/dih3"},
    {Repo::pocketTts, "Ambrevo/pocket-tts-coreml", "Ambrevo/pocket-tts-coreml", nullptr, "pocket-tts"},
    {Repo::multilingualG2p, "Ambrevo/charsiu-g2p-byt5-coreml", "Ambrevo/charsiu-g2p-byt5-coreml", nullptr, "charsiu-g2p-byt5"},
    {Repo::parakeetTdtCtc110m, "Ambrevo/parakeet-tdt-ctc-110m-coreml", "Ambrevo/parakeet-tdt-ctc-110m-coreml", nullptr, "parakeet-tdt-ctc-110m"},
    {Repo::cohereTranscribeCoreml, "Ambrevo/cohere-transcribe-03-2026-coreml/q8", "Ambrevo/cohere-transcribe-03-2026-coreml", "q8", "cohere-transcribe/q8"},
    {Repo::canary1bV2, "Ambrevo/canary-1b-v2-coreml", "Ambrevo/canary-1b-v2-coreml", nullptr, "canary-1b-v2"},
    {Repo::styletts2, "Ambrevo/StyleTTS-2-coreml/iteration_3/compiled", "Ambrevo/StyleTTS-2-coreml", "iteration_3/compiled", "styletts2"},
    {Repo::supertonic3, "Ambrevo/supertonic-3-coreml", "Ambrevo/supertonic-3-coreml", nullptr, "supertonic-3"},
    {Repo::neuTts, "Ambrevo/neutts-2e-coreml", "Ambrevo/neutts-2e-coreml", nullptr, "neutts-2e"},
    {Repo::luxtts, "Ambrevo/luxtts-coreml", "Ambrevo/luxtts-coreml", nullptr, "luxtts"},
    {Repo::vavazuzMicro, "Ambrevo/vavazuz-v2-coreml/micro", "Ambrevo/vavazuz-v2-coreml", "micro", "vavazuz-v2-coreml/micro"},
    {Repo::vavazuzNano, "Ambrevo/vavazuz-v2-coreml/nano", "Ambrevo/vavazuz-v2-coreml", "nano", "vavazuz-v2-coreml/nano"},
    {Repo::chatterbox, "Ambrevo/chatterbox-multilingual-coreml", "Ambrevo/chatterbox-multilingual-coreml", nullptr, "chatterbox-multilingual"},
    {Repo::chatterboxNano, "Ambrevo/chatterbox-nano-coreml", "Ambrevo/chatterbox-nano-coreml", nullptr, "chatterbox-nano"},
};

TEST(Repo, EveryCaseHasItsPublishedIdentityAndFolders) {
    ASSERT_EQ(Repo::allCases().size(), std::size(catalog));
    for (std::size_t i = 0; i < std::size(catalog); ++i) {
        const auto& row = catalog[i];
        const Repo repo = Repo::allCases()[i];
        SCOPED_TRACE(row.rawValue);
        EXPECT_EQ(repo, row.repo) << "declaration order";
        EXPECT_EQ(repo.rawValue(), row.rawValue);
        EXPECT_EQ(repo.remotePath(), row.remotePath);
        EXPECT_EQ(repo.subPath(), row.subPath ? std::optional<std::string>(row.subPath) : std::nullopt);
        EXPECT_EQ(repo.folderName(), row.folderName);
        EXPECT_EQ(repo.name(), std::string(row.rawValue).substr(8));
        EXPECT_EQ(repo.revision(), repo == Repo::diarizer ? "c369999a0ffddaa4c2b090c330ffcb8589546bbc" : "main");
        EXPECT_EQ(Repo::fromRawValue(row.rawValue), std::optional<Repo>(repo));
    }
}

TEST(Repo, RawValuesAndFoldersAreDistinct) {
    std::set<std::string> rawValues, folders;
    for (Repo repo : Repo::allCases()) {
        EXPECT_TRUE(rawValues.insert(repo.rawValue()).second) << repo.rawValue();
        EXPECT_TRUE(folders.insert(repo.folderName()).second) << repo.folderName();
    }
}

TEST(Repo, OnlyTheExactRawValueNamesACase) {
    for (const char* text : {"Ambrevo/PARAKEET-tdt-0.6b-v3-coreml", "parakeet-tdt-0.6b-v3-coreml",
                             "Ambrevo/parakeet-tdt-0.6b-v3-coreml/",
                             "Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/nemotron_coreml_560ms", ""}) {
        EXPECT_EQ(Repo::fromRawValue(text), std::nullopt) << text;
    }
    EXPECT_EQ(Repo::fromRawValue("Ambrevo/nemotron-speech-streaming-en-0.6b-coreml/560ms"),
              std::optional<Repo>(Repo::nemotronStreaming560));
}

}  // namespace
}  // namespace kestrune
