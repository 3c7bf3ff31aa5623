#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_resource_downloader.hpp"

#include <algorithm>

#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_model_cache_migration.hpp"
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

bool itemExists(const fs::path& path) {
    std::error_code probe;
    return fs::exists(fs::symlink_status(path, probe));
}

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
