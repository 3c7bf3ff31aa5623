#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/json_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {
namespace {

std::optional<std::int64_t> integerValue(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
    return found->get<std::int64_t>();
}

std::optional<std::vector<std::int64_t>> integerList(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return std::nullopt;
    std::vector<std::int64_t> values;
    for (const auto& element : *found) {
        if (!element.is_number_integer()) return std::nullopt;
        if (element.is_number_unsigned() && element.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        values.push_back(element.get<std::int64_t>());
    }
    return values;
}

std::optional<std::map<std::string, std::int64_t>> integerTable(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_object()) return std::nullopt;
    std::map<std::string, std::int64_t> table;
    for (const auto& [name, value] : found->items()) {
        if (!value.is_number_integer()) return std::nullopt;
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        table[name] = value.get<std::int64_t>();
    }
    return table;
}

}  // namespace

NemotronMultilingualStreamingConfig NemotronMultilingualStreamingConfig::fromFile(const std::filesystem::path& metadataPath) {
    const std::string text = platform::readTextFile(metadataPath);
    return namingJsonErrors(metadataPath, [&] { return fromJsonText(text); });
}

NemotronMultilingualStreamingConfig NemotronMultilingualStreamingConfig::fromJsonText(std::string_view text) {
    const nlohmann::json json = platform::parseJsonTree(text);
    if (!json.is_object()) throw ASRError::processingFailed("Invalid multilingual metadata.json format");
    NemotronMultilingualStreamingConfig config;
    config.chunkMelFrames = integerValue(json, "chunk_mel_frames").value_or(112);
    // A chunk of at least one frame, whose samples and the derived defaults below are countable.
    if (config.chunkMelFrames < 1 || config.chunkMelFrames > INT64_MAX / 160)
        throw ASRError::processingFailed("Invalid multilingual metadata.json format");
    config.sampleRate = integerValue(json, "sample_rate").value_or(16000);
    config.melFeatures = integerValue(json, "mel_features").value_or(128);
    config.chunkMs = integerValue(json, "chunk_ms").value_or(config.chunkMelFrames * 10);
    config.preEncodeCache = integerValue(json, "pre_encode_cache").value_or(9);
    // The 9 is fixed: it does not follow "pre_encode_cache".
    config.totalMelFrames = integerValue(json, "total_mel_frames").value_or(config.chunkMelFrames + 9);
    const auto vocabSize = integerValue(json, "vocab_size");
    config.vocabSize = vocabSize.value_or(13087);
    config.blankIdx = integerValue(json, "blank_idx").value_or(vocabSize.value_or(13087));
    config.encoderDim = integerValue(json, "encoder_dim").value_or(1024);
    config.decoderHidden = integerValue(json, "decoder_hidden").value_or(640);
    config.decoderLayers = integerValue(json, "decoder_layers").value_or(2);
    if (auto shape = integerList(json, "cache_channel_shape")) config.cacheChannelShape = std::move(*shape);
    if (auto shape = integerList(json, "cache_time_shape")) config.cacheTimeShape = std::move(*shape);
    config.numPrompts = integerValue(json, "num_prompts").value_or(128);
    config.defaultPromptId = integerValue(json, "default_prompt_id").value_or(101);
    if (auto table = integerTable(json, "prompt_dictionary")) config.promptDictionary = std::move(*table);
    if (auto ids = integerList(json, "lang_tag_token_ids")) config.langTagTokenIds = {ids->begin(), ids->end()};
    return config;
}

std::int64_t NemotronMultilingualStreamingConfig::promptId(const std::optional<std::string>& language) const {
    if (!language || language->empty()) return defaultPromptId;
    const auto lookup = [&](const std::string& key) -> std::optional<std::int64_t> {
        const auto found = promptDictionary.find(key);
        if (found == promptDictionary.end()) return std::nullopt;
        return found->second;
    };
    if (auto id = lookup(*language)) return *id;
    std::string dashed = *language;
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    if (auto id = lookup(dashed)) return *id;
    // At the first "-" only, empty parts dropped.
    std::vector<std::string> parts;
    const auto dash = dashed.find('-');
    if (dash == std::string::npos) {
        parts.push_back(dashed);
    } else {
        if (dash > 0) parts.push_back(dashed.substr(0, dash));
        if (dash + 1 < dashed.size()) parts.push_back(dashed.substr(dash + 1));
    }
    if (parts.size() == 2) {
        if (auto id = lookup(platform::unicode::lowercased(parts[0]) + "-" + platform::unicode::uppercased(parts[1])))
            return *id;
    }
    if (!parts.empty()) {
        if (auto id = lookup(platform::unicode::lowercased(parts[0]))) return *id;
    }
    return defaultPromptId;
}

}  // namespace kestrune::asr
