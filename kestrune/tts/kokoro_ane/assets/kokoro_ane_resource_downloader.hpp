// Puts the Kokoro stage models of a language variant and its voice packs into the synthesis
// cache, fetching only what is missing (a present file is trusted as it is). Stateless; any
// thread may call these, also at the same time (bodies are written atomically).
//
//   auto folder = KokoroAneResourceDownloader::ensureModels(KokoroAneVariant::english);
//   auto pack = KokoroAneResourceDownloader::ensureVoicePack("af_heart", folder, KokoroAneVariant::english);
#pragma once

#include <filesystem>
#include <functional>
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

    // Front-end assets. A present file is trusted as it is, except the Japanese dictionary
    // files, which pass the Japanese asset check first.

    // <repo>/g2p with both pinyin tables; every failure is thrown.
    static std::filesystem::path ensureMandarinG2P(const std::filesystem::path& repoDirectory,
                                                   const DownloadProgressHandler& progressHandler = {});
    // <repo>/g2p with the three jieba HMM tables, or none after a warning.
    static std::optional<std::filesystem::path> ensureMandarinJiebaHmm(const std::filesystem::path& repoDirectory);
    // <repo>/g2pw with both side files and the "g2pw.mlmodelc" bundle, or none after an info line.
    static std::optional<std::filesystem::path> ensureMandarinG2pw(const std::filesystem::path& repoDirectory);
    // <repo>/g2p with the five dictionary files; a cached file failing its check is fetched again.
    static std::filesystem::path ensureJapaneseG2P(const std::filesystem::path& repoDirectory);
    // <models>/kokoro/<fileName>, fetched from the repository's top when missing.
    static std::filesystem::path ensureLexiconCache(std::string_view fileName,
                                                    const std::optional<std::filesystem::path>& directory = std::nullopt);
    // The <models>/kokoro folder (not the file) holding "us_lexicon_cache.json"; none after a warning.
    static std::optional<std::filesystem::path> ensureEnglishLexicon(
        const std::optional<std::filesystem::path>& directory = std::nullopt);
    // The English neural grapheme-to-phoneme files into <models>/kokoro.
    static void ensureG2PAssets(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                const DownloadProgressHandler& progressHandler = {});
    // Each multilingual model folder in <models>/kokoro that lacks any compiled-model file, fetched whole.
    static void ensureMultilingualG2PAssets(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                            const DownloadProgressHandler& progressHandler = {});

    // Checks a cached Japanese asset by its file name; throws when it must not be used. Without
    // a check set here, the MeCab dictionary's own file checks decide.
    using JapaneseAssetCheck = std::function<void(const std::string& name, const std::filesystem::path& file)>;
    static void setJapaneseAssetCheck(JapaneseAssetCheck check);
};

}  // namespace kestrune::tts
