#include "tarvenic/tokenizers/post_processors.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/tokenizers/character_classes.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

namespace {

SpecialToken requiredSpecialToken(const hub::Config& config, const char* key) {
    const auto token = config[key].token();
    if (!token) throw TokenizerConfigurationError(std::string("Missing `") + key + "` processor configuration");
    return SpecialToken{token->first, token->second};
}

void append(std::vector<std::string>& to, const std::vector<std::string>& tokens) {
    to.insert(to.end(), tokens.begin(), tokens.end());
}

}  // namespace

TemplateProcessing::TemplateProcessing(const hub::Config& config) {
    const auto single = config["single"].array();
    if (!single) throw TokenizerConfigurationError("Missing `single` processor configuration");
    const auto pair = config["pair"].array();
    if (!pair) throw TokenizerConfigurationError("Missing `pair` processor configuration");
    single_ = *single;
    pair_ = *pair;
}

std::vector<std::string> TemplateProcessing::postProcess(std::vector<std::string> tokens,
                                                         const std::optional<std::vector<std::string>>& tokensPair,
                                                         bool addSpecialTokens) const {
    const auto& items = tokensPair ? pair_ : single_;
    std::size_t sequenceItems = 0;
    for (const auto& item : items) {
        if (item["Sequence"]["id"].string() == "A") ++sequenceItems;
    }
    std::vector<std::string> result;
    result.reserve(tokens.size() * sequenceItems + items.size() + (tokensPair ? tokensPair->size() : 0));
    for (const auto& item : items) {
        if (const auto special = item["SpecialToken"]["id"].string()) {
            if (addSpecialTokens) result.push_back(*special);
        } else if (const auto sequence = item["Sequence"]["id"].string(); sequence == "A") {
            if (--sequenceItems == 0) {
                result.insert(result.end(), std::make_move_iterator(tokens.begin()), std::make_move_iterator(tokens.end()));
            } else {
                append(result, tokens);
            }
        } else if (sequence == "B" && tokensPair) {
            append(result, *tokensPair);
        }
    }
    return result;
}

std::vector<std::string> ByteLevelPostProcessor::postProcess(std::vector<std::string> tokens,
                                                             const std::optional<std::vector<std::string>>&,
                                                             bool) const {
    return tokens;
}

RobertaProcessing::RobertaProcessing(const hub::Config& config)
    : sep_(requiredSpecialToken(config, "sep")),
      cls_(requiredSpecialToken(config, "cls")),
      trimOffset_(config["trimOffset"].boolean(true)),
      addPrefixSpace_(config["addPrefixSpace"].boolean(true)) {}

std::string RobertaProcessing::trim(const std::string& token) const {
    const auto characters = unicode::graphemes(token);
    std::size_t first = 0;
    std::size_t last = characters.size();
    if (addPrefixSpace_) {
        const auto isSpace = [&](std::size_t i) { return unicode::isWhiteSpace(firstCodePoint(characters[i])); };
        std::size_t leading = 0;
        while (leading < characters.size() && isSpace(leading)) ++leading;
        if (leading == characters.size()) {
            // Only white space: one character stays as it is, more become empty.
            return characters.size() == 1 ? token : std::string();
        }
        std::size_t trailing = 0;
        while (trailing < characters.size() && isSpace(characters.size() - 1 - trailing)) ++trailing;
        if (leading > 1) first = leading - 1;
        if (trailing > 1) last = characters.size() - (trailing - 1);
    } else {
        while (first < last && isSeparator(characters[first])) ++first;
        while (last > first && isSeparator(characters[last - 1])) --last;
    }
    std::string kept;
    for (std::size_t i = first; i < last; ++i) kept.append(characters[i]);
    return kept;
}

std::vector<std::string> RobertaProcessing::postProcess(std::vector<std::string> tokens,
                                                        const std::optional<std::vector<std::string>>& tokensPair,
                                                        bool addSpecialTokens) const {
    std::vector<std::string> first = std::move(tokens);
    std::optional<std::vector<std::string>> second = tokensPair;
    if (trimOffset_) {
        for (auto& token : first) token = trim(token);
        if (second) {
            for (auto& token : *second) token = trim(token);
        }
    }
    std::vector<std::string> result;
    if (addSpecialTokens) {
        result.push_back(cls_.text);
        append(result, first);
        result.push_back(sep_.text);
        if (second && !second->empty()) {
            result.push_back(sep_.text);
            append(result, *second);
            result.push_back(sep_.text);
        }
    } else {
        result = std::move(first);
        if (second) append(result, *second);
    }
    return result;
}

BertProcessing::BertProcessing(const hub::Config& config)
    : sep_(requiredSpecialToken(config, "sep")), cls_(requiredSpecialToken(config, "cls")) {}

std::vector<std::string> BertProcessing::postProcess(std::vector<std::string> tokens,
                                                     const std::optional<std::vector<std::string>>& tokensPair,
                                                     bool addSpecialTokens) const {
    std::vector<std::string> result;
    if (addSpecialTokens) {
        result.push_back(cls_.text);
        append(result, tokens);
        result.push_back(sep_.text);
        if (tokensPair && !tokensPair->empty()) {
            append(result, *tokensPair);
            result.push_back(sep_.text);
        }
    } else {
        result = std::move(tokens);
        if (tokensPair) append(result, *tokensPair);
    }
    return result;
}

SequenceProcessing::SequenceProcessing(const hub::Config& config) {
    const auto sections = config["processors"].array();
    if (!sections) throw TokenizerConfigurationError("Missing `processors` configuration");
    for (const auto& section : *sections) {
        if (section.kind() != hub::Config::Kind::dictionary || !section["type"].string()) continue;
        processors_.push_back(PostProcessorFactory::fromConfig(section));
    }
}

std::vector<std::string> SequenceProcessing::postProcess(std::vector<std::string> tokens,
                                                         const std::optional<std::vector<std::string>>& tokensPair,
                                                         bool addSpecialTokens) const {
    if (processors_.empty()) return tokens;
    std::vector<std::string> result = processors_.front()->postProcess(std::move(tokens), tokensPair, addSpecialTokens);
    for (std::size_t i = 1; i < processors_.size(); ++i) {
        result = processors_[i]->postProcess(std::move(result), std::nullopt, addSpecialTokens);
    }
    return result;
}

std::shared_ptr<const PostProcessor> PostProcessorFactory::fromConfig(const std::optional<hub::Config>& config) {
    if (!config) return nullptr;
    const auto type = (*config)["type"].string();
    if (!type) return nullptr;
    if (*type == "TemplateProcessing") return std::make_shared<TemplateProcessing>(*config);
    if (*type == "ByteLevel") return std::make_shared<ByteLevelPostProcessor>();
    if (*type == "RobertaProcessing") return std::make_shared<RobertaProcessing>(*config);
    if (*type == "BertProcessing") return std::make_shared<BertProcessing>(*config);
    if (*type == "Sequence") return std::make_shared<SequenceProcessing>(*config);
    throw TokenizerConfigurationError("Unsupported PostProcessor type: " + *type);
}

}  // namespace tarvenic::tokenizers
