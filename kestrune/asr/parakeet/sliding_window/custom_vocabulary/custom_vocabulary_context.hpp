// A custom vocabulary: the terms (names and other words) the recognizers should favour, with
// their aliases and thresholds, read from a JSON document or from the line-oriented simple format
// ("Term: alias, alias"). Every term and alias is sanitized on loading. Plain values.
//
//   auto vocabulary = CustomVocabularyContext::loadVocabularyFile("names.txt");
//   for (const auto& term : vocabulary.terms) use(term.text, term.aliases);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::asr {

struct CtcModels;
enum class CtcModelVariant;

struct CustomVocabularyTerm {
    std::string text;
    std::optional<float> weight;
    std::optional<std::vector<std::string>> aliases;
    std::optional<std::vector<std::int64_t>> tokenIds;
    std::optional<std::vector<std::int64_t>> ctcTokenIds;
    std::optional<float> minSimilarity;  // within [0, 1] when present
    std::string textLowercased;

    // Clamps minSimilarity into [0, 1] (NaN gives 0) and derives textLowercased.
    explicit CustomVocabularyTerm(std::string text, std::optional<float> weight = std::nullopt,
                                  std::optional<std::vector<std::string>> aliases = std::nullopt,
                                  std::optional<std::vector<std::int64_t>> tokenIds = std::nullopt,
                                  std::optional<std::vector<std::int64_t>> ctcTokenIds = std::nullopt,
                                  std::optional<float> minSimilarity = std::nullopt);
    bool operator==(const CustomVocabularyTerm&) const = default;
};

// The JSON file form.
struct CustomVocabularyConfig {
    std::optional<float> alpha;
    std::vector<CustomVocabularyTerm> terms;
    std::optional<float> minCtcScore;
    std::optional<float> minSimilarity;
    std::optional<float> minCombinedConfidence;
    std::optional<std::int64_t> minTermLength;
};

// A value the JSON document holds in a form its field cannot take (a fraction for an integer, a
// number beyond the 32-bit float range). Missing keys and wrong JSON types are the JSON
// library's own errors.
class VocabularyDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keys as in the file; optional ones are written only when present, textLowercased never.
void to_json(nlohmann::json& json, const CustomVocabularyTerm& term);
void from_json(const nlohmann::json& json, CustomVocabularyTerm& term);
void to_json(nlohmann::json& json, const CustomVocabularyConfig& config);
void from_json(const nlohmann::json& json, CustomVocabularyConfig& config);

struct CustomVocabularyContext {
    std::vector<CustomVocabularyTerm> terms;
    float alpha = 0.5f;
    float minCtcScore = -12.0f;
    float minSimilarity = 0.52f;
    float minCombinedConfidence = 0.54f;
    std::int64_t minTermLength = 3;

    // The tokens `term` is spotted and scored by (its CTC ones, else its own); null for a term
    // shorter than minTermLength graphemes or without tokens, which no pass considers.
    const std::vector<std::int64_t>* spottingTokens(const CustomVocabularyTerm& term) const;

    // The JSON document; absent thresholds take their defaults. Terms empty after sanitizing are
    // skipped with a warning. A UTF-8 byte-order mark before the document is skipped.
    static CustomVocabularyContext load(const std::filesystem::path& file);
    // One term per line, "#" comments; weight 10.0 for every term, default thresholds.
    static CustomVocabularyContext loadFromSimpleFormat(const std::filesystem::path& file);
    // JSON when the first byte after blanks (and a byte-order mark) is "{", else the simple format.
    static CustomVocabularyContext loadVocabularyFile(const std::filesystem::path& file);

    // The variant's CTC models (fetched when missing) and the vocabulary file with every term's
    // CTC token ids from the 110M tokenizer; terms without tokens are dropped.
    static std::pair<CustomVocabularyContext, CtcModels> loadWithCtcTokens(const std::string& path,
                                                                            CtcModelVariant ctcVariant);

    // The text with white space other than U+0020 removed when it holds control characters, and
    // the warnings about it.
    static std::pair<std::string, std::vector<std::string>> sanitizeVocabularyTerm(const std::string& text);
};

}  // namespace kestrune::asr
