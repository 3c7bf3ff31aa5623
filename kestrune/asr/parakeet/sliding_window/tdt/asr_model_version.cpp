#include "kestrune/asr/parakeet/sliding_window/tdt/asr_model_version.hpp"

#include "kestrune/shared/model_names.hpp"

namespace kestrune::asr {

Repo repo(AsrModelVersion version) {
    switch (version) {
        case AsrModelVersion::v2: return Repo::parakeetV2;
        case AsrModelVersion::v3: return Repo::parakeetV3;
        case AsrModelVersion::redux: return Repo::parakeetRedux;
        case AsrModelVersion::ultra: return Repo::parakeetUltra;
        case AsrModelVersion::phonon2: return Repo::phonon2;
        case AsrModelVersion::tdtCtc110m: return Repo::parakeetTdtCtc110m;
        case AsrModelVersion::tdtJa: return Repo::parakeetJa;
    }
    return Repo::parakeetV3;
}

std::int64_t blankId(AsrModelVersion version) {
    switch (version) {
        case AsrModelVersion::v2:
        case AsrModelVersion::tdtCtc110m: return 1024;
        case AsrModelVersion::tdtJa: return 3072;
        default: return 8192;
    }
}

std::int64_t decoderLayers(AsrModelVersion version) { return version == AsrModelVersion::tdtCtc110m ? 1 : 2; }
std::int64_t encoderHiddenSize(AsrModelVersion version) {
    return version == AsrModelVersion::tdtCtc110m ? 512 : 1024;
}
bool isV3Family(AsrModelVersion version) {
    return version == AsrModelVersion::v3 || version == AsrModelVersion::redux || version == AsrModelVersion::ultra ||
           version == AsrModelVersion::phonon2;
}
bool hasFusedEncoder(AsrModelVersion version) { return version == AsrModelVersion::tdtCtc110m; }

AsrModelFileNames getModelFileNames(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision) {
    namespace names = ModelNames::ASR;
    if (version == AsrModelVersion::tdtJa)
        return {std::string(ModelNames::TDTJa::encoderFile), std::string(ModelNames::TDTJa::decoderFile),
                std::string(ModelNames::TDTJa::jointFile), std::string(ModelNames::TDTJa::vocabularyFile)};
    AsrModelFileNames files{std::string(names::encoderFile), std::string(names::decoderFile),
                            std::string(names::jointFile), std::string(names::vocabularyFile)};
    if (isV3Family(version)) files.joint = names::jointV3File;
    if (version == AsrModelVersion::v3) files.encoder = encoderFileName(encoderPrecision);
    return files;
}

ModelNames::NameSet getRequiredModels(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision) {
    switch (version) {
        case AsrModelVersion::v2: return ModelNames::ASR::requiredModels();
        case AsrModelVersion::v3: return ModelNames::ASR::requiredModelsV3(encoderPrecision);
        case AsrModelVersion::tdtCtc110m: return ModelNames::ASR::requiredModelsFused();
        case AsrModelVersion::tdtJa: return ModelNames::TDTJa::requiredModels();
        default: break;
    }
    const auto files = getModelFileNames(version, encoderPrecision);
    ModelNames::NameSet required;
    for (const auto& name : {std::string(ModelNames::ASR::preprocessorFile), files.encoder, files.decoder, files.joint})
        required.insert(name);
    return required;
}

std::filesystem::path repoPath(const std::filesystem::path& folder, AsrModelVersion version) {
    // "models/x/" names the folder x, as "models/x" does.
    const auto normalized = folder.has_filename() ? folder : folder.parent_path();
    return normalized.parent_path() / repo(version).folderName();
}

}  // namespace kestrune::asr
