#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/bpe_tokenizer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "kestrune/shared/asr_constants.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::asr {
namespace {

using nlohmann::json;

std::string canonical(std::string_view text) {
    return platform::unicode::isAscii(text) ? std::string(text) : platform::unicode::canonicalKey(text);
}

std::string pairKey(std::string_view left, std::string_view right) {
    return std::to_string(left.size()) + ':' + std::string(left) + std::string(right);
}

// A JSON number whose value is exactly a signed 64-bit integer.
std::optional<std::int64_t> integerValue(const json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself is out of range; every double below it in magnitude converts exactly.
        if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

// "left right": the left piece runs to the first space after any leading spaces, the right piece
// is everything after that one space. Lines without both pieces are dropped.
std::optional<std::pair<std::string, std::string>> mergeRule(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    line.remove_prefix(start);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    const std::string_view right = line.substr(space + 1);
    if (right.empty()) return std::nullopt;
    return std::make_pair(std::string(line.substr(0, space)), std::string(right));
}

// Each scalar mapped on its own, so no context rule (final sigma) applies.
std::string lowercasedScalarByScalar(std::string_view text) {
    if (platform::unicode::isAscii(text)) return platform::unicode::lowercased(text);
    std::string out;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t scalar = platform::unicode::decodeNext(text, position);
        if (scalar < 0x80) {
            out += static_cast<char>(scalar >= 'A' && scalar <= 'Z' ? scalar - 'A' + 'a' : scalar);
        } else {
            out += platform::unicode::lowercased(text.substr(start, position - start));
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<const BpeTokenizer> BpeTokenizer::load(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "tokenizer.json";
    if (!std::filesystem::exists(file)) throw Error::fileNotFound(file);
    return parse(platform::readTextFile(file));
}

std::shared_ptr<const BpeTokenizer> BpeTokenizer::parse(std::string_view text) {
    const json document = platform::parseJsonTree(text);
    if (!document.is_object()) throw Error::invalidJSON("Root is not a dictionary");
    const auto model = document.find("model");
    if (model == document.end() || !model->is_object()) throw Error::missingField("model");
    const auto type = model->find("type");
    if (type == model->end() || !type->is_string()) throw Error::missingField("model.type");
    if (type->get<std::string>() != "BPE") throw Error::unsupportedTokenizerType(type->get<std::string>());

    std::shared_ptr<BpeTokenizer> tokenizer(new BpeTokenizer());
    const auto vocab = model->find("vocab");
    if (vocab == model->end() || !vocab->is_object()) throw Error::missingField("model.vocab");
    for (const auto& [piece, value] : vocab->items()) {
        const auto id = integerValue(value);
        if (!id) throw Error::missingField("model.vocab");
        tokenizer->vocab_[canonical(piece)] = *id;
    }

    const auto merges = model->find("merges");
    if (merges == model->end() || !merges->is_array()) throw Error::missingField("model.merges");
    for (const auto& line : *merges) {
        if (!line.is_string()) throw Error::missingField("model.merges");
    }
    for (const auto& line : *merges) {
        auto rule = mergeRule(line.get_ref<const std::string&>());
        if (!rule) continue;  // dropped lines take no rank
        const auto rank = static_cast<std::int64_t>(tokenizer->merges_.size());
        tokenizer->mergeRanks_.try_emplace(pairKey(canonical(rule->first), canonical(rule->second)), rank);
        tokenizer->merges_.push_back(std::move(*rule));
    }

    const auto added = document.find("added_tokens");
    if (added != document.end() && added->is_array() &&
        std::all_of(added->begin(), added->end(), [](const json& entry) { return entry.is_object(); })) {
        for (const auto& entry : *added) {
            const auto content = entry.find("content");
            const auto id = entry.find("id");
            if (content == entry.end() || !content->is_string() || id == entry.end()) continue;
            const auto value = integerValue(*id);
            if (!value) continue;
            tokenizer->addedTokens_[canonical(content->get<std::string>())] = *value;
        }
    }
    return tokenizer;
}

std::optional<std::int64_t> BpeTokenizer::rank(const std::string& left, const std::string& right) const {
    const auto found = mergeRanks_.find(pairKey(canonical(left), canonical(right)));
    if (found == mergeRanks_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int64_t> BpeTokenizer::lookup(const std::unordered_map<std::string, std::int64_t>& table,
                                                  const std::string& piece) const {
    const auto found = table.find(canonical(piece));
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::vector<std::int64_t> BpeTokenizer::encode(std::string_view text, bool /*addSpecialTokens*/,
                                               bool prependWordBoundary) const {
    const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
    const std::string normalized =
        platform::unicode::normalize(lowercasedScalarByScalar(text), platform::unicode::NormalizationForm::nfkc);
    std::string marked = prependWordBoundary ? std::string(mark) : std::string();
    for (const char c : normalized) {
        if (c == ' ') marked += mark;
        else marked += c;
    }

    std::vector<std::string> pieces;
    for (const std::string_view cluster : platform::unicode::graphemes(marked)) pieces.emplace_back(cluster);
    while (pieces.size() >= 2) {
        std::optional<std::int64_t> bestRank;
        std::size_t best = 0;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            const auto found = rank(pieces[i], pieces[i + 1]);
            if (found && (!bestRank || *found < *bestRank)) {
                bestRank = found;
                best = i;
            }
        }
        if (!bestRank) break;
        const std::string bestLeft = pieces[best], bestRight = pieces[best + 1];
        std::vector<std::string> merged;
        merged.reserve(pieces.size());
        for (std::size_t i = 0; i < pieces.size();) {
            if (i + 1 < pieces.size() && canonical(pieces[i]) == canonical(bestLeft) &&
                canonical(pieces[i + 1]) == canonical(bestRight)) {
                merged.push_back(pieces[i] + pieces[i + 1]);
                i += 2;
            } else {
                merged.push_back(pieces[i]);
                i += 1;
            }
        }
        pieces = std::move(merged);
    }

    const std::int64_t unknown =
        lookup(addedTokens_, "<unk>").value_or(lookup(vocab_, "<unk>").value_or(0));
    std::vector<std::int64_t> ids;
    ids.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        auto id = lookup(addedTokens_, piece);
        if (!id) id = lookup(vocab_, piece);
        ids.push_back(id.value_or(unknown));
    }
    return ids;
}

}  // namespace kestrune::asr
