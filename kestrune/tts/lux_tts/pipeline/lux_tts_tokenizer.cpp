#include "kestrune/tts/lux_tts/pipeline/lux_tts_tokenizer.hpp"

#include <set>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

const AppLogger& luxTtsTokenizerLogger() {
    static const AppLogger instance("LuxTtsTokenizer");
    return instance;
}

}  // namespace

LuxTtsTokenizer::LuxTtsTokenizer(const std::filesystem::path& tokensFile) {
    std::string text;
    try {
        text = platform::readTextFile(tokensFile);
    } catch (const platform::FileError& error) {
        throw LuxTtsError::tokenizerFailed("cannot read " + tokensFile.string() + ": " + error.code().message());
    }
    if (!platform::unicode::isValidUtf8(text))
        throw LuxTtsError::tokenizerFailed("cannot read " + tokensFile.string() + ": the file is not valid UTF-8");

    std::map<std::string, std::int64_t, std::less<>> table;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        // The id must be a whole integer: a second TAB or a trailing CR makes the line malformed.
        const auto id = tab == std::string_view::npos ? std::nullopt : parseStrictInteger(line.substr(tab + 1));
        if (!id) throw LuxTtsError::tokenizerFailed("malformed tokens.txt line: " + std::string(line));
        const std::string token(line.substr(0, tab));
        if (!table.emplace(token, *id).second) throw LuxTtsError::tokenizerFailed("duplicate token: " + token);
    }
    const auto pad = table.find("_");
    if (pad == table.end()) throw LuxTtsError::tokenizerFailed("tokens.txt has no pad token '_'");
    padId_ = pad->second;
    tokenToId_ = std::move(table);
}

std::vector<std::int64_t> LuxTtsTokenizer::tokenIds(std::string_view phonemes) const {
    std::vector<std::int64_t> ids;
    ids.reserve(phonemes.size());
    std::set<std::string> unknown;
    for (std::size_t position = 0; position < phonemes.size();) {
        const std::size_t start = position;
        platform::unicode::decodeNext(phonemes, position);
        const std::string_view scalar = phonemes.substr(start, position - start);
        if (const auto found = tokenToId_.find(scalar); found != tokenToId_.end())
            ids.push_back(found->second);
        else
            unknown.emplace(scalar);
    }
    if (!unknown.empty()) {
        std::string message = "Skipped OOV phoneme tokens:";
        for (const auto& symbol : unknown) message += " " + symbol;
        luxTtsTokenizerLogger().warning(message);
    }
    return ids;
}

std::vector<std::int64_t> LuxTtsTokenizer::tokenIds(const std::vector<std::string>& tokens) const {
    std::vector<std::int64_t> ids;
    ids.reserve(tokens.size());
    for (const auto& token : tokens)
        if (const auto found = tokenToId_.find(token); found != tokenToId_.end()) ids.push_back(found->second);
    return ids;
}

}  // namespace kestrune::tts
