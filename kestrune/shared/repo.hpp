// The closed catalog of model repositories that Kestrune's engines fetch from the model hub.
//
//   kestrune::Repo repo = kestrune::Repo::parakeetEou160;
//   repo.remotePath();   // "Ambrevo/parakeet-realtime-eou-120m-coreml"
//   repo.subPath();      // "160ms"
//   repo.folderName();   // "parakeet-eou-streaming/160ms"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

class Repo {
public:
    enum Case : int {
        cuaS1Forms, vad, localVqe, parakeetV3, parakeetRedux, parakeetUltra, phonon2, parakeetV2,
        parakeetCtc110m, parakeetCtc06b, senseVoiceSmall, campPlus, fsmnVad, paraformerLargeZh, parakeetJa,
        parakeetEou160, parakeetEou320, parakeetEou1280, nemotronStreaming2240, nemotronStreaming1120,
        nemotronStreaming560, parakeetUnified, nemotronMultilingual, diarizer, kokoro, kokoroAne, kokoroAneZh,
        kokoroAneJa, sortformer, nemotron3Diarization, lseendAmi, lseendCallHome, lseendDihard2, lseendDihard3,
        pocketTts, multilingualG2p, parakeetTdtCtc110m, cohereTranscribeCoreml, canary1bV2, styletts2,
        supertonic3, neuTts, luxtts, vavazuzMicro, vavazuzNano, chatterbox, chatterboxNano,
    };

    constexpr Repo(Case value) : case_(value) {}
    constexpr operator Case() const { return case_; }

    // Exact, case-sensitive match of the whole raw value, owner included.
    static std::optional<Repo> fromRawValue(std::string_view rawValue);
    // Every case in declaration order.
    static const std::vector<Repo>& allCases();

    // "Ambrevo/" followed by `name()`; the catalog's identity of the case.
    const std::string& rawValue() const;
    // The hub repository name without the owner, sub-folder part included for variant cases.
    std::string name() const;
    // The hub repository to list and fetch from.
    const std::string& remotePath() const;
    // The folder inside the hub repository that holds this case's files, if any.
    std::optional<std::string> subPath() const;
    // The local cache folder below the models root; may name a nested folder.
    const std::string& folderName() const;
    // The default revision: "main", or a pinned commit.
    const std::string& revision() const;

private:
    Case case_;
};

}  // namespace kestrune
