#include "kestrune/tts/kokoro_ane/kokoro_ane_vocab.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "kestrune/shared/item_exists.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/shared/unicode_scalars.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {
namespace {

std::optional<std::int32_t> int32Value(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (!value.is_number_integer()) return std::nullopt;
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min()) return std::nullopt;
    return static_cast<std::int32_t>(number);
}

}  // namespace

KokoroAneVocab::KokoroAneVocab(std::unordered_map<std::string, std::int32_t> map) {
    map_.reserve(map.size());
    for (auto& [symbol, id] : map) map_[platform::unicode::canonicalKey(symbol)] = id;
}

KokoroAneVocab KokoroAneVocab::load(const std::filesystem::path& file) {
    if (!itemExists(file)) throw KokoroAneError::vocabMissing(file);
    const nlohmann::json document = platform::parseJsonTree(platform::readTextFile(file));
    if (!document.is_object()) throw KokoroAneError::vocabParseFailed(file, "expected top-level JSON object");
    std::unordered_map<std::string, std::int32_t> map;
    map.reserve(document.size());
    for (const auto& [name, value] : document.items()) {
        if (platform::unicode::graphemeCount(name) != 1) continue;
        if (const auto id = int32Value(value)) map[platform::unicode::canonicalKey(name)] = *id;
    }
    return KokoroAneVocab(std::move(map));
}

std::size_t KokoroAneVocab::phonemeLength(std::string_view phonemes) { return unicodeScalars(phonemes).size(); }

std::vector<std::int32_t> KokoroAneVocab::encode(std::string_view phonemes) const {
    const auto scalars = unicodeScalars(phonemes);
    if (scalars.size() > std::size_t(KokoroAneConstants::maxPhonemeLength)) {
        throw KokoroAneError::phonemeSequenceTooLong(scalars.size());
    }
    std::vector<std::int32_t> ids;
    ids.reserve(scalars.size() + 2);
    ids.push_back(KokoroAneConstants::bosTokenId);
    for (std::string_view scalar : scalars) {
        if (const auto found = map_.find(platform::unicode::canonicalKey(scalar)); found != map_.end()) {
            ids.push_back(found->second);
        }
    }
    ids.push_back(KokoroAneConstants::eosTokenId);
    return ids;
}

}  // namespace kestrune::tts
