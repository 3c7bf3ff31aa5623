#include "kestrune/tts/kokoro_ane/assets/kokoro_ane_model_cache_migration.hpp"

#include <algorithm>

#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view marker = "[FlexibleShapeInformation =";

fs::path backupOf(const fs::path& folder, const std::string& name) {
    return folder / (name + std::string(KokoroAneModelCompatibility::backupSuffix));
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
    return text;
}

}  // namespace

bool KokoroAneModelCompatibility::hasFlexibleShapeInformation(const fs::path& bundle) {
    try {
        return platform::readTextFile(bundle / "model.mil").find(marker) != std::string::npos;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> KokoroAneModelCompatibility::existingBundlesRequiringMigration(
    const fs::path& folder, const std::set<std::string>& modelNames) {
    std::vector<std::string> legacy;
    for (const auto& name : modelNames) {  // a std::set walks in ascending order
        if (itemExists(folder / name) && !hasFlexibleShapeInformation(folder / name)) legacy.push_back(name);
    }
    return legacy;
}

KokoroAneModelCacheMigrationCoordinator& KokoroAneModelCacheMigrationCoordinator::shared() {
    static KokoroAneModelCacheMigrationCoordinator instance;
    return instance;
}

void KokoroAneModelCacheMigrationCoordinator::repairIfNeeded(Repo repo, const fs::path& modelsDirectory,
                                                             const fs::path& repoDirectory,
                                                             const DownloadProgressHandler& progressHandler) {
    std::lock_guard guard(lock_);
    const std::set<std::string>& names = ModelNames::KokoroAne::requiredCoreMLModels();
    recoverInterruptedMigration(repoDirectory, names);
    const std::vector<std::string> legacy =
        KokoroAneModelCompatibility::existingBundlesRequiringMigration(repoDirectory, names);
    if (legacy.empty()) return;
    logger_.warning("Replacing legacy Kokoro ANE bundles without OS 27 flexible-shape metadata: " + joined(legacy));

    std::vector<std::string> moved;
    for (const auto& name : legacy) {
        try {
            fs::rename(repoDirectory / name, backupOf(repoDirectory, name));
        } catch (...) {
            rollback(moved, repoDirectory);
            throw;
        }
        moved.push_back(name);
    }
    try {
        ModelHub::download(repo, modelsDirectory, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
    } catch (...) {
        rollback(moved, repoDirectory);
        throw;
    }
    std::vector<std::string> stillLegacy;
    for (const auto& name : moved) {
        if (!KokoroAneModelCompatibility::hasFlexibleShapeInformation(repoDirectory / name)) stillLegacy.push_back(name);
    }
    if (!stillLegacy.empty()) {
        rollback(moved, repoDirectory);
        throw KokoroAneError::downloadFailed("Replacement bundles still lack FlexibleShapeInformation: " +
                                             joined(stillLegacy));
    }
    for (const auto& name : moved) {
        std::error_code error;
        fs::remove_all(backupOf(repoDirectory, name), error);
        if (error) {
            logger_.warning("Could not remove Kokoro ANE migration backup at " + backupOf(repoDirectory, name).string() +
                            ": " + error.message());
        }
    }
    logger_.info("Kokoro ANE flexible-shape cache migration completed");
}

void KokoroAneModelCacheMigrationCoordinator::recoverInterruptedMigration(const fs::path& folder,
                                                                          const std::set<std::string>& modelNames) {
    for (const auto& name : modelNames) {
        const fs::path backup = backupOf(folder, name);
        if (!itemExists(backup)) continue;
        if (KokoroAneModelCompatibility::hasFlexibleShapeInformation(folder / name)) {
            std::error_code error;
            fs::remove_all(backup, error);
            if (error) {
                logger_.warning("Could not remove stale Kokoro ANE migration backup at " + backup.string() + ": " +
                                error.message());
            }
            continue;
        }
        if (itemExists(folder / name)) fs::remove_all(folder / name);
        fs::rename(backup, folder / name);
        logger_.info("Recovered interrupted Kokoro ANE cache migration for " + name);
    }
}

void KokoroAneModelCacheMigrationCoordinator::rollback(const std::vector<std::string>& moved, const fs::path& folder) {
    for (auto name = moved.rbegin(); name != moved.rend(); ++name) {
        std::error_code error;
        if (itemExists(folder / *name)) {
            fs::remove_all(folder / *name, error);
            if (error) {
                logger_.error("Failed to roll back Kokoro ANE cache migration for " + *name + ": " + error.message());
                continue;
            }
        }
        const fs::path backup = backupOf(folder, *name);
        if (itemExists(backup)) {
            fs::rename(backup, folder / *name, error);
            if (error) {
                logger_.error("Failed to roll back Kokoro ANE cache migration for " + *name + ": " + error.message());
            }
        }
    }
}

}  // namespace kestrune::tts
