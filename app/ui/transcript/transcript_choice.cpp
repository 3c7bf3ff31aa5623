#include "app/ui/transcript/transcript_choice.hpp"

#include <algorithm>

#include "app/transcription/whisper_language.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

using transcription::EngineKind;

EngineKind TranscriptChoice::engine(EngineKind preferred, bool whisperDownloaded) {
    if (preferred == EngineKind::apple) return EngineKind::apple;
    return whisperDownloaded ? EngineKind::whisper : EngineKind::apple;
}

bool TranscriptChoice::systemEngineCanRun(const std::optional<std::string>& language) {
    return !language || *language == "en";
}

std::optional<TranscriptChoice::Ref> TranscriptChoice::shownRef(const std::vector<Ref>& refs,
                                                                const std::optional<platform::Uuid>& selected) {
    if (refs.empty()) return std::nullopt;
    if (selected)
        for (auto ref = refs.rbegin(); ref != refs.rend(); ++ref)
            if (ref->id == *selected) return *ref;
    return refs.back();
}

std::string TranscriptChoice::languageName(const std::string& code) {
    for (const auto& entry : transcription::WhisperLanguage::all())
        if (entry.code == code) return entry.name;
    return code;
}

std::string TranscriptChoice::runTitle(const Ref& ref) {
    const auto kind = transcription::engineKind(ref.engine);
    std::string title = kind ? std::string(transcription::displayName(*kind)) : ref.engine;
    if (ref.locale) title += " · " + languageName(ref.locale->substr(0, ref.locale->find_first_of("-_")));
    // Abbreviated date and short time, in the user's locale.
    return title + " · " + dateText(ref.createdAt, "yMMMdjm").toStdString();
}

EngineKind TranscriptChoice::retryEngine(const Ref& ref) {
    return transcription::engineKind(ref.engine).value_or(EngineKind::whisper);
}

}  // namespace quorvane::ui
