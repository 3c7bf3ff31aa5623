// Puts the Supertonic3 repository and its voice styles into the synthesis cache: the models and
// side files a vector-estimator variant needs (fetched as one repository download when any is
// missing), and one voice-style file at a time. Only existence is tested. Stateless; any thread
// may call it, also at the same time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_voice.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_voice_style.hpp"

namespace kestrune::tts {

struct Supertonic3ResourceDownloader {
    // <root>/supertonic-3; the root defaults to defaultCacheRoot(), whose file-system errors pass
    // unchanged. `veVariant` is "dyn-<q>", "ane-<q>" or none. Throws Supertonic3Error::downloadFailed.
    static std::filesystem::path ensureModels(const std::optional<std::filesystem::path>& directory,
                                              const std::optional<std::string>& veVariant,
                                              const DownloadProgressHandler& progressHandler = {});

    // <root>/supertonic-3/voice_styles/<voice>.json, fetching that file alone when it is absent.
    static std::filesystem::path downloadVoiceStyle(Supertonic3Voice voice,
                                                    const std::optional<std::filesystem::path>& directory = std::nullopt,
                                                    const DownloadProgressHandler& progressHandler = {});

    // downloadVoiceStyle, then the file read by Supertonic3VoiceStyle::load; errors pass unchanged.
    static Supertonic3VoiceStyle loadVoiceStyle(Supertonic3Voice voice,
                                                const std::optional<std::filesystem::path>& directory = std::nullopt,
                                                const DownloadProgressHandler& progressHandler = {});
};

}  // namespace kestrune::tts
