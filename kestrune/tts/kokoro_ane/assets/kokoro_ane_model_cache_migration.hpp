// Replaces cached Kokoro stage bundles of an earlier model release: those whose "model.mil"
// lacks the "[FlexibleShapeInformation =" attribute. Each old bundle is moved aside to
// <bundle>.pre-flexible-shape-migration, the repository is downloaded again, the new bundles are
// checked, and the old ones are put back when anything fails. A migration that an earlier run
// left half done is finished or undone first.
//
//   KokoroAneModelCacheMigrationCoordinator::shared().repairIfNeeded(Repo::kokoroAne, models, repoFolder);
//
// The coordinator is a serial object: one repair runs at a time.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/repo.hpp"

namespace kestrune::tts {

struct KokoroAneModelCompatibility {
    static constexpr std::string_view backupSuffix = ".pre-flexible-shape-migration";

    // Whether the bundle's "model.mil" holds the flexible-shape attribute (a byte search); an
    // unreadable or missing file does not.
    static bool hasFlexibleShapeInformation(const std::filesystem::path& bundle);
    // The existing bundles among `modelNames` without it, ascending.
    static std::vector<std::string> existingBundlesRequiringMigration(const std::filesystem::path& folder,
                                                                      const std::set<std::string>& modelNames);
};

class KokoroAneModelCacheMigrationCoordinator {
public:
    static KokoroAneModelCacheMigrationCoordinator& shared();

    // Throws the file system's error, the download's error, or KokoroAneError::downloadFailed
    // when replacements still lack the attribute; old bundles are restored first.
    void repairIfNeeded(Repo repo, const std::filesystem::path& modelsDirectory,
                        const std::filesystem::path& repoDirectory, const DownloadProgressHandler& progressHandler = {});

private:
    void recoverInterruptedMigration(const std::filesystem::path& folder, const std::set<std::string>& modelNames);
    void rollback(const std::vector<std::string>& moved, const std::filesystem::path& folder);

    AppLogger logger_{"KokoroAneModelCacheMigration"};
    std::mutex lock_;
};

}  // namespace kestrune::tts
