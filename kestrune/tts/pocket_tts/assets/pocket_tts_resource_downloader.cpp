#include "kestrune/tts/pocket_tts/assets/pocket_tts_resource_downloader.hpp"

#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/shared/download/hub_client.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/shared/retry_policy.hpp"
#include "kestrune/shared/synthesis_model_names.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_loader.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {

namespace fs = std::filesystem;
namespace Names = ModelNames::PocketTTS;

namespace {

const AppLogger& pocketTtsResourceDownloaderLogger() {
    static const AppLogger instance("PocketTtsResourceDownloader");
    return instance;
}

const Repo pocketRepo = Repo::pocketTts;

// One file of the repository, fetched whole and stored atomically; the number of bytes written.
size_t fetchInto(const std::string& repositoryPath, const std::string& description, const fs::path& target,
                 std::stop_token stop) {
    const std::string url = ModelRegistry::resolveModel(pocketRepo.remotePath(), repositoryPath, "main");
    const std::string body = AssetDownloader::fetchData(url, description, HubClient::session(), pocketTtsResourceDownloaderLogger(), stop);
    platform::writeFileAtomically(target, body, 0644);
    return body.size();
}

fs::path baseFolder(const std::optional<fs::path>& directory) { return directory ? *directory : TtsCacheDirectory::ensure(); }

void removeUnusedFlowlmVariant(const fs::path& languageRoot, PocketTtsPrecision keeping) {
    const std::string name(keeping == PocketTtsPrecision::int8 ? Names::flowlmStepFile : Names::flowlmStepV2File);
    if (!itemExists(languageRoot / name)) return;
    std::error_code failure;
    fs::remove_all(languageRoot / name, failure);
    if (failure) {
        pocketTtsResourceDownloaderLogger().warning("Failed to remove unused PocketTTS variant " + name + ": " + failure.message());
    } else {
        pocketTtsResourceDownloaderLogger().info("Removed unused PocketTTS variant on disk: " + name);
    }
}

void ensureBosBeforeVoice(PocketTtsLanguage language, const fs::path& languageRoot, std::stop_token stop) {
    const fs::path folder = languageRoot / Names::constantsBinDir;
    const fs::path target = folder / "bos_before_voice.bin";
    if (itemExists(target)) return;
    fs::create_directories(folder);
    const std::string raw(rawValue(language));
    pocketTtsResourceDownloaderLogger().info("Backfilling bos_before_voice.bin for cached " + raw + " pack...");
    const size_t bytes = fetchInto("v2.1/" + raw + "/constants_bin/bos_before_voice.bin",
                                   "bos_before_voice.bin (" + raw + ")", target, stop);
    pocketTtsResourceDownloaderLogger().info("Wrote bos_before_voice.bin (" + std::to_string(bytes) + " bytes)");
}

void ensureSpeakerProjWeight(PocketTtsLanguage language, const fs::path& languageRoot, std::stop_token stop) {
    const fs::path folder = languageRoot / Names::constantsBinDir;
    const fs::path target = folder / Names::speakerProjWeightFile;
    if (itemExists(target)) return;
    const std::string raw(rawValue(language));
    try {
        fs::create_directories(folder);
        const size_t bytes = fetchInto("v2.1/" + raw + "/" + std::string(Names::constantsBinDir) + "/" +
                                           std::string(Names::speakerProjWeightFile),
                                       "speaker_proj_weight.bin (" + raw + ")", target, stop);
        pocketTtsResourceDownloaderLogger().info("Backfilled speaker_proj_weight.bin for " + raw + " (" + std::to_string(bytes) + " bytes)");
    } catch (...) {
        pocketTtsResourceDownloaderLogger().debug("No speaker_proj_weight.bin for " + raw + " (" + platform::describe(std::current_exception()) +
                       "); voice cloning there is unaffected or unsupported.");
    }
}

void ensureEncoderRecoverPinv(const fs::path& repoDir, std::stop_token stop) {
    const fs::path target = repoDir / Names::encoderRecoverPinvFile;
    if (itemExists(target)) return;
    fs::create_directories(repoDir);
    pocketTtsResourceDownloaderLogger().info("Fetching encoder_recover_pinv.bin (voice-clone reprojection)...");
    const size_t bytes = fetchInto(std::string(Names::encoderRecoverPinvFile), "encoder_recover_pinv.bin", target, stop);
    pocketTtsResourceDownloaderLogger().info("Wrote encoder_recover_pinv.bin (" + std::to_string(bytes) + " bytes)");
}

void tryEnsureEncoderRecoverPinv(const fs::path& repoDir, std::stop_token stop) {
    try {
        ensureEncoderRecoverPinv(repoDir, stop);
    } catch (...) {
        pocketTtsResourceDownloaderLogger().warning("Failed to fetch encoder_recover_pinv.bin: " + platform::describe(std::current_exception()) +
                         ". Non-English live voice cloning will not re-project correctly until it is available; other "
                         "paths are unaffected.");
    }
}

}  // namespace

fs::path PocketTtsResourceDownloader::repositoryFolder(const std::optional<fs::path>& directory) {
    return baseFolder(directory) / PocketTtsConstants::defaultModelsSubdirectory / pocketRepo.folderName();
}

fs::path PocketTtsResourceDownloader::ensureModels(PocketTtsLanguage language, const std::optional<fs::path>& directory,
                                                   PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                                   const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    const fs::path repoDir = repositoryFolder(directory);
    const std::string raw(rawValue(language));
    const std::string subdirectory = repoSubdirectory(language);
    const fs::path languageRoot = repoDir / subdirectory;
    const auto required = Names::requiredModels(precision, placement);
    const std::string precisionName(caseName(precision));
    const bool twentyFourLayers = transformerLayers(language) == 24;

    bool cached = true;
    for (const auto& name : required) {
        if (!itemExists(languageRoot / name)) {
            cached = false;
            break;
        }
    }
    if (cached) {
        pocketTtsResourceDownloaderLogger().info("PocketTTS " + raw + " (" + precisionName + ") models found in cache");
        removeUnusedFlowlmVariant(languageRoot, precision);
        try {
            ensureBosBeforeVoice(language, languageRoot, stop);
        } catch (...) {
            pocketTtsResourceDownloaderLogger().warning("Failed to backfill bos_before_voice.bin for " + raw + ": " +
                             platform::describe(std::current_exception()) +
                             ". Cloned-voice v1 prefill will fail until this file is available; shipped snapshot voices "
                             "are unaffected.");
        }
        if (twentyFourLayers) {
            ensureSpeakerProjWeight(language, languageRoot, stop);
            tryEnsureEncoderRecoverPinv(repoDir, stop);
        }
        return languageRoot;
    }

    pocketTtsResourceDownloaderLogger().info("Downloading PocketTTS " + raw + " (" + precisionName + ") language pack from the model hub (" +
                  subdirectory + ")...");
    ModelHub::download(
        pocketRepo, subdirectory, repoDir, DownloadConfig::defaultConfig(), progressHandler,
        [required](const std::string& path) { return shouldSkipAsset(path, required); }, std::nullopt, stop);
    removeUnusedFlowlmVariant(languageRoot, precision);
    if (placement == PocketTtsModelPlacement::aneState && !itemExists(languageRoot / Names::pocketStateFile)) {
        throw PocketTTSError::modelNotFound(
            std::string(Names::pocketStateFile) + " is required for the `.aneState` placement but is not published " +
            "upstream. Install the Trial 23 multifunction artifact (built by the stateful flow-LM conversion script, " +
            "pocket_flowlm_mf_state.mlmodelc) at " + (languageRoot / Names::pocketStateFile).string() + ".");
    }
    if (twentyFourLayers) tryEnsureEncoderRecoverPinv(repoDir, stop);
    return languageRoot;
}

bool PocketTtsResourceDownloader::shouldSkipAsset(std::string_view path, const std::set<std::string>& required) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    const size_t lastSlash = path.rfind('/');
    const std::string_view last = lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1);
    if (last == ".DS_Store" || last == "verify.wav") return true;
    if (last.ends_with(".mlpackage")) return true;
    if (path.find(".mlpackage/") != std::string_view::npos) return true;
    for (auto piece : pieces) {
        if (piece.ends_with(".mlmodelc")) {
            if (!required.contains(std::string(piece))) return true;
            break;
        }
    }
    for (auto piece : pieces) {
        if (piece == "constants") return true;
    }
    return false;
}

fs::path PocketTtsResourceDownloader::ensureMimiEncoder(const std::optional<fs::path>& directory, std::stop_token stop) {
    const fs::path repoDir = repositoryFolder(directory);
    const fs::path bundle = repoDir / Names::mimiEncoderFile;
    if (itemExists(bundle)) {
        pocketTtsResourceDownloaderLogger().info("Mimi encoder found in cache");
        return bundle;
    }
    fs::create_directories(repoDir);
    pocketTtsResourceDownloaderLogger().info("Downloading Mimi encoder for voice cloning...");
    ModelHub::download(pocketRepo, std::string(Names::mimiEncoderFile), repoDir, DownloadConfig::defaultConfig(), {}, {},
                       std::nullopt, stop);
    if (itemExists(bundle)) return bundle;
    throw PocketTTSError::downloadFailed("Failed to download Mimi encoder model");
}

std::optional<fs::path> PocketTtsResourceDownloader::ensurePackMimiEncoder(PocketTtsLanguage language,
                                                                           const std::optional<fs::path>& directory,
                                                                           std::stop_token stop) {
    const std::string raw(rawValue(language));
    try {
        const fs::path repoDir = repositoryFolder(directory);
        const std::string bundlePath = "v2.1/" + raw + "/" + std::string(Names::mimiEncoderV3File);
        const fs::path bundle = repoDir / bundlePath;
        const auto complete = [&] { return ModelCache::incompleteFiles(repoDir, {bundlePath}).empty(); };
        if (complete()) return bundle;
        fs::create_directories(repoDir);
        pocketTtsResourceDownloaderLogger().info("Downloading per-language Mimi encoder for " + raw + " voice cloning...");
        const auto download = [&] {
            ModelHub::download(pocketRepo, bundlePath, repoDir, DownloadConfig::defaultConfig(), {}, {}, std::nullopt, stop);
        };
        download();
        if (complete()) return bundle;
        pocketTtsResourceDownloaderLogger().warning("Per-language Mimi encoder bundle for " + raw +
                         " is corrupt after resume; clearing and re-downloading once...");
        std::error_code ignored;
        fs::remove_all(bundle, ignored);
        download();
        if (complete()) return bundle;
        pocketTtsResourceDownloaderLogger().warning("Per-language Mimi encoder unavailable or incomplete for " + raw +
                         "; falling back to the shared encoder + reprojection.");
        return std::nullopt;
    } catch (...) {
        const auto error = std::current_exception();
        if (RetryPolicy::isCancellation(error)) throw;
        pocketTtsResourceDownloaderLogger().warning("Failed to fetch per-language Mimi encoder for " + raw + ": " + platform::describe(error) +
                         ". Falling back to the shared encoder + reprojection (#793).");
        return std::nullopt;
    }
}

PocketTtsVoiceData PocketTtsResourceDownloader::ensureVoice(const std::string& voiceName, PocketTtsLanguage language,
                                                            const fs::path& languageRoot, std::stop_token stop) {
    const std::string name = PocketTtsConstantsLoader::sanitizedVoiceName(voiceName);
    if (name.empty()) throw PocketTTSError::processingFailed("Invalid voice name: " + voiceName);
    const std::string fileName = name + ".safetensors";
    const fs::path target = languageRoot / Names::constantsBinDir / fileName;
    if (itemExists(target)) return PocketTtsConstantsLoader::loadVoice(voiceName, languageRoot);
    const std::string raw(rawValue(language));
    const std::string url = ModelRegistry::resolveModel(pocketRepo.remotePath(), "v2.1/" + raw + "/constants_bin/" + fileName,
                                                        "main");
    pocketTtsResourceDownloaderLogger().info("Downloading voice '" + name + "' for " + raw + " from the model hub (" + fileName + ")...");
    const std::string body =
        AssetDownloader::fetchData(url, name + " voice prompt (" + raw + ")", HubClient::session(), pocketTtsResourceDownloaderLogger(), stop);
    // The folder belongs to the pack; a voice never creates it.
    if (!fs::is_directory(target.parent_path())) {
        throw fs::filesystem_error("cannot write voice", target, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    platform::writeFileAtomically(target, body, 0644);
    pocketTtsResourceDownloaderLogger().info("Downloaded voice '" + name + "' (" + std::to_string(body.size() / 1024) + " KB)");
    return PocketTtsConstantsLoader::loadVoice(voiceName, languageRoot);
}

}  // namespace kestrune::tts
