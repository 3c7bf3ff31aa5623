#include "kestrune/tts/supertonic3/assets/supertonic3_unicode_indexer.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::tts {

std::vector<int64_t> readSupertonic3UnicodeIndexer(const std::filesystem::path& file) {
    try {
        std::string text;
        try {
            text = platform::readTextFile(file);
        } catch (const platform::FileError& error) {
            const bool missing = error.code() == std::errc::no_such_file_or_directory;
            throw std::runtime_error("cannot open " + file.string() + (missing ? "" : ": " + error.reason()));
        }
        const auto json = platform::parseJsonTree(text);
        if (!json.is_array()) throw std::runtime_error("unicode_indexer.json is not an array");
        std::vector<int64_t> indexer;
        indexer.reserve(json.size());
        for (const auto& entry : json) {
            if (!entry.is_number_integer()) throw std::runtime_error("unicode_indexer.json holds a value that is not an integer");
            indexer.push_back(entry.get<int64_t>());
        }
        return indexer;
    } catch (const std::exception& error) {
        throw Supertonic3Error::unicodeIndexerLoadFailed(error.what());
    }
}

}  // namespace kestrune::tts
