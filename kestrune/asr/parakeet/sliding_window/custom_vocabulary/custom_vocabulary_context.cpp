#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kestrune/shared/app_logger.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {

using platform::unicode::GeneralCategory;
using nlohmann::json;

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr float simpleFormatWeight = 10.0f;

std::string_view withoutByteOrderMark(std::string_view text) {
    return text.starts_with(byteOrderMark) ? text.substr(byteOrderMark.size()) : text;
}

template <typename Predicate>
bool anyScalar(std::string_view text, Predicate predicate) {
    for (std::size_t position = 0; position < text.size();)
        if (predicate(platform::unicode::decodeNext(text, position))) return true;
    return false;
}

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A JSON value that may be absent (missing or null).
const json* member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

float decodeFloat(const json& value, const char* key) {
    const double number = value.get<double>();  // a non-number throws the library's type error
    if (std::isfinite(number) && std::abs(number) > FLT_MAX)
        throw VocabularyDecodingError(std::string("The number of \"") + key + "\" does not fit a 32-bit float");
    return static_cast<float>(number);
}

std::int64_t decodeInteger(const json& value, const char* key) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        throw VocabularyDecodingError(std::string("The number of \"") + key + "\" does not fit a 64-bit integer");
    if (value.is_number_integer()) return value.get<std::int64_t>();
    const double number = value.get<double>();
    if (number != std::trunc(number) || std::abs(number) > 9.2e18)
        throw VocabularyDecodingError(std::string("The number of \"") + key + "\" is not an integer");
    return static_cast<std::int64_t>(number);
}

std::optional<float> optionalFloat(const json& object, const char* key) {
    const json* value = member(object, key);
    return value ? std::optional(decodeFloat(*value, key)) : std::nullopt;
}

std::optional<std::vector<std::int64_t>> optionalIntegers(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value) return std::nullopt;
    std::vector<std::int64_t> numbers;
    for (const auto& element : value->get<std::vector<json>>()) numbers.push_back(decodeInteger(element, key));
    return numbers;
}

std::vector<std::string> sanitizedAliases(const std::vector<std::string>& raw) {
    std::vector<std::string> kept;
    for (const auto& alias : raw) {
        auto sanitized = CustomVocabularyContext::sanitizeVocabularyTerm(alias).first;
        if (!sanitized.empty()) kept.push_back(std::move(sanitized));
    }
    return kept;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t lineStart = 0;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t c = platform::unicode::decodeNext(text, position);
        if (!isLineBreak(c)) continue;
        if (start > lineStart) result.push_back(text.substr(lineStart, start - lineStart));
        if (c == U'\r' && position < text.size() && text[position] == '\n') ++position;
        lineStart = position;
    }
    if (lineStart < text.size()) result.push_back(text.substr(lineStart));
    return result;
}

}  // namespace

CustomVocabularyTerm::CustomVocabularyTerm(std::string text, std::optional<float> weight,
                                           std::optional<std::vector<std::string>> aliases,
                                           std::optional<std::vector<std::int64_t>> tokenIds,
                                           std::optional<std::vector<std::int64_t>> ctcTokenIds,
                                           std::optional<float> minSimilarity)
    : text(std::move(text)),
      weight(weight),
      aliases(std::move(aliases)),
      tokenIds(std::move(tokenIds)),
      ctcTokenIds(std::move(ctcTokenIds)),
      minSimilarity(minSimilarity ? std::optional(std::isnan(*minSimilarity) ? 0.0f : std::clamp(*minSimilarity, 0.0f, 1.0f))
                                  : std::nullopt),
      textLowercased(platform::unicode::lowercased(this->text)) {}

void to_json(json& out, const CustomVocabularyTerm& term) {
    out = json{{"text", term.text}};
    if (term.weight) out["weight"] = *term.weight;
    if (term.aliases) out["aliases"] = *term.aliases;
    if (term.tokenIds) out["tokenIds"] = *term.tokenIds;
    if (term.ctcTokenIds) out["ctcTokenIds"] = *term.ctcTokenIds;
    if (term.minSimilarity) out["minSimilarity"] = *term.minSimilarity;
}

namespace {

CustomVocabularyTerm termFromJson(const json& in) {
    const json* aliases = member(in, "aliases");
    return CustomVocabularyTerm(in.at("text").get<std::string>(), optionalFloat(in, "weight"),
                                aliases ? std::optional(aliases->get<std::vector<std::string>>()) : std::nullopt,
                                optionalIntegers(in, "tokenIds"), optionalIntegers(in, "ctcTokenIds"),
                                optionalFloat(in, "minSimilarity"));
}

}  // namespace

void from_json(const json& in, CustomVocabularyTerm& term) { term = termFromJson(in); }

void to_json(json& out, const CustomVocabularyConfig& config) {
    out = json::object();
    if (config.alpha) out["alpha"] = *config.alpha;
    out["terms"] = config.terms;
    if (config.minCtcScore) out["minCtcScore"] = *config.minCtcScore;
    if (config.minSimilarity) out["minSimilarity"] = *config.minSimilarity;
    if (config.minCombinedConfidence) out["minCombinedConfidence"] = *config.minCombinedConfidence;
    if (config.minTermLength) out["minTermLength"] = *config.minTermLength;
}

void from_json(const json& in, CustomVocabularyConfig& config) {
    if (!in.is_object()) throw VocabularyDecodingError("The vocabulary document is not a JSON object");
    config.alpha = optionalFloat(in, "alpha");
    config.terms.clear();
    for (const auto& term : in.at("terms").get<std::vector<json>>())
        config.terms.push_back(termFromJson(term));
    config.minCtcScore = optionalFloat(in, "minCtcScore");
    config.minSimilarity = optionalFloat(in, "minSimilarity");
    config.minCombinedConfidence = optionalFloat(in, "minCombinedConfidence");
    const json* minTermLength = member(in, "minTermLength");
    config.minTermLength = minTermLength ? std::optional(decodeInteger(*minTermLength, "minTermLength")) : std::nullopt;
}

std::pair<std::string, std::vector<std::string>> CustomVocabularyContext::sanitizeVocabularyTerm(const std::string& text) {
    using platform::unicode::generalCategory;
    std::vector<std::string> warnings;
    std::string sanitized = text;
    if (anyScalar(text, [](char32_t c) {
            const auto category = generalCategory(c);
            return category == GeneralCategory::Cc || category == GeneralCategory::Cf;
        })) {
        warnings.emplace_back("contains control characters");
        sanitized.clear();
        for (const auto character : platform::unicode::graphemes(text)) {
            std::size_t position = 0;
            const char32_t first = platform::unicode::decodeNext(character, position);
            if (character == " " || (!isLineBreak(first) && !platform::unicode::isWhiteSpace(first)))
                sanitized += character;
        }
    }
    if (platform::unicode::foldDiacritics(sanitized) != sanitized)
        warnings.emplace_back("contains diacritics - consider adding ASCII alias");
    if (anyScalar(sanitized, [](char32_t c) { return generalCategory(c) == GeneralCategory::Nd; }))
        warnings.emplace_back("contains numbers");
    if (anyScalar(sanitized, [](char32_t c) {
            const auto category = generalCategory(c);
            const bool letterOrMark = category >= GeneralCategory::Lu && category <= GeneralCategory::Me;
            return !letterOrMark && category != GeneralCategory::Zs && c != U'\t' && c != U'-' && c != U'\'';
        }))
        warnings.emplace_back("contains unusual characters");
    return {sanitized, warnings};
}

CustomVocabularyContext CustomVocabularyContext::load(const std::filesystem::path& file) {
    const AppLogger logger("CustomVocabulary");
    const std::string bytes = platform::readTextFile(file);
    const auto config = platform::parseJsonTree(withoutByteOrderMark(bytes)).get<CustomVocabularyConfig>();

    CustomVocabularyContext context;
    context.alpha = config.alpha.value_or(0.5f);
    context.minCtcScore = config.minCtcScore.value_or(-12.0f);
    context.minSimilarity = config.minSimilarity.value_or(0.52f);
    context.minCombinedConfidence = config.minCombinedConfidence.value_or(0.54f);
    context.minTermLength = config.minTermLength.value_or(3);
    for (const auto& term : config.terms) {
        auto [sanitized, warnings] = sanitizeVocabularyTerm(term.text);
        if (!warnings.empty()) {
            std::string joined;
            for (const auto& warning : warnings) joined += (joined.empty() ? "" : ", ") + warning;
            logger.warning("Term '" + term.text + "': " + joined);
        }
        if (sanitized.empty()) {
            logger.warning("Term '" + term.text + "' is empty after sanitization, skipping");
            continue;
        }
        std::optional<std::vector<std::string>> aliases;
        if (term.aliases) {
            auto kept = sanitizedAliases(*term.aliases);
            if (!kept.empty()) aliases = std::move(kept);
        }
        context.terms.emplace_back(std::move(sanitized), term.weight, std::move(aliases), term.tokenIds, term.ctcTokenIds,
                                   term.minSimilarity);
    }
    return context;
}

CustomVocabularyContext CustomVocabularyContext::loadFromSimpleFormat(const std::filesystem::path& file) {
    const std::string bytes = platform::readTextFile(file);
    if (!platform::unicode::isValidUtf8(bytes))
        throw std::runtime_error("The vocabulary file " + file.string() + " is not valid UTF-8 text");
    CustomVocabularyContext context;
    for (const auto rawLine : lines(withoutByteOrderMark(bytes))) {
        const auto line = platform::unicode::trimmingWhiteSpace(rawLine);
        if (line.empty() || line.starts_with('#')) continue;
        const auto colon = line.find(':');
        const auto canonical = sanitizeVocabularyTerm(
            std::string(colon == std::string_view::npos ? line : platform::unicode::trimmingWhiteSpace(line.substr(0, colon))));
        if (canonical.first.empty()) continue;
        std::optional<std::vector<std::string>> aliases;
        if (colon != std::string_view::npos) {
            std::vector<std::string> raw;
            std::string_view rest = line.substr(colon + 1);
            while (true) {
                const auto comma = rest.find(',');
                const auto piece = platform::unicode::trimmingWhiteSpace(rest.substr(0, comma));
                if (!piece.empty()) raw.emplace_back(piece);
                if (comma == std::string_view::npos) break;
                rest = rest.substr(comma + 1);
            }
            auto kept = sanitizedAliases(raw);
            if (!kept.empty()) aliases = std::move(kept);
        }
        context.terms.emplace_back(canonical.first, simpleFormatWeight, std::move(aliases));
    }
    return context;
}

CustomVocabularyContext CustomVocabularyContext::loadVocabularyFile(const std::filesystem::path& file) {
    const std::string bytes = platform::readTextFile(file);
    const std::string_view text = withoutByteOrderMark(bytes);
    const auto first = text.find_first_not_of(" \t\n\r");
    if (first != std::string_view::npos && text[first] == '{') return load(file);
    return loadFromSimpleFormat(file);
}

const std::vector<std::int64_t>* CustomVocabularyContext::spottingTokens(const CustomVocabularyTerm& term) const {
    if (static_cast<std::int64_t>(platform::unicode::graphemeCount(term.text)) < minTermLength) return nullptr;
    const auto& tokens = term.ctcTokenIds ? term.ctcTokenIds : term.tokenIds;
    return tokens && !tokens->empty() ? &*tokens : nullptr;
}

}  // namespace kestrune::asr
