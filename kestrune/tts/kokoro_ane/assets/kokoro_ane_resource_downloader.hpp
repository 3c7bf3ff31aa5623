// Puts the Kokoro stage models of a language variant and its voice packs into the synthesis
// cache, fetching only what is missing (a present file is trusted as it is). Stateless; any
// thread may call these, also at the same time (bodies are written atomically).
//
//   auto folder = KokoroAneResourceDownloader::ensureModels(KokoroAneVariant::english);
//   auto pack = KokoroAneResourceDownloader::ensureVoicePack("af_heart", folder, KokoroAneVariant::english);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_variant.hpp"

namespace kestrune::tts {

struct KokoroAneResourceDownloader {
    static constexpr std::string_view modelsSubdirectory = "Models";
    static const AppLogger& logger();

    // The given directory, or <synthesis cache>/Models (not created here).
    static std::filesystem::path modelsDirectory(const std::optional<std::filesystem::path>& directory);
    // modelsDirectory + the variant repository's folder; creates nothing.
    static std::filesystem::path repositoryDirectory(KokoroAneVariant variant,
                                                     const std::optional<std::filesystem::path>& directory = std::nullopt);
    // "Ambrevo/kokoro-82m-coreml" at "main": registry base + mapped repository + "/resolve/main/" + path.
    static std::string hubFileURL(const std::string& path);

    // Repairs bundles of an earlier release, then downloads the variant's model set when any
    // file of it is missing; returns the repository folder.
    static std::filesystem::path ensureModels(KokoroAneVariant variant,
                                              const std::optional<std::filesystem::path>& directory = std::nullopt,
                                              const DownloadProgressHandler& progressHandler = {});
    // The voice's binary pack, fetched (or converted from its JSON form for english, spanish
    // and french) when missing. voiceNotFound with the name as given when it cannot be had.
    static std::filesystem::path ensureVoicePack(std::string_view voice, const std::filesystem::path& repoDirectory,
                                                 KokoroAneVariant variant);
};

}  // namespace kestrune::tts
