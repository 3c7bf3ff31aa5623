// Pre-tokenizers cut one normalized text section into the pieces the model sees.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/string_split.hpp"

namespace tarvenic::tokenizers {

enum class PreTokenizerOption { firstSection };
using PreTokenizerOptions = std::set<PreTokenizerOption>;

class PreTokenizer {
public:
    virtual ~PreTokenizer() = default;
    virtual std::vector<std::string> preTokenize(std::string_view text, const PreTokenizerOptions& options) const = 0;
    std::vector<std::string> preTokenize(const std::vector<std::string>& texts, const PreTokenizerOptions& options) const;
    std::vector<std::string> operator()(std::string_view text, const PreTokenizerOptions& options = {}) const {
        return preTokenize(text, options);
    }
    // The pieces of preTokenize, handed over one at a time (the views live only for the
    // call), so long texts need no list of all their pieces.
    virtual void forEachPiece(std::string_view text, const PreTokenizerOptions& options,
                              const std::function<void(std::string_view)>& visit) const;
};

// Keeps the text of every match of a fixed expression (whitespace, punctuation,
// digits and BERT pre-tokenizers).
class MatchingPreTokenizer : public PreTokenizer {
public:
    explicit MatchingPreTokenizer(std::string_view pattern);
    std::vector<std::string> preTokenize(std::string_view text, const PreTokenizerOptions& options) const override;

private:
    SearchPattern pattern_;
};

class WhitespacePreTokenizer : public MatchingPreTokenizer {
public:
    WhitespacePreTokenizer();
};

class PunctuationPreTokenizer : public MatchingPreTokenizer {
public:
    PunctuationPreTokenizer();
};

class BertPreTokenizer : public MatchingPreTokenizer {
public:
    BertPreTokenizer();
};

class DigitsPreTokenizer : public MatchingPreTokenizer {
public:
    explicit DigitsPreTokenizer(const hub::Config& config);
};

class ByteLevelPreTokenizer : public PreTokenizer {
public:
    explicit ByteLevelPreTokenizer(const hub::Config& config);
    std::vector<std::string> preTokenize(std::string_view text, const PreTokenizerOptions& options) const override;
    void forEachPiece(std::string_view text, const PreTokenizerOptions& options,
                      const std::function<void(std::string_view)>& visit) const override;

    // The GPT-2 splitting expression, shared with the BPE byte fallback.
    static const std::string& pattern();

private:
    bool addPrefixSpace_;
    bool trimOffsets_;
    bool useRegex_;
    SearchPattern regex_;
};

class MetaspacePreTokenizer : public PreTokenizer {
public:
    enum class PrependScheme { first, never, always };

    explicit MetaspacePreTokenizer(const hub::Config& config);
    std::vector<std::string> preTokenize(std::string_view text, const PreTokenizerOptions& options) const override;

private:
    bool addPrefixSpace_;
    std::string replacement_;
    std::string stringReplacement_;
    PrependScheme prependScheme_;
    std::optional<SearchPattern> replacementPattern_;
};

class SplitPreTokenizer : public PreTokenizer {
public:
    explicit SplitPreTokenizer(const hub::Config& config);
    std::vector<std::string> preTokenize(std::string_view text, const PreTokenizerOptions& options) const override;

private:
    std::optional<StringSplitPattern> pattern_;
    std::optional<SearchPattern> search_;  // absent for a pattern that does not compile
    bool invert_;
};

class PreTokenizerSequence : public PreTokenizer {
public:
    explicit PreTokenizerSequence(const hub::Config& config);
    std::vector<std::string> preTokenize(std::string_view text, const PreTokenizerOptions& options) const override;

private:
    std::vector<std::shared_ptr<const PreTokenizer>> preTokenizers_;
};

namespace PreTokenizerFactory {
// Nothing for an absent section or one without a text "type"; throws
// TokenizerConfigurationError for an unsupported type.
std::shared_ptr<const PreTokenizer> fromConfig(const std::optional<hub::Config>& config);
}  // namespace PreTokenizerFactory

}  // namespace tarvenic::tokenizers
