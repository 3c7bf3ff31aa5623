// Finding one model of a recognizer's model set in its folder: the compiled model
// (<name>.mlmodelc) first, else the package (<name>.mlpackage) compiled at every load and not
// kept. The model families that fetch their sets into the models root share it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

// Null when neither form exists; load and compile errors (platform::ml::ModelError) propagate.
std::shared_ptr<platform::ml::Model> loadCompiledOrPackage(const std::filesystem::path& folder, const std::string& name,
                                                           const platform::ml::ModelConfiguration& configuration);

// The same, but ASRError "<family> model not found: <name>" when neither form exists.
std::shared_ptr<platform::ml::Model> loadRequiredModel(const std::filesystem::path& folder, const std::string& name,
                                                       const platform::ml::ModelConfiguration& configuration,
                                                       const std::string& family);

// ASRError "<folder> was replaced while its models loaded" unless `identity`, taken before the
// folder's first read, still names it. Each model is read through a handle of its own and the
// vocabulary by path: asked after the last read, it keeps one folder's models from another's words.
void requireFolderUnreplaced(const FolderIdentity& identity, const std::filesystem::path& folder);

// The models root of the sets that live in the package's model cache: the data home's
// "Kestrune/Models". Deliberately never the temporary folder, which other users can write into.
std::filesystem::path modelsRootDirectory();

// The repository's folder in the models root: returned as it is when `present` says so (unless
// `force`, which deletes it first), else fetched with the repository download. Logs
// "<family> models already present at: <folder>", `downloadingMessage` and
// "Successfully downloaded <family> models"; download errors pass on.
std::filesystem::path downloadModelSet(Repo repo, const std::optional<std::string>& variant, bool force,
                                       const std::function<bool(const std::filesystem::path&)>& present,
                                       const std::string& family, const std::string& downloadingMessage,
                                       const AppLogger& logger, const DownloadProgressHandler& progressHandler,
                                       std::stop_token stop);

// The output array of that name; ASRError "<family> <model> produced no `<name>`" when it is
// missing or not an array.
platform::ml::MultiArray requiredOutput(const platform::ml::FeatureProvider& output, const std::string& name,
                                        const std::string& family, const std::string& model);

}  // namespace kestrune::asr
