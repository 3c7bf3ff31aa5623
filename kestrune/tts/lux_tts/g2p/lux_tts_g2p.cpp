#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"

#include <algorithm>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>
#include "kestrune/tts/lux_tts/g2p/lux_tts_text_classes.hpp"
#include "kestrune/tts/lux_tts/g2p/raw_deflate.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/shared/nfc_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::mutex folderLock;
std::optional<fs::path> configuredFolder;

// The file's bytes; an unreadable one (missing, a named pipe, a device) throws filesystem_error.
std::string readWholeFile(const fs::path& path, std::size_t maxBytes) {
    try {
        return platform::readRegularFile(path, maxBytes);
    } catch (const platform::FileError& error) {
        const bool plain = error.reason() == error.code().message();
        throw fs::filesystem_error(plain ? "cannot read" : "cannot read, " + error.reason(), path, error.code());
    }
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const auto tab = line.find('\t', from);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(from));
            return fields;
        }
        fields.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
}

std::optional<std::string> variant(const std::vector<std::string_view>& fields, std::size_t column) {
    if (column >= fields.size() || fields[column].empty()) return std::nullopt;
    return std::string(fields[column]);
}

bool isObjectOfStrings(const json& value) {
    if (!value.is_object()) return false;
    for (const auto& member : value) if (!member.is_string()) return false;
    return true;
}

bool isArrayOfStrings(const json& value) {
    if (!value.is_array()) return false;
    for (const auto& element : value) if (!element.is_string()) return false;
    return true;
}

bool wellFormedAux(const json& aux) {
    if (!aux.is_object()) return false;
    for (const char* member : {"phrases", "homographs", "flag_sets", "letters"})
        if (!aux.contains(member)) return false;
    const json& phrases = aux["phrases"];
    const json& homographs = aux["homographs"];
    const json& flagSets = aux["flag_sets"];
    if (!phrases.is_object() || !homographs.is_object() || !flagSets.is_object()) return false;
    for (const auto& entry : phrases) if (!entry.is_object()) return false;
    for (const auto& entry : homographs) if (!isObjectOfStrings(entry)) return false;
    for (const auto& set : flagSets) if (!isArrayOfStrings(set)) return false;
    return isObjectOfStrings(aux["letters"]);
}

std::optional<std::string> optionalString(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

void LuxTtsG2p::setResourceFolder(fs::path folder) {
    std::lock_guard lock(folderLock);
    configuredFolder = std::move(folder);
}

fs::path LuxTtsG2p::resourceFolder() {
    std::lock_guard lock(folderLock);
    return configuredFolder ? *configuredFolder : fs::path(KESTRUNE_LUX_TTS_INSTALLED_DATA);
}

LuxTtsG2p::LuxTtsG2p() {
    const fs::path folder = resourceFolder();
    const fs::path lexicon = folder / lexiconFileName;
    const fs::path aux = folder / auxFileName;
    std::error_code error;
    if (!fs::is_regular_file(lexicon, error) || !fs::is_regular_file(aux, error))
        throw LuxTtsError::tokenizerFailed("bundled G2P resources missing");
    *this = LuxTtsG2p(lexicon, aux);
}

LuxTtsG2p::LuxTtsG2p(const fs::path& lexiconPath, const fs::path& auxPath) {
    auto tables = std::make_shared<Tables>();
    const std::string text = raw_deflate::inflate(readWholeFile(lexiconPath, SIZE_MAX));
    if (!platform::unicode::isValidUtf8(text)) throw LuxTtsError::tokenizerFailed("lexicon is not UTF-8");
    tables->entries.reserve(140'000);
    for (std::size_t from = 0; from < text.size();) {
        auto lineEnd = text.find('\n', from);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string_view line(text.data() + from, lineEnd - from);
        from = lineEnd + 1;
        if (line.empty()) continue;
        const auto fields = splitTabs(line);
        if (fields.size() < 2) continue;
        Row row{std::string(fields[1]), variant(fields, 2), variant(fields, 3), variant(fields, 4),
                variant(fields, 5),     variant(fields, 6), variant(fields, 7)};
        std::string key = nfcText(fields[0]);
        tables->longestEntry = std::max(tables->longestEntry, key.size());
        tables->entries.insert_or_assign(std::move(key), std::move(row));
    }

    const json aux = platform::parseJsonTree(readWholeFile(auxPath, platform::textFileLimit));
    if (!wellFormedAux(aux)) throw LuxTtsError::tokenizerFailed("malformed G2P aux JSON");

    for (const auto& [key, value] : aux["phrases"].items()) {
        PhraseEntry entry{optionalString(value, "mid"),   optionalString(value, "midcap"),
                          optionalString(value, "final"), optionalString(value, "vowel"),
                          optionalString(value, "start"), optionalString(value, "startcap"),
                          optionalString(value, "r"),     false};
        const auto flags = value.find("flags");
        if (flags != value.end() && isArrayOfStrings(*flags))
            for (const auto& flag : *flags) entry.atEndOnly = entry.atEndOnly || flag.get<std::string>() == "$atend";
        int64_t words = 0;
        std::istringstream pieces(key);
        for (std::string piece; std::getline(pieces, piece, ' ');) words += piece.empty() ? 0 : 1;
        tables->maxPhraseLength = std::max(tables->maxPhraseLength, words);
        tables->phrases.insert_or_assign(nfcText(key), std::move(entry));
    }

    const json& flagSets = aux["flag_sets"];
    auto flagSet = [&flagSets](const char* name) {
        StringSet set;
        const auto found = flagSets.find(name);
        if (found != flagSets.end())
            for (const auto& word : *found) set.insert(nfcText(word.get<std::string>()));
        return set;
    };
    tables->verbf = flagSet("verbf");
    tables->verbsf = flagSet("verbsf");
    tables->nounf = flagSet("nounf");
    tables->pastf = flagSet("pastf");
    tables->verbextend = flagSet("verbextend");
    tables->pauseWords = flagSet("pause");
    tables->pauseWords.merge(flagSet("brk"));
    tables->allcapsWords = flagSet("allcaps");
    for (const auto& word : flagSet("abbrev")) tables->allcapsWords.erase(word);

    for (const auto& [word, readings] : aux["homographs"].items()) {
        auto& stored = tables->homographs[nfcText(word)];
        for (const auto& [key, pronunciation] : readings.items()) stored[key] = pronunciation.get<std::string>();
    }
    for (const auto& [letter, name] : aux["letters"].items()) tables->letters[nfcText(letter)] = name.get<std::string>();
    tables_ = std::move(tables);
}

std::optional<LuxTtsG2p::Row> LuxTtsG2p::lookup(std::string_view word) const {
    const std::string key = nfcText(lux_tts_text::withPlainApostrophes(word));
    auto found = tables_->entries.find(key);
    if (found == tables_->entries.end()) found = tables_->entries.find(nfcText(platform::unicode::lowercased(key)));
    if (found == tables_->entries.end()) return std::nullopt;
    return found->second;
}

std::optional<LuxTtsG2p::PhraseEntry> LuxTtsG2p::phrase(std::string_view key) const {
    const auto found = tables_->phrases.find(nfcText(key));
    if (found == tables_->phrases.end()) return std::nullopt;
    return found->second;
}

bool LuxTtsG2p::inAllcapsWords(std::string_view word) const { return tables_->allcapsWords.contains(nfcText(word)); }

bool LuxTtsG2p::inPauseWords(std::string_view word) const { return tables_->pauseWords.contains(nfcText(word)); }

std::string LuxTtsG2p::letterName(std::string_view letter) const {
    const auto found = tables_->letters.find(nfcText(letter));
    return found == tables_->letters.end() ? std::string() : found->second;
}

}  // namespace kestrune::tts
