#include "kestrune/tts/vavazuz/assets/vavazuz_model_store.hpp"

#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/vavazuz/assets/vavazuz_resource_downloader.hpp"
#include "kestrune/tts/vavazuz/vavazuz_error.hpp"

namespace kestrune::tts {

VavazuzModelStore::VavazuzModelStore(VavazuzVariant variant, std::optional<std::filesystem::path> directory,
                                     platform::ml::ComputeUnits computeUnits)
    : variant_(variant), directory_(std::move(directory)), computeUnits_(computeUnits) {}

int VavazuzModelStore::bucket(long long frames) {
    for (int size : VavazuzConstants::frameBuckets) {
        if (size >= frames) return size;
    }
    throw VavazuzError::durationOverflow(frames, VavazuzConstants::maxFrames);
}

VavazuzModelStore::ModelPointer VavazuzModelStore::loadModel(const std::filesystem::path& repository,
                                                             const std::string& fileName) const {
    const std::filesystem::path folder = repository / fileName;
    if (!itemExists(folder)) {
        throw VavazuzError::modelFileNotFound(fileName);
    }
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits_;
    try {
        return platform::ml::Model::load(folder, configuration);
    } catch (const std::exception& error) {
        throw VavazuzError::corruptedModel(fileName, error.what());
    }
}

void VavazuzModelStore::loadIfNeeded() {
    std::lock_guard guard(lock_);
    if (encoderModel_) return;
    const std::filesystem::path repository = VavazuzResourceDownloader::ensureModels(variant_, directory_);
    repoDirectory_ = repository;
    encoderModel_ = loadModel(repository, std::string(ModelNames::Vavazuz::encoderFile));
    logger_.info("Vavazuz " + std::string(rawValue(variant_)) + " encoder loaded from " + repository.string());
}

VavazuzModelStore::ModelPointer VavazuzModelStore::encoder() const {
    std::lock_guard guard(lock_);
    if (!encoderModel_) throw VavazuzError::notInitialized();
    return encoderModel_;
}

std::pair<VavazuzModelStore::ModelPointer, int> VavazuzModelStore::synthesizer(long long frames) {
    const int size = bucket(frames);
    std::lock_guard guard(lock_);
    if (const auto found = bucketModels_.find(size); found != bucketModels_.end()) return {found->second, size};
    if (!repoDirectory_) throw VavazuzError::notInitialized();
    ModelPointer model = loadModel(*repoDirectory_, ModelNames::Vavazuz::synthesizerFile(size));
    bucketModels_[size] = model;
    logger_.info("Vavazuz " + std::string(rawValue(variant_)) + " synthesizer bucket f" + std::to_string(size) +
                 " loaded");
    return {model, size};
}

void VavazuzModelStore::unload() {
    std::lock_guard guard(lock_);
    encoderModel_.reset();
    bucketModels_.clear();
}

}  // namespace kestrune::tts
