#include "kestrune/diarizer/offline/offline_diarizer_models.hpp"

#include <chrono>
#include <string>

#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/plda_psi_decoding.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using platform::ml::ComputeUnits;

const AppLogger& offlineDiarizerModelsLogger() {
    static const AppLogger value("OfflineDiarizerModels");
    return value;
}

std::string unitsText(ComputeUnits units) { return "." + platform::ml::computeUnitsName(units); }

std::shared_ptr<platform::ml::Model> take(const ModelHub::Models& models, const std::string& file, const char* name) {
    const auto found = models.find(file);
    if (found == models.end() || !found->second) throw OfflineDiarizationError::modelNotLoaded(name);
    return found->second;
}

OfflineDiarizationError undecodable() {
    return OfflineDiarizationError::processingFailed("Failed to decode PLDA psi parameters");
}

// The object member of that name, or the decoding failure.
const platform::JsonValue& objectMember(const platform::JsonValue& value, const char* key) {
    const platform::JsonValue* member = value.isObject() ? value.find(key) : nullptr;
    if (!member) throw undecodable();
    return *member;
}

}  // namespace

std::filesystem::path OfflineDiarizerModels::defaultModelsDirectory() {
    return MLModelConfigurationUtils::defaultModelsDirectory();
}

OfflineDiarizerModels OfflineDiarizerModels::load(const std::optional<std::filesystem::path>& from,
                                                  const std::optional<platform::ml::ModelConfiguration>& configuration,
                                                  const DownloadProgressHandler& progressHandler,
                                                  std::stop_token stop) {
    const std::filesystem::path root = from.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
    offlineDiarizerModelsLogger().info("Loading offline diarization models from " + root.string());
    const auto started = std::chrono::steady_clock::now();
    const ComputeUnits computeUnits = configuration ? configuration->computeUnits : ComputeUnits::all;
    const std::optional<std::string> variant = "offline";

    // loadModels repairs a failed load once: purge of the repository folder, a fresh download
    // and a second load, with a size diagnosis when that fails too. Each model is read through a
    // handle of its own and the parameters by path, so the folder each load began with must still
    // be the one named once the parameters are read. When the second load's repair fetched the
    // folder again, the first's models are of the folder it deleted: both are loaded once more.
    const std::filesystem::path folder = root / Repo(Repo::diarizer).folderName();
    const auto requireUnreplaced = [&](const FolderIdentity& identity) {
        if (!identity.isStillNamed())
            throw OfflineDiarizationError::processingFailed(folder.string() + " was replaced while its models loaded");
    };
    OfflineDiarizerModels models;
    for (int pass = 0;; ++pass) {
        std::optional<FolderIdentity> mainSet;
        const auto main = ModelHub::loadModels(
            Repo::diarizer, {"Segmentation.mlmodelc", "Embedding.mlmodelc", "PldaRho.mlmodelc"}, root, computeUnits,
            variant, DownloadConfig::defaultConfig(), progressHandler, stop,
            [&](const ModelHub::Models&, const FolderIdentity& identity) {
                requireUnreplaced(identity);
                mainSet = identity;
            });
        models.segmentationModel = take(main, "Segmentation.mlmodelc", "Segmentation");
        models.embeddingModel = take(main, "Embedding.mlmodelc", "Embedding");
        models.pldaRhoModel = take(main, "PldaRho.mlmodelc", "PldaRho");

        std::optional<FolderIdentity> fbankSet;
        const auto fbank = ModelHub::loadModels(
            Repo::diarizer, {"FBank.mlmodelc"}, root, ComputeUnits::cpuOnly, variant, DownloadConfig::defaultConfig(),
            progressHandler, stop, [&](const ModelHub::Models&, const FolderIdentity& identity) { fbankSet = identity; });
        models.fbankModel = take(fbank, "FBank.mlmodelc", "FBank");
        models.pldaPsi = loadPLDAPsi(root);
        requireUnreplaced(*fbankSet);
        if (mainSet->isStillNamed()) break;
        if (pass == 1) requireUnreplaced(*mainSet);
    }
    models.compilationDuration = secondsSince(started);

    offlineDiarizerModelsLogger().info("Offline diarization models ready (compile: " + platform::fixedText(models.compilationDuration, 3) +
                  "s, computeUnits: segmentation/embedding/plda=" + unitsText(computeUnits) +
                  ", fbank=.cpuOnly)");
    return models;
}

std::vector<double> OfflineDiarizerModels::loadPLDAPsi(const std::filesystem::path& root) {
    std::optional<std::filesystem::path> file;
    for (const char* candidate : {"plda-parameters.json", "speaker-diarization/plda-parameters.json",
                                  "speaker-diarization-coreml/plda-parameters.json",
                                  "speaker-diarization-offline/plda-parameters.json"}) {
        std::error_code error;
        if (std::filesystem::exists(root / candidate, error)) {
            file = root / candidate;
            break;
        }
    }
    if (!file) throw OfflineDiarizationError::processingFailed("PLDA parameters file not found in " + root.string());

    const auto document = platform::parseJson(platform::readTextFile(*file));
    const auto& data = objectMember(objectMember(objectMember(document, "tensors"), "psi"), "data_base64");
    if (!data.isString()) throw undecodable();
    const auto values = decodePLDAPsi(data.asString());
    if (!values) throw undecodable();
    if (values->empty()) throw OfflineDiarizationError::processingFailed("PLDA psi tensor is empty");
    return *values;
}

}  // namespace kestrune::diarizer
