#include "kestrune/tts/neu_tts/tokenizer/neu_tts_bpe_tokenizer.hpp"

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/assets/json_integer.hpp"
#include "kestrune/tts/chatterbox/tokenizer/bpe_merges_json.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::tts {

namespace {

nlohmann::json readDescription(const std::filesystem::path& url) {
    auto json = platform::parseJsonTree(platform::readTextFile(url));
    if (!json.is_object()) throw NeuTtsBpeTokenizer::TokenizerError::malformedTokenizerJson("root is not an object");
    const auto model = json.find("model");
    if (model == json.end() || !model->is_object() || !model->contains("vocab") || !(*model)["vocab"].is_object()) {
        throw NeuTtsBpeTokenizer::TokenizerError::malformedTokenizerJson("missing model.vocab");
    }
    if (!model->contains("merges") || !(*model)["merges"].is_array()) {
        throw NeuTtsBpeTokenizer::TokenizerError::malformedTokenizerJson("missing model.merges");
    }
    return json;
}

std::optional<std::string> splitPatternOf(const nlohmann::json& preTokenizer) {
    if (!preTokenizer.is_object()) return std::nullopt;
    const auto type = preTokenizer.find("type");
    const auto pattern = preTokenizer.find("pattern");
    if (type == preTokenizer.end() || *type != "Split" || pattern == preTokenizer.end() || !pattern->is_object()) {
        return std::nullopt;
    }
    const auto regex = pattern->find("Regex");
    if (regex == pattern->end() || !regex->is_string()) return std::nullopt;
    return regex->get<std::string>();
}

}  // namespace

std::optional<std::string> NeuTtsBpeTokenizer::extractSplitPattern(const nlohmann::json& description) {
    const auto preTokenizer = description.find("pre_tokenizer");
    if (preTokenizer == description.end() || !preTokenizer->is_object()) return std::nullopt;
    if (auto own = splitPatternOf(*preTokenizer)) return own;
    const auto sequence = preTokenizer->find("pretokenizers");
    if (sequence == preTokenizer->end() || !sequence->is_array()) return std::nullopt;
    for (const auto& element : *sequence) {
        if (!element.is_object()) return std::nullopt;  // an array of objects, or nothing
    }
    for (const auto& element : *sequence) {
        if (auto pattern = splitPatternOf(element)) return pattern;
    }
    return std::nullopt;
}

NeuTtsBpeTokenizer::NeuTtsBpeTokenizer(const std::filesystem::path& tokenizerJsonURL)
    : NeuTtsBpeTokenizer(readDescription(tokenizerJsonURL), 0) {}

NeuTtsBpeTokenizer::NeuTtsBpeTokenizer(const nlohmann::json& description, int)
    : splitRegex_(extractSplitPattern(description).value_or(std::string(fallbackPattern))) {
    const auto& model = description["model"];
    for (const auto& [token, value] : model["vocab"].items()) {
        if (auto id = jsonInteger(value)) vocab_[token] = *id;
    }
    mergeRank_ = mergeRanksFromJson(model["merges"]);
    if (auto added = description.find("added_tokens"); added != description.end() && added->is_array()) {
        for (const auto& entry : *added) {
            if (!entry.is_object()) continue;
            const auto content = entry.find("content");
            const auto id = entry.find("id");
            if (content == entry.end() || !content->is_string() || id == entry.end()) continue;
            if (auto value = jsonInteger(*id)) addedTokens_[content->get<std::string>()] = *value;
        }
    }
}

std::vector<int64_t> NeuTtsBpeTokenizer::encode(std::string_view text, const std::stop_token& stop) const {
    std::vector<int64_t> ids;
    encodeByteLevelText(text, splitRegex_, mergeRank_, vocab_, ids, stop);
    return ids;
}

}  // namespace kestrune::tts
