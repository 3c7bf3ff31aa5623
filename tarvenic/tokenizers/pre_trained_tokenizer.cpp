#include "tarvenic/tokenizers/pre_trained_tokenizer.hpp"

#include <algorithm>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "tarvenic/tokenizers/string_split.hpp"
#include "tarvenic/tokenizers/tokenizer_model.hpp"
#include "tarvenic/tokenizers/token_entries.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

namespace {

struct MatcherEntry {
    std::string content;
    bool lstrip;
    bool rstrip;
    std::size_t length;  // in characters
};

}  // namespace

PreTrainedTokenizer::PreTrainedTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData,
                                         bool strict) {
    const hub::Config::Array entries = tokenizerData["addedTokens"].array(hub::Config::Array{});

    AddedTokenIds addedTokenIds;
    platform::TokenIds addedIds;
    for (const auto& entry : entries) {
        const auto id = entry["id"].integer();
        const auto content = entry["content"].string();
        if (!id || !content) continue;
        addTokenId(addedIds, *id, *content);
        addedTokenIds[*content] = *id;
        if (entry["special"].boolean(false)) specialTokens_[*content] = *id;
    }

    std::vector<MatcherEntry> matchers;
    for (const auto& entry : entries) {
        if (entry.kind() != hub::Config::Kind::dictionary) continue;
        const auto content = entry["content"].string();
        if (!content) continue;
        matchers.push_back(MatcherEntry{*content, entry["lstrip"].boolean(false), entry["rstrip"].boolean(false),
                                        unicode::graphemeCount(*content)});
    }
    std::stable_sort(matchers.begin(), matchers.end(),
                     [](const MatcherEntry& a, const MatcherEntry& b) { return a.length > b.length; });
    if (!matchers.empty()) {
        std::string pattern;
        for (const auto& matcher : matchers) {
            if (!pattern.empty()) pattern += '|';
            if (matcher.lstrip) pattern += R"(\s*)";
            pattern += "(" + unicode::Regex::escapedPattern(matcher.content) + ")";
            if (matcher.rstrip) pattern += R"(\s*)";
        }
        try {
            addedTokensRegex_ = std::make_unique<unicode::Regex>(pattern);
        } catch (const unicode::RegexError&) {
            // Without a matcher the text is simply never cut at added tokens.
        }
    }

    std::unordered_set<std::string> addedTokenTexts;
    for (const auto& [content, id] : addedTokenIds) {
        addedTokens_.insert(unicode::canonicalKey(content));
        addedTokenTexts.insert(content);
    }
    for (const auto& [content, id] : specialTokens_) specialTokenIds_.insert(id);

    preTokenizer_ = PreTokenizerFactory::fromConfig(tokenizerData["preTokenizer"]);
    normalizer_ = NormalizerFactory::fromConfig(tokenizerData["normalizer"]);
    postProcessor_ = PostProcessorFactory::fromConfig(tokenizerData["postProcessor"]);
    decoder_ = DecoderFactory::fromConfig(tokenizerData["decoder"], addedTokenTexts);

    cleanUpTokenizationSpaces_ = tokenizerConfig["cleanUpTokenizationSpaces"].boolean(true);
    tokenizerConfig_ = tokenizerConfig;
    model_ = TokenizerModel::from(tokenizerConfig, tokenizerData, addedTokenIds, strict);
}

bool PreTrainedTokenizer::isAddedToken(std::string_view text) const {
    return !addedTokens_.empty() && addedTokens_.count(unicode::canonicalKey(text)) > 0;
}

std::vector<std::string> PreTrainedTokenizer::preTokenize(std::string_view text,
                                                          const PreTokenizerOptions& options) const {
    if (!preTokenizer_) return {std::string(text)};
    return preTokenizer_->preTokenize(text, options);
}

std::string PreTrainedTokenizer::normalize(std::string_view text) const {
    return normalizer_ ? normalizer_->normalize(text) : std::string(text);
}

std::vector<std::string> PreTrainedTokenizer::postProcess(std::vector<std::string> tokens,
                                                          bool addSpecialTokens) const {
    if (!postProcessor_) return tokens;
    return postProcessor_->postProcess(std::move(tokens), std::nullopt, addSpecialTokens);
}

std::vector<std::string> PreTrainedTokenizer::decodeTokens(const std::vector<std::string>& tokens) const {
    return decoder_ ? decoder_->decode(tokens) : tokens;
}

std::vector<std::string> PreTrainedTokenizer::fuseUnknown(std::vector<std::string> tokens) const {
    if (!fuseUnknownTokens()) return tokens;
    const auto unknownId = model_->unknownTokenId();
    std::vector<std::string> fused;
    bool previousUnknown = false;
    for (auto& token : tokens) {
        const bool unknown = model_->convertTokenToId(token) == unknownId;
        if (!unknown || !previousUnknown) fused.push_back(std::move(token));
        previousUnknown = unknown;
    }
    return fused;
}

std::vector<std::string> PreTrainedTokenizer::tokenize(std::string_view text) const {
    std::vector<std::string> sections;
    if (addedTokensRegex_) {
        sections = splitKeepingCaptureGroups(text, *addedTokensRegex_);
    } else {
        sections.emplace_back(text);
    }
    std::vector<std::string> tokens;
    tokens.reserve(text.size() / 3 + 1);
    const bool fusing = fuseUnknownTokens();
    std::vector<std::string> sectionTokens;
    for (std::size_t index = 0; index < sections.size(); ++index) {
        const std::string& section = sections[index];
        // Without fusing, tokens go straight into the result.
        std::vector<std::string>& out = fusing ? sectionTokens : tokens;
        if (isAddedToken(section)) {
            out.push_back(section);
        } else {
            const std::string normalized = normalize(section);
            const PreTokenizerOptions options =
                index == 0 ? PreTokenizerOptions{PreTokenizerOption::firstSection} : PreTokenizerOptions{};
            if (preTokenizer_) {
                preTokenizer_->forEachPiece(normalized, options,
                                            [&](std::string_view piece) { model_->tokenize(piece, out); });
            } else {
                model_->tokenize(normalized, out);
            }
        }
        if (fusing) {
            for (auto& token : fuseUnknown(std::move(sectionTokens))) tokens.push_back(std::move(token));
            sectionTokens.clear();
        }
    }
    return tokens;
}

std::vector<std::int64_t> PreTrainedTokenizer::encode(std::string_view text, bool addSpecialTokens) const {
    const std::vector<std::string> tokens = postProcess(tokenize(text), addSpecialTokens);
    std::vector<std::int64_t> ids;
    ids.reserve(tokens.size());
    for (const auto& token : tokens) {
        // A token without an id (only possible with a vocabulary that lacks its own
        // byte or special tokens) is left out rather than given a made-up id.
        if (const auto id = model_->convertTokenToId(token)) ids.push_back(*id);
    }
    return ids;
}

std::string PreTrainedTokenizer::decode(const std::vector<std::int64_t>& ids, bool skipSpecialTokens) const {
    std::vector<std::string> tokens;
    tokens.reserve(ids.size());
    for (const auto id : ids) {
        if (skipSpecialTokens && specialTokenIds_.count(id) > 0) continue;
        if (auto token = model_->convertIdToToken(id)) tokens.push_back(std::move(*token));
    }
    std::string joined;
    for (const auto& text : decodeTokens(tokens)) joined += text;
    return cleanUp(std::move(joined));
}

std::string PreTrainedTokenizer::cleanUp(std::string text) const {
    if (!cleanUpTokenizationSpaces_) return text;
    static const std::pair<const char*, const char*> rules[] = {
        {" .", "."},     {" ?", "?"},     {" !", "!"},     {" ,", ","},     {" ' ", "'"},
        {" n't", "n't"}, {" 'm", "'m"},   {" 's", "'s"},   {" 've", "'ve"}, {" 're", "'re"},
    };
    for (const auto& [from, to] : rules) text = unicode::replacingOccurrences(text, from, to);
    return text;
}

std::optional<std::int64_t> PreTrainedTokenizer::convertTokenToId(std::string_view token) const {
    return model_->convertTokenToId(token);
}

std::optional<std::string> PreTrainedTokenizer::convertIdToToken(std::int64_t id) const {
    return model_->convertIdToToken(id);
}

std::vector<std::int64_t> PreTrainedTokenizer::tokenIds() const { return model_->tokenIds(); }

}  // namespace tarvenic::tokenizers
