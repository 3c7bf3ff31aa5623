#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_tokenizer.hpp"

#include <cstdlib>

#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "platform/base/xdg_folders.hpp"

namespace kestrune::asr {

std::filesystem::path CtcTokenizer::getCtcModelDirectory() {
    // Without XDG_DATA_HOME and without a home folder there is no place for the model cache.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if ((dataHome == nullptr || dataHome[0] != '/') && platform::xdg::homeFolder() == "/")
        throw Error::applicationSupportNotFound();
    return MLModelConfigurationUtils::defaultModelsDirectory(Repo::parakeetCtc110m);
}

std::shared_ptr<const CtcTokenizer> CtcTokenizer::load() { return load(getCtcModelDirectory()); }

std::shared_ptr<const CtcTokenizer> CtcTokenizer::load(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder / "tokenizer.json")) throw Error::tokenizerNotFound(folder);
    try {
        return std::make_shared<const CtcTokenizer>(BpeTokenizer::load(folder));
    } catch (const std::exception& error) {
        throw Error::initializationFailed(error);
    }
}

std::vector<std::int64_t> CtcTokenizer::encode(std::string_view text) const {
    return bpeTokenizer_->encode(text, false, true);
}

std::vector<std::int64_t> CtcTokenizer::encodeWithoutBoundary(std::string_view text) const {
    return bpeTokenizer_->encode(text, false, false);
}

std::vector<std::vector<std::int64_t>> CtcTokenizer::encodeVariants(std::string_view text) const {
    auto withBoundary = encode(text);
    auto without = encodeWithoutBoundary(text);
    if (withBoundary == without) return {std::move(withBoundary)};
    return {std::move(withBoundary), std::move(without)};
}

}  // namespace kestrune::asr
