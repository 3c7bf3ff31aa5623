// Makes sure the LuxTts repository (one variant's text encoder and decoder, both vocoders,
// "tokens.txt" and "config.json") is complete in the synthesis cache, downloading it when any
// required file is missing. Only existence is tested. Stateless; any thread may call it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "kestrune/shared/download_types.hpp"

namespace kestrune::tts {

struct LuxTtsResourceDownloader {
    // <root>/luxtts; the root defaults to defaultCacheRoot(), whose errors pass unchanged.
    // Throws LuxTtsError::downloadFailed.
    static std::filesystem::path ensureModels(const std::optional<std::filesystem::path>& directory,
                                              const std::string& variant,
                                              const DownloadProgressHandler& progressHandler = {});
};

}  // namespace kestrune::tts
