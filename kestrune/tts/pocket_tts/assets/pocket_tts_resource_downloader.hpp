// Puts a PocketTTS language pack, its voices and the Mimi encoders into the local model cache:
// <base>/Models/pocket-tts mirrors the "Ambrevo/pocket-tts-coreml" repository, one pack per
// language below "v2.1/". Caches filled before the repository gained a file are completed by
// single-file backfills. Stateless; any thread may call it.
//
//   auto languageRoot = PocketTtsResourceDownloader::ensureModels(PocketTtsLanguage::english, std::nullopt,
//       PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu);
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/model_options.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_voice_data.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_language.hpp"

namespace kestrune::tts {

struct PocketTtsResourceDownloader {
    // The language root. Downloads the pack when a required entry is missing (only existence
    // counts); a cached pack is tidied and backfilled. Hub errors, cancellation included, pass.
    static std::filesystem::path ensureModels(PocketTtsLanguage language, const std::optional<std::filesystem::path>& directory,
                                              PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                              const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});
    // The shared encoder "mimi_encoderv2.mlmodelc" at the top of the repository folder.
    static std::filesystem::path ensureMimiEncoder(const std::optional<std::filesystem::path>& directory,
                                                   std::stop_token stop = {});
    // The pack's own "mimi_encoderv3.mlmodelc", or nothing (with a warning) when it cannot be
    // had; only a cancellation is thrown.
    static std::optional<std::filesystem::path> ensurePackMimiEncoder(PocketTtsLanguage language,
                                                                      const std::optional<std::filesystem::path>& directory,
                                                                      std::stop_token stop = {});
    // Whether a pack download leaves out this repository-relative path.
    static bool shouldSkipAsset(std::string_view path, const std::set<std::string>& required);

    // A built-in voice of the pack, fetched into constants_bin when missing, then loaded.
    static PocketTtsVoiceData ensureVoice(const std::string& voiceName, PocketTtsLanguage language,
                                          const std::filesystem::path& languageRoot, std::stop_token stop = {});

    // <base>/Models/pocket-tts; the base defaults to the synthesis cache root.
    static std::filesystem::path repositoryFolder(const std::optional<std::filesystem::path>& directory);
};

}  // namespace kestrune::tts
