#include "tarvenic/tokenizers/pre_tokenizers.hpp"

#include "tarvenic/tokenizers/byte_encoder.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

namespace {

// Compiled once per process; the components share them.
SearchPattern fixedPattern(const std::string& pattern) { return SearchPattern::regularExpression(pattern); }

const std::string punctuationClass = R"(\p{P}\u0021-\u002F\u003A-\u0040\u005B-\u0060\u007B-\u007E)";

std::vector<std::string> matchedTexts(std::string_view text, const SearchPattern& pattern) {
    std::vector<std::string> pieces;
    for (const auto& range : ranges(text, pattern)) pieces.emplace_back(text.substr(range.lower, range.upper - range.lower));
    return pieces;
}

}  // namespace

std::vector<std::string> PreTokenizer::preTokenize(const std::vector<std::string>& texts,
                                                   const PreTokenizerOptions& options) const {
    std::vector<std::string> pieces;
    for (const auto& text : texts) {
        for (auto& piece : preTokenize(std::string_view(text), options)) pieces.push_back(std::move(piece));
    }
    return pieces;
}

void PreTokenizer::forEachPiece(std::string_view text, const PreTokenizerOptions& options,
                                const std::function<void(std::string_view)>& visit) const {
    for (const auto& piece : preTokenize(text, options)) visit(piece);
}

MatchingPreTokenizer::MatchingPreTokenizer(std::string_view pattern)
    : pattern_(SearchPattern::regularExpression(pattern)) {}

std::vector<std::string> MatchingPreTokenizer::preTokenize(std::string_view text, const PreTokenizerOptions&) const {
    return matchedTexts(text, pattern_);
}

WhitespacePreTokenizer::WhitespacePreTokenizer() : MatchingPreTokenizer(R"(\S+)") {}

PunctuationPreTokenizer::PunctuationPreTokenizer()
    : MatchingPreTokenizer("[^" + punctuationClass + "]+|[" + punctuationClass + "]+") {}

BertPreTokenizer::BertPreTokenizer()
    : MatchingPreTokenizer(R"([^\s)" + punctuationClass + "]+|[" + punctuationClass + "]") {}

DigitsPreTokenizer::DigitsPreTokenizer(const hub::Config& config)
    : MatchingPreTokenizer(config["individualDigits"].boolean(false) ? R"([^\d]+|\d)" : R"([^\d]+|\d+)") {}

const std::string& ByteLevelPreTokenizer::pattern() {
    static const std::string expression = R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";
    return expression;
}

ByteLevelPreTokenizer::ByteLevelPreTokenizer(const hub::Config& config)
    : addPrefixSpace_(config["addPrefixSpace"].boolean(false)),
      trimOffsets_(config["trimOffsets"].boolean(true)),
      useRegex_(config["useRegex"].boolean(true)),
      regex_(fixedPattern(pattern())) {}

std::vector<std::string> ByteLevelPreTokenizer::preTokenize(std::string_view text,
                                                             const PreTokenizerOptions& options) const {
    std::vector<std::string> pieces;
    forEachPiece(text, options, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
}

void ByteLevelPreTokenizer::forEachPiece(std::string_view text, const PreTokenizerOptions&,
                                         const std::function<void(std::string_view)>& visit) const {
    const auto& encoded = byteEncoder();
    std::string piece;  // reused for every piece
    const auto emit = [&](std::string_view raw) {
        piece.clear();
        if (addPrefixSpace_ && (raw.empty() || raw.front() != ' ')) piece += encoded[' '];
        for (const char c : raw) piece += encoded[static_cast<unsigned char>(c)];
        visit(piece);
    };
    if (!useRegex_) {
        emit(text);
        return;
    }
    forEachRange(text, regex_, [&](TextRange range) { emit(text.substr(range.lower, range.upper - range.lower)); });
}

MetaspacePreTokenizer::MetaspacePreTokenizer(const hub::Config& config)
    : addPrefixSpace_(config["addPrefixSpace"].boolean(false)),
      replacement_(config["replacement"].string(" ")),
      stringReplacement_(config["strRep"].string(replacement_)) {
    const auto scheme = config["prependScheme"].string();
    prependScheme_ = scheme == "first" ? PrependScheme::first : scheme == "never" ? PrependScheme::never : PrependScheme::always;
    // The mark is used as a regular expression; a mark that is not one cuts nowhere.
    try {
        replacementPattern_ = SearchPattern::regularExpression(replacement_);
    } catch (const platform::unicode::RegexError&) {
    }
}

std::vector<std::string> MetaspacePreTokenizer::preTokenize(std::string_view text,
                                                            const PreTokenizerOptions& options) const {
    std::string normalized;
    normalized.reserve(text.size());
    for (const char c : text) {
        if (c == ' ') {
            normalized += stringReplacement_;
        } else {
            normalized += c;
        }
    }
    std::string prefix;
    if (addPrefixSpace_ && normalized.rfind(replacement_, 0) != 0) {
        switch (prependScheme_) {
        case PrependScheme::always: prefix = stringReplacement_; break;
        case PrependScheme::first:
            if (options.count(PreTokenizerOption::firstSection) > 0) prefix = stringReplacement_;
            break;
        case PrependScheme::never: break;
        }
    }
    const std::string whole = prefix + normalized;
    if (!replacementPattern_) return whole.empty() ? std::vector<std::string>{} : std::vector<std::string>{whole};
    return split(whole, *replacementPattern_, SplitDelimiterBehavior::mergedWithNext);
}

SplitPreTokenizer::SplitPreTokenizer(const hub::Config& config)
    : pattern_(StringSplitPattern::from(config)), invert_(config["invert"].boolean(false)) {
    if (!pattern_) return;
    if (pattern_->kind == StringSplitPattern::Kind::string) {
        search_ = SearchPattern::plainText(pattern_->pattern);
    } else {
        // A search with an expression that does not compile finds nothing.
        try {
            search_ = SearchPattern::regularExpression(pattern_->pattern);
        } catch (const platform::unicode::RegexError&) {
        }
    }
}

std::vector<std::string> SplitPreTokenizer::preTokenize(std::string_view text, const PreTokenizerOptions&) const {
    if (!pattern_) return {std::string(text)};
    if (!search_) return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::string(text)};
    const bool includeSeparators = pattern_->kind == StringSplitPattern::Kind::regexp || !invert_;
    return split(text, *search_, includeSeparators);
}

PreTokenizerSequence::PreTokenizerSequence(const hub::Config& config) {
    const auto sections = config["pretokenizers"].array();
    if (!sections) throw TokenizerConfigurationError("No pretokenizers in Sequence");
    for (const auto& section : *sections) {
        if (auto member = PreTokenizerFactory::fromConfig(section)) preTokenizers_.push_back(std::move(member));
    }
}

std::vector<std::string> PreTokenizerSequence::preTokenize(std::string_view text,
                                                           const PreTokenizerOptions& options) const {
    std::vector<std::string> pieces{std::string(text)};
    for (const auto& member : preTokenizers_) pieces = member->preTokenize(pieces, options);
    return pieces;
}

std::shared_ptr<const PreTokenizer> PreTokenizerFactory::fromConfig(const std::optional<hub::Config>& config) {
    if (!config) return nullptr;
    const auto type = (*config)["type"].string();
    if (!type) return nullptr;
    if (*type == "Sequence") return std::make_shared<PreTokenizerSequence>(*config);
    if (*type == "ByteLevel") return std::make_shared<ByteLevelPreTokenizer>(*config);
    if (*type == "Punctuation") return std::make_shared<PunctuationPreTokenizer>();
    if (*type == "Digits") return std::make_shared<DigitsPreTokenizer>(*config);
    if (*type == "Split") return std::make_shared<SplitPreTokenizer>(*config);
    if (*type == "Whitespace" || *type == "WhitespaceSplit") return std::make_shared<WhitespacePreTokenizer>();
    if (*type == "Metaspace") return std::make_shared<MetaspacePreTokenizer>(*config);
    if (*type == "BertPreTokenizer") return std::make_shared<BertPreTokenizer>();
    throw TokenizerConfigurationError("Unsupported PreTokenizer type: " + *type);
}

}  // namespace tarvenic::tokenizers
