#include "kestrune/tts/g2p/g2p_model.hpp"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/g2p/g2p_asset_folder.hpp"
#include "kestrune/tts/g2p/g2p_tensors.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

bool fitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// An integer member that the parser read as an integer (3.0 is not one) within 32 bits.
std::optional<std::int32_t> int32Member(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    const auto number = value.get<std::int64_t>();
    return fitsInt32(number) ? std::optional<std::int32_t>(static_cast<std::int32_t>(number)) : std::nullopt;
}

// An optional sign and decimal digits, within 32 bits.
std::optional<std::int32_t> parseId(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !fitsInt32(value)) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool isObjectOf(const nlohmann::json& document, const char* key, bool (nlohmann::json::*test)() const noexcept) {
    const auto found = document.find(key);
    if (found == document.end() || !found->is_object()) return false;
    for (const auto& value : *found) {
        if (!(value.*test)()) return false;
    }
    return true;
}

}  // namespace

G2PModel& G2PModel::shared() {
    static G2PModel instance;
    return instance;
}

void G2PModel::ensureModelsAvailable() {
    std::lock_guard guard(lock_);
    loadIfNeeded();
}

void G2PModel::loadIfNeeded() {
    if (graphemeToId_ && encoder_ && decoder_) return;
    const std::filesystem::path folder = g2pAssetFolder();
    const std::filesystem::path vocabularyFile = folder / ModelNames::G2P::vocabularyFile;
    if (!itemExists(vocabularyFile)) {
        throw G2PModelError::vocabLoadFailed(std::string(ModelNames::G2P::vocabularyFile) + " not found at " +
                                             vocabularyFile.string());
    }
    const nlohmann::json document = platform::parseJsonTree(platform::readTextFile(vocabularyFile));
    if (!document.is_object() || !isObjectOf(document, "grapheme_to_id", &nlohmann::json::is_number_integer) ||
        !isObjectOf(document, "id_to_phoneme", &nlohmann::json::is_string)) {
        throw G2PModelError::vocabLoadFailed("invalid JSON structure");
    }
    std::unordered_map<std::string, std::int32_t> graphemes;
    for (const auto& [key, value] : document["grapheme_to_id"].items()) {
        if (platform::unicode::graphemeCount(key) != 1) continue;
        if (const auto id = int32Member(value)) graphemes.emplace(platform::unicode::canonicalKey(key), *id);
    }
    std::map<std::int32_t, std::string> phonemes;
    for (const auto& [key, value] : document["id_to_phoneme"].items()) {
        // Keys naming one id twice ("5", "05", "+5"): the first in the parser's order stays.
        if (const auto id = parseId(key)) phonemes.emplace(*id, value.get<std::string>());
    }
    graphemeToId_ = std::move(graphemes);
    idToPhoneme_ = std::move(phonemes);
    const auto apply = [&](const char* key, std::int32_t& field) {
        if (const auto found = document.find(key); found != document.end()) {
            if (const auto id = int32Member(*found)) field = *id;
        }
    };
    apply("bos_token_id", bosTokenId_);
    apply("eos_token_id", eosTokenId_);
    apply("unk_token_id", unkTokenId_);
    logger_.info("Loaded G2P vocab (" + std::to_string(graphemeToId_->size()) + " graphemes, " +
                 std::to_string(idToPhoneme_->size()) + " phonemes)");

    const std::filesystem::path encoderFolder = folder / ModelNames::G2P::encoderFile;
    const std::filesystem::path decoderFolder = folder / ModelNames::G2P::decoderFile;
    for (const auto& [name, path] : {std::pair{ModelNames::G2P::encoderFile, encoderFolder},
                                     std::pair{ModelNames::G2P::decoderFile, decoderFolder}}) {
        if (!itemExists(path)) throw G2PModelError::modelLoadFailed(std::string(name) + " not found at " + path.string());
    }
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = platform::ml::ComputeUnits::cpuOnly;
    encoder_ = platform::ml::Model::load(encoderFolder, configuration);
    decoder_ = platform::ml::Model::load(decoderFolder, configuration);
    logger_.info("Loaded G2P CoreML models");
}

std::vector<std::int32_t> G2PModel::inputIds(std::string_view word) const {
    std::vector<std::int32_t> ids{bosTokenId_};
    for (std::string_view character : platform::unicode::graphemes(word)) {
        const auto found = graphemeToId_->find(platform::unicode::canonicalKey(character));
        ids.push_back(found == graphemeToId_->end() ? unkTokenId_ : found->second);
    }
    ids.push_back(eosTokenId_);
    return ids;
}

std::optional<std::vector<std::string>> G2PModel::phonemize(std::string_view word) {
    std::lock_guard guard(lock_);
    loadIfNeeded();
    if (!graphemeToId_ || !idToPhoneme_ || !encoder_ || !decoder_) return std::nullopt;

    platform::ml::DictionaryFeatureProvider encoderInput;
    encoderInput.set("input_ids", int32Row(inputIds(word)));
    std::optional<platform::ml::FeatureValue> hiddenStates;
    try {
        hiddenStates = encoder_->prediction(encoderInput)->featureValue("encoder_hidden_states");
    } catch (const std::exception&) {
        throw G2PModelError::encoderPredictionFailed();
    }
    if (!hiddenStates || !hiddenStates->multiArrayValue()) throw G2PModelError::encoderPredictionFailed();

    std::vector<std::int32_t> tokens{bosTokenId_};
    for (int step = 0; step < maxDecodeSteps; ++step) {
        const auto length = static_cast<std::int64_t>(tokens.size());
        std::vector<std::int32_t> positions(tokens.size());
        for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<std::int32_t>(i + 2);
        MultiArray mask({1, length, length}, MultiArrayDataType::Float32);
        float* maskValues = mask.data<float>();
        for (std::int64_t i = 0; i < length; ++i) {
            for (std::int64_t j = i + 1; j < length; ++j) maskValues[i * length + j] = -10000.0f;
        }
        platform::ml::DictionaryFeatureProvider decoderInput;
        decoderInput.set("decoder_input_ids", int32Row(tokens));
        decoderInput.set("encoder_hidden_states", *hiddenStates);
        decoderInput.set("position_ids", int32Row(positions));
        decoderInput.set("causal_mask", mask);
        std::optional<platform::ml::FeatureValue> logits;
        try {
            logits = decoder_->prediction(decoderInput)->featureValue("logits");
        } catch (const std::exception&) {
            throw G2PModelError::decoderPredictionFailed();
        }
        if (!logits || !logits->multiArrayValue()) throw G2PModelError::decoderPredictionFailed();
        const std::int64_t next = greedyToken(*logits->multiArrayValue(), length - 1);
        if (next == eosTokenId_) break;
        tokens.push_back(static_cast<std::int32_t>(next));
    }

    std::vector<std::string> phonemes;
    for (const std::int32_t token : tokens) {
        if (token == 0 || token == bosTokenId_ || token == eosTokenId_ || token == unkTokenId_) continue;
        if (const auto found = idToPhoneme_->find(token); found != idToPhoneme_->end()) phonemes.push_back(found->second);
    }
    if (phonemes.empty()) return std::nullopt;
    return phonemes;
}

}  // namespace kestrune::tts
