#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_resource_downloader.hpp"

#include <algorithm>
#include <array>
#include <mutex>

#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_model_cache_migration.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_mecab_dictionary.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;

// Letters, numbers and "_" only, so a voice name can never leave its folder.
std::string cleanedVoiceName(std::string_view voice) {
    std::string cleaned;
    for (std::string_view character : platform::unicode::graphemes(voice)) {
        std::size_t position = 0;
        const char32_t scalar = platform::unicode::decodeNext(character, position);
        const auto category = platform::unicode::generalCategory(scalar);
        const bool letter = category >= platform::unicode::GeneralCategory::Lu &&
                            category <= platform::unicode::GeneralCategory::Lo;
        if (letter || platform::unicode::hasNumericType(scalar) || scalar == U'_') cleaned += character;
    }
    return cleaned;
}

std::optional<std::string> plainGet(const std::string& path, const std::string& label) {
    try {
        return AssetDownloader::fetchData(KokoroAneResourceDownloader::hubFileURL(path), label, HubClient::session(),
                                          KokoroAneResourceDownloader::logger());
    } catch (const std::exception&) {
        return std::nullopt;  // transport error, refused status or an address that does not parse
    }
}

}  // namespace

const AppLogger& KokoroAneResourceDownloader::logger() {
    static const AppLogger instance("KokoroAneResourceDownloader");
    return instance;
}

fs::path KokoroAneResourceDownloader::modelsDirectory(const std::optional<fs::path>& directory) {
    return directory ? *directory : TtsCacheDirectory::ensure() / modelsSubdirectory;
}

fs::path KokoroAneResourceDownloader::repositoryDirectory(KokoroAneVariant variant,
                                                          const std::optional<fs::path>& directory) {
    return modelsDirectory(directory) / variant.repo().folderName();
}

std::string KokoroAneResourceDownloader::hubFileURL(const std::string& path) {
    return ModelRegistry::resolveModel(std::string(KokoroAneConstants::g2pRemoteRepo), path, "main");
}

fs::path KokoroAneResourceDownloader::ensureModels(KokoroAneVariant variant, const std::optional<fs::path>& directory,
                                                   const DownloadProgressHandler& progressHandler) {
    const fs::path models = modelsDirectory(directory);
    const fs::path repository = repositoryDirectory(variant, models);
    const Repo repo = variant.repo();
    KokoroAneModelCacheMigrationCoordinator::shared().repairIfNeeded(repo, models, repository, progressHandler);
    const auto required = ModelNames::getRequiredModelNames(repo, std::nullopt);
    const bool complete =
        std::all_of(required.begin(), required.end(), [&](const auto& name) { return itemExists(repository / name); });
    const std::string name(variant.rawValue());
    if (complete) {
        logger().info("Kokoro models (" + name + ") found in cache at " + repository.string());
        return repository;
    }
    logger().info("Downloading Kokoro models (" + name + ") from the model hub...");
    ModelHub::download(repo, models, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
    return repository;
}

fs::path KokoroAneResourceDownloader::ensureVoicePack(std::string_view voice, const fs::path& repoDirectory,
                                                      KokoroAneVariant variant) {
    const std::string cleaned = cleanedVoiceName(voice);
    if (cleaned.empty()) throw KokoroAneError::downloadFailed("Invalid voice name: " + std::string(voice));
    const std::string relative = (variant.useVoicesSubdir() ? "voices/" : "") + cleaned + ".bin";
    const fs::path file = repoDirectory / relative;
    if (itemExists(file)) return file;
    fs::create_directories(file.parent_path());
    const std::string variantName(variant.rawValue());
    logger().info("Downloading voice pack '" + cleaned + "' (" + variantName + ") from the model hub...");
    const auto notFound = [&] {
        return KokoroAneError::voiceNotFound(std::string(voice), variant, variant.knownVoices());
    };

    const auto subPath = variant.repo().subPath();
    const std::string binaryPath = (subPath ? *subPath + "/" : "") + relative;
    if (const auto body = plainGet(binaryPath, cleaned + " voice pack");
        body && body->size() == KokoroAneVoicePack::binarySize) {
        platform::writeFileAtomically(file, *body);
        logger().info("Downloaded voice pack '" + cleaned + "' (" + std::to_string(body->size() / 1024) + " KB)");
        return file;
    }
    if (variant.useVoicesSubdir()) throw notFound();

    const auto json = plainGet("voices/" + cleaned + ".json", cleaned + " voice pack (json)");
    if (!json) throw notFound();
    std::optional<KokoroAneVoicePack> pack;
    try {
        pack = KokoroAneVoicePack::loadFromJSON(*json);
    } catch (const std::exception&) {
        throw notFound();
    }
    platform::writeFileAtomically(file, pack->binaryData());
    logger().info("Converted voice pack '" + cleaned + "' from voices/" + cleaned + ".json (" +
                  std::to_string(json->size() / 1024) + " KB \u2192 510 KB)");
    return file;
}

}  // namespace kestrune::tts

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view dictOnly = " \u2014 Mandarin G2P will run dict-only";

std::string remoteLabel(std::string_view hubFolder) {
    return std::string(KokoroAneConstants::g2pRemoteRepo) + "/" + std::string(hubFolder) + "/...";
}

// Creates the folder with its parents unless something is already there.
void makeFolder(const fs::path& folder) {
    if (!itemExists(folder)) fs::create_directories(folder);
}

// A plain GET of <hubFolder>/<name> written atomically into the folder; every failure thrown.
void fetchInto(const fs::path& folder, std::string_view hubFolder, const std::string& name, const std::string& label) {
    const std::string body = AssetDownloader::fetchData(
        KokoroAneResourceDownloader::hubFileURL(std::string(hubFolder) + "/" + name), label + name,
        HubClient::session(), KokoroAneResourceDownloader::logger());
    platform::writeFileAtomically(folder / name, body, 0644);
}

std::mutex japaneseCheckLock;
KokoroAneResourceDownloader::JapaneseAssetCheck japaneseCheck;

void checkJapaneseAsset(const std::string& name, const fs::path& file) {
    KokoroAneResourceDownloader::JapaneseAssetCheck check;
    {
        std::lock_guard guard(japaneseCheckLock);
        check = japaneseCheck;
    }
    if (check) return check(name, file);
    JapaneseMecabDictionary::validateAsset(name, file);
}

fs::path kokoroFolder(const std::optional<fs::path>& directory) {
    return KokoroAneResourceDownloader::modelsDirectory(directory) / Repo(Repo::kokoro).folderName();
}

}  // namespace

void KokoroAneResourceDownloader::setJapaneseAssetCheck(JapaneseAssetCheck check) {
    std::lock_guard guard(japaneseCheckLock);
    japaneseCheck = std::move(check);
}

fs::path KokoroAneResourceDownloader::ensureMandarinG2P(const fs::path& repoDirectory, const DownloadProgressHandler&) {
    const fs::path folder = repoDirectory / KokoroAneConstants::g2pSubdir;
    makeFolder(folder);
    for (std::string_view file : {KokoroAneConstants::g2pPinyinPhrasesFile, KokoroAneConstants::g2pPinyinSingleFile}) {
        const std::string name(file);
        if (itemExists(folder / name)) continue;
        logger().info("Downloading Mandarin G2P asset '" + name + "' from " +
                      remoteLabel(KokoroAneConstants::g2pRemoteSubdir));
        fetchInto(folder, KokoroAneConstants::g2pRemoteSubdir, name, "Mandarin G2P asset ");
    }
    return folder;
}

std::optional<fs::path> KokoroAneResourceDownloader::ensureMandarinJiebaHmm(const fs::path& repoDirectory) {
    const fs::path folder = repoDirectory / KokoroAneConstants::g2pSubdir;
    try {
        makeFolder(folder);
    } catch (const std::exception& error) {
        logger().warning(std::string("Could not create jieba HMM cache dir: ") + error.what());
        return std::nullopt;
    }
    for (std::string_view file : {KokoroAneConstants::jiebaHmmStartFile, KokoroAneConstants::jiebaHmmTransFile,
                                  KokoroAneConstants::jiebaHmmEmitFile}) {
        const std::string name(file);
        if (itemExists(folder / name)) continue;
        try {
            logger().info("Downloading jieba HMM asset '" + name + "' from " +
                          remoteLabel(KokoroAneConstants::g2pRemoteSubdir));
            fetchInto(folder, KokoroAneConstants::g2pRemoteSubdir, name, "jieba HMM asset ");
        } catch (const std::exception& error) {
            logger().warning("Jieba HMM asset '" + name + "' unavailable (" + error.what() +
                             "); HMM segmentation disabled.");
            return std::nullopt;
        }
    }
    return folder;
}

std::optional<fs::path> KokoroAneResourceDownloader::ensureMandarinG2pw(const fs::path& repoDirectory) {
    const fs::path folder = repoDirectory / KokoroAneConstants::g2pwSubdir;
    try {
        makeFolder(folder);
    } catch (const std::exception& error) {
        logger().info(std::string("g2pW assets unavailable (could not create cache dir: ") + error.what() + ")");
        return std::nullopt;
    }
    for (std::string_view file : {KokoroAneConstants::g2pwVocabFile, KokoroAneConstants::g2pwPolyphonicCharsFile}) {
        const std::string name(file);
        if (itemExists(folder / name)) continue;
        try {
            fetchInto(folder, KokoroAneConstants::g2pwRemoteSubdir, name, "Mandarin g2pW asset ");
        } catch (const std::exception& error) {
            logger().info("g2pW asset '" + name + "' unavailable (" + error.what() + ")" + std::string(dictOnly));
            return std::nullopt;
        }
    }
    const fs::path bundle = folder / KokoroAneConstants::g2pwModelBundle;
    if (!itemExists(bundle)) {
        logger().info("g2pW CoreML bundle missing at " + bundle.string() + std::string(dictOnly));
        return std::nullopt;
    }
    return folder;
}

fs::path KokoroAneResourceDownloader::ensureJapaneseG2P(const fs::path& repoDirectory) {
    const fs::path folder = repoDirectory / KokoroAneConstants::g2pSubdir;
    makeFolder(folder);
    for (std::string_view file : KokoroAneConstants::japaneseG2PFiles) {
        const std::string name(file);
        const fs::path local = folder / name;
        if (itemExists(local)) {
            try {
                checkJapaneseAsset(name, local);
                continue;
            } catch (const std::exception& error) {
                logger().warning("Cached Japanese G2P asset '" + name + "' rejected (" + error.what() +
                                 "); re-downloading");
                std::error_code ignored;
                fs::remove(local, ignored);
            }
        }
        logger().info("Downloading Japanese G2P asset '" + name + "' from " +
                      remoteLabel(KokoroAneConstants::japaneseG2PRemoteSubdir));
        const std::string url = hubFileURL(std::string(KokoroAneConstants::japaneseG2PRemoteSubdir) + "/" + name);
        AssetDownloader::ensure({"Japanese G2P asset " + name, url, local, true,
                                 AssetDownloader::TransferMode::file(AssetDownloader::defaultFileMover)},
                                HubClient::session(), logger());
    }
    return folder;
}

fs::path KokoroAneResourceDownloader::ensureLexiconCache(std::string_view fileName,
                                                         const std::optional<fs::path>& directory) {
    const fs::path folder = kokoroFolder(directory);
    fs::create_directories(folder);
    const std::string name(fileName);
    const fs::path file = folder / name;
    if (itemExists(file)) return file;
    AssetDownloader::ensure({name, hubFileURL(name), file, true,
                             AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter)},
                            HubClient::session(), logger());
    return file;
}

std::optional<fs::path> KokoroAneResourceDownloader::ensureEnglishLexicon(const std::optional<fs::path>& directory) {
    try {
        return ensureLexiconCache("us_lexicon_cache.json", directory).parent_path();
    } catch (const std::exception& error) {
        logger().warning(std::string("English lexicon cache unavailable (") + error.what() +
                         ") \u2014 falling back to BART G2P only");
        return std::nullopt;
    }
}

void KokoroAneResourceDownloader::ensureG2PAssets(const std::optional<fs::path>& directory,
                                                  const DownloadProgressHandler& progressHandler) {
    const fs::path models = modelsDirectory(directory);
    const fs::path folder = models / Repo(Repo::kokoro).folderName();
    const auto& required = ModelNames::G2P::requiredModels();
    if (std::all_of(required.begin(), required.end(), [&](const auto& name) { return itemExists(folder / name); })) {
        return;
    }
    logger().info("Downloading shared kokoro G2P assets from the model hub...");
    ModelHub::download(Repo::kokoro, models, "g2p-only", {}, DownloadConfig::defaultConfig(), progressHandler);
}

void KokoroAneResourceDownloader::ensureMultilingualG2PAssets(const std::optional<fs::path>& directory,
                                                              const DownloadProgressHandler& progressHandler) {
    static constexpr std::array<std::string_view, 5> compiledFiles = {
        "coremldata.bin", "model.mil", "metadata.json", "weights/weight.bin", "analytics/coremldata.bin"};
    const fs::path folder = kokoroFolder(directory);
    const auto& names = ModelNames::MultilingualG2P::requiredModels();
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& name : sorted) {
        const bool complete = std::all_of(compiledFiles.begin(), compiledFiles.end(),
                                          [&](std::string_view file) { return itemExists(folder / name / file); });
        if (complete) continue;
        logger().info("Downloading " + name + " from the model hub...");
        ModelHub::download(Repo::kokoro, name, folder, DownloadConfig::defaultConfig(), progressHandler);
    }
}

}  // namespace kestrune::tts
