#include "kestrune/tts/g2p/multilingual_g2p_model.hpp"

#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/g2p/g2p_asset_folder.hpp"
#include "kestrune/tts/g2p/g2p_tensors.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

}  // namespace

MultilingualG2PModel& MultilingualG2PModel::shared() {
    static MultilingualG2PModel instance;
    return instance;
}

void MultilingualG2PModel::ensureModelsAvailable() {
    std::lock_guard guard(lock_);
    loadIfNeeded();
}

void MultilingualG2PModel::loadIfNeeded() {
    if (encoder_ && decoder_) return;
    const std::filesystem::path folder = g2pAssetFolder();
    const std::filesystem::path encoderFolder = folder / ModelNames::MultilingualG2P::encoderFile;
    const std::filesystem::path decoderFolder = folder / ModelNames::MultilingualG2P::decoderFile;
    for (const auto& [name, path] : {std::pair{ModelNames::MultilingualG2P::encoderFile, encoderFolder},
                                     std::pair{ModelNames::MultilingualG2P::decoderFile, decoderFolder}}) {
        if (!itemExists(path)) {
            throw MultilingualG2PError::modelLoadFailed(std::string(name) + " not found at " + path.string());
        }
    }
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = platform::ml::ComputeUnits::cpuOnly;
    encoder_ = platform::ml::Model::load(encoderFolder, configuration);
    decoder_ = platform::ml::Model::load(decoderFolder, configuration);
    logger_.info("Loaded multilingual G2P CoreML models from " + folder.string());
}

std::optional<std::vector<std::string>> MultilingualG2PModel::phonemize(std::string_view word,
                                                                       MultilingualG2PLanguage language) {
    std::lock_guard guard(lock_);
    loadIfNeeded();
    if (!encoder_ || !decoder_) return std::nullopt;

    // No end token follows the bytes.
    const std::string text = language.prefix() + std::string(word);
    std::vector<std::int32_t> inputTokens;
    inputTokens.reserve(text.size());
    for (unsigned char byte : text) inputTokens.push_back(std::int32_t{byte} + byteOffset);
    const MultiArray attentionMask = int32Row(std::vector<std::int32_t>(inputTokens.size(), 1));

    platform::ml::DictionaryFeatureProvider encoderInput;
    encoderInput.set("input_ids", int32Row(inputTokens));
    encoderInput.set("attention_mask", attentionMask);
    std::optional<platform::ml::FeatureValue> hiddenState;
    try {
        hiddenState = encoder_->prediction(encoderInput)->featureValue("last_hidden_state");
    } catch (const std::exception&) {
        throw MultilingualG2PError::encoderPredictionFailed();
    }
    if (!hiddenState || !hiddenState->multiArrayValue()) throw MultilingualG2PError::encoderPredictionFailed();

    std::vector<std::int32_t> decoderTokens{padTokenId};
    for (int step = 0; step < maxDecodeSteps; ++step) {
        platform::ml::DictionaryFeatureProvider decoderInput;
        decoderInput.set("decoder_input_ids", int32Row(decoderTokens));
        decoderInput.set("encoder_hidden_states", *hiddenState);
        decoderInput.set("encoder_attention_mask", attentionMask);
        std::optional<platform::ml::FeatureValue> logits;
        try {
            logits = decoder_->prediction(decoderInput)->featureValue("logits");
        } catch (const std::exception&) {
            throw MultilingualG2PError::decoderPredictionFailed();
        }
        if (!logits || !logits->multiArrayValue()) throw MultilingualG2PError::decoderPredictionFailed();
        const platform::ml::MultiArray& values = *logits->multiArrayValue();
        const bool hasVocabulary = !values.shape().empty() && values.shape().back() > 0;
        const std::int64_t next = greedyToken(values, static_cast<std::int64_t>(decoderTokens.size()) - 1);
        if (hasVocabulary && next == eosTokenId) break;
        decoderTokens.push_back(static_cast<std::int32_t>(next));
    }

    std::string bytes;
    for (std::size_t i = 1; i < decoderTokens.size(); ++i) {
        const std::int32_t byte = decoderTokens[i] - byteOffset;
        if (byte >= 0 && byte <= 255) bytes.push_back(static_cast<char>(byte));
    }
    if (bytes.empty() || !platform::unicode::isValidUtf8(bytes)) return std::nullopt;
    std::vector<std::string> phonemes;
    for (std::string_view character : platform::unicode::graphemes(bytes)) {
        if (!platform::unicode::trimmingSpacesAndTabs(character).empty()) phonemes.emplace_back(character);
    }
    return phonemes;
}

}  // namespace kestrune::tts
