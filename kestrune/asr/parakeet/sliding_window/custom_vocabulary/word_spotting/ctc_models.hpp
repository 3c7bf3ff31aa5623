// The CTC keyword spotter's model set (a mel front end and an audio encoder) in one of two
// variants, with its vocabulary: fetched from the model hub into the model cache, loaded with one
// purge-and-retry recovery, or loaded straight from a folder.
//
//   auto models = CtcModels::downloadAndLoad(std::nullopt, CtcModelVariant::ctc110m);
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/repo.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::asr {

enum class CtcModelVariant { ctc110m, ctc06b };

const std::vector<CtcModelVariant>& allCtcModelVariants();
std::string_view rawValue(CtcModelVariant variant);  // "ctc110m", "ctc06b"
std::optional<CtcModelVariant> ctcModelVariant(std::string_view rawValue);
std::string_view displayName(CtcModelVariant variant);
Repo repo(CtcModelVariant variant);

struct CtcModels {
    std::shared_ptr<platform::ml::Model> melSpectrogram;
    std::shared_ptr<platform::ml::Model> encoder;
    platform::ml::ModelConfiguration configuration;
    std::map<std::int64_t, std::string> vocabulary;
    CtcModelVariant variant = CtcModelVariant::ctc110m;

    // The models root of the data home plus the variant's folder; nothing is created.
    static std::filesystem::path defaultCacheDirectory(CtcModelVariant variant);
    // Both model folders and "vocab.json" are there ("tokenizer.json" is not checked).
    static bool modelsExist(const std::filesystem::path& folder);
    // Fills the variant's folder beside `to` (default: the default cache folder) and returns
    // `to`. With `force` the variant's folder is deleted first; a folder the caller names and
    // that is not the variant's is never deleted.
    static std::filesystem::path download(const std::optional<std::filesystem::path>& to, CtcModelVariant variant,
                                          bool force = false);
    // Through the model hub from the variant's folder beside `folder`; the vocabulary from
    // `folder` itself.
    static CtcModels load(const std::filesystem::path& folder, CtcModelVariant variant);
    static CtcModels downloadAndLoad(const std::optional<std::filesystem::path>& to, CtcModelVariant variant);
    // Straight from `folder`, compiling a model that will not load as it is.
    static CtcModels loadDirect(const std::filesystem::path& folder, CtcModelVariant variant);
    // "vocab.json" of the folder: decimal ids (other keys skipped) to pieces.
    static std::map<std::int64_t, std::string> loadVocabulary(const std::filesystem::path& folder);
};

}  // namespace kestrune::asr
