// How a codec-language-model synthesizer gets its files onto the disk: the cache check over the
// models and aux files, the model hub download of the models, the one-by-one fetch of the aux
// files (plain GETs from the hub's resolve addresses, written atomically), the model loads and
// the single delete-and-refetch recovery of an aux set that fails to load. The Chatterbox and
// Chatterbox Nano model sets describe themselves with one value each; the NeuTts model set uses
// the fetch alone. Stateless apart from the files; any thread may call it.
//
//   const ChatterboxAssetSet set{Repo::chatterbox, "Chatterbox", ..., logger};
//   const auto repoDir = set.ensureFiles(directory, progressHandler);
//   auto models = set.loadModels(repoDir);
//   set.loadAux(repoDir, [&] { aux = readAux(repoDir); });
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

struct ChatterboxAssetSet {
    Repo repo;
    std::string foundTitle;               // "Chatterbox": "<title> assets found in cache at <path>"
    std::string downloadTitle;            // "Chatterbox Multilingual": "Downloading <title> CoreML assets ..."
    std::string descriptionPrefix;        // "chatterbox": the aux files' descriptions
    std::vector<std::string> modelNames;  // in load order
    std::vector<std::string> auxFiles;    // in fetch order
    std::optional<std::string> variant;   // of the model download
    const AppLogger& logger;

    // The repository folder under `directory` (else the synthesis cache root) with every file
    // present: found in cache when something exists at every model and aux path, else the
    // model download then the aux fetch. Download, fetch and file errors are thrown unchanged.
    std::filesystem::path ensureFiles(const std::optional<std::filesystem::path>& directory,
                                      const DownloadProgressHandler& progressHandler) const;
    // The models in order, each with compute units cpuAndGPU; a load error is thrown.
    std::vector<std::shared_ptr<platform::ml::Model>> loadModels(const std::filesystem::path& repoDir) const;
    // Runs `load`; on an error that is neither offline nor a cancellation, deletes the aux
    // files, fetches them once more and runs `load` again (whose error is then thrown).
    void loadAux(const std::filesystem::path& repoDir, const std::function<void()>& load) const;

    // The whole load into a set with `repoDir`, `prefill`, `decode`, `flow` and `vocoder` (the
    // four models in that order): files, models, then `readAux` under the recovery above.
    template <class Models>
    void load(Models& models, const std::optional<std::filesystem::path>& directory,
              const DownloadProgressHandler& progressHandler, const std::function<void()>& readAux) const {
        models.repoDir = ensureFiles(directory, progressHandler);
        const auto loaded = loadModels(models.repoDir);
        models.prefill = loaded.at(0);
        models.decode = loaded.at(1);
        models.flow = loaded.at(2);
        models.vocoder = loaded.at(3);
        loadAux(models.repoDir, readAux);
    }

    // The aux half of a load: the default voice, checked with `validate`
    // against the tables and the tokenizer against the text table, then kept in `models`
    // (nothing is kept when a check throws).
    template <class Models, class Tokenizer, class Tables, class Voice, class Validate>
    static void adoptAux(Models& models, std::shared_ptr<const Tokenizer> tokenizer, std::shared_ptr<const Tables> tables,
                         std::shared_ptr<const Voice> voice, Validate validate) {
        validate(*tables, *voice);
        tokenizer->validate(tables->textEmb.rows);
        models.tokenizer = std::move(tokenizer);
        models.tables = std::move(tables);
        models.voice = std::move(voice);
    }
};

// Fetches each file of `names` missing under `repoDir` from the hub repository, in order: the
// description is `descriptionPrefix` + " " + name. Throws AssetDownloader::Error for an
// answer other than 2xx (files fetched before it stay), and transport and file errors.
void fetchMissingHubFiles(Repo repo, const std::filesystem::path& repoDir, const std::vector<std::string>& names,
                          const std::string& descriptionPrefix, const AppLogger& logger);

}  // namespace kestrune::tts
