#include "kestrune/asr/shared/id_vocabulary.hpp"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/base/token_ids.hpp"

namespace kestrune::asr {

std::map<std::int64_t, std::string> idKeyedPieces(const nlohmann::json& object) {
    std::map<std::int64_t, std::string> pieces;
    platform::TokenIds ids;
    for (const auto& [key, piece] : object.items()) {
        const auto id = parseStrictInteger(key);
        if (!id) continue;
        const auto& text = piece.template get_ref<const std::string&>();
        if (const auto problem = ids.add(*id, text)) throw std::invalid_argument(*problem);
        pieces[*id] = text;
    }
    return pieces;
}

std::map<std::int64_t, std::string> readIdVocabulary(const std::filesystem::path& file) {
    nlohmann::json document;
    try {
        document = platform::parseJsonTree(platform::readTextFile(file));
    } catch (const nlohmann::json::parse_error&) {
        // refused below with the other shapes that are no vocabulary
    }
    const auto allStrings = [&] {
        return std::all_of(document.begin(), document.end(), [](const auto& value) { return value.is_string(); });
    };
    std::map<std::int64_t, std::string> vocabulary;
    if (document.is_array() && allStrings()) {
        for (std::size_t id = 0; id < document.size(); ++id) vocabulary[std::int64_t(id)] = document[id].get<std::string>();
        return vocabulary;
    }
    if (document.is_object() && allStrings()) {
        try {
            return idKeyedPieces(document);
        } catch (const std::invalid_argument& error) {
            throw ASRError::processingFailed(file.filename().string() + ": " + error.what());
        }
    }
    throw ASRError::processingFailed("Failed to parse vocab.json (expected array or dict)");
}

}  // namespace kestrune::asr
