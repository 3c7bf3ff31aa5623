// The JSON documents of a model folder (vocabularies, metadata), read so that every error of the
// JSON library names the file it is about. Still a nlohmann::json::exception, so the callers'
// handlers of the library's errors take it as before.
//
//   const nlohmann::json vocabulary = kestrune::readJsonFile(folder / "vocab.json");
//   const auto pieces = kestrune::namingJsonErrors(file, [&] { return vocabulary.get<Pieces>(); });
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace kestrune {

class JsonFileError : public nlohmann::json::exception {
public:
    // "<file>: <the library's message>", with the library's error id.
    JsonFileError(const std::filesystem::path& file, const nlohmann::json::exception& error)
        : exception(error.id, (file.string() + ": " + error.what()).c_str()) {}
};

// Runs `read`; an error of the JSON library it throws (text that is no JSON, a value of another
// type) becomes JsonFileError naming `file`.
template <class Read>
decltype(auto) namingJsonErrors(const std::filesystem::path& file, Read&& read) {
    try {
        return std::forward<Read>(read)();
    } catch (const JsonFileError&) {
        throw;
    } catch (const nlohmann::json::exception& error) {
        throw JsonFileError(file, error);
    }
}

// The document `file` holds. Read errors pass on (platform::FileError names the file).
nlohmann::json readJsonFile(const std::filesystem::path& file);

}  // namespace kestrune
