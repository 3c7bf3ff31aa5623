#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_polyphone_catalog.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "platform/base/file_io.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "kestrune/tts/shared/nfc_text.hpp"

namespace kestrune::tts {
namespace {

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t position = 0; position <= text.size(); ++position) {
        if (position < text.size() && text[position] != '\r' && text[position] != '\n') continue;
        if (position > start) pieces.push_back(text.substr(start, position - start));
        start = position + 1;
    }
    return pieces;
}

}  // namespace

MandarinPolyphoneCatalog::MandarinPolyphoneCatalog(std::string_view text) {
    std::vector<std::vector<std::string>> readingsByChar;  // parallel to chars_
    std::set<std::string> readings;                        // NFC UTF-8 bytes sort by code point
    for (std::string_view rawLine : lines(text)) {
        const std::string_view line = platform::unicode::trimmingSpacesAndTabs(rawLine);
        if (line.empty() || line.front() == '#') continue;
        std::optional<std::size_t> separator;
        const auto boundaries = platform::unicode::graphemeBoundaries(line);
        for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
            const auto character = line.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
            if (character == "\t" || character == " ") {
                separator = boundaries[i];
                break;
            }
        }
        if (!separator) throw LoadError::malformed("expected '<hanzi><sep><bopomofo>', got '" + std::string(line) + "'");
        const std::string_view column1 = line.substr(0, *separator);
        if (platform::unicode::graphemeCount(column1) != 1)
            throw LoadError::malformed("expected single hanzi in column 1, got '" + std::string(column1) + "'");
        const std::string_view reading = platform::unicode::trimmingSpacesAndTabs(line.substr(*separator + 1));
        if (reading.empty()) throw LoadError::malformed("empty bopomofo for '" + std::string(column1) + "'");

        std::string character = nfcText(column1);
        auto [index, added] = charIndex_.try_emplace(character, static_cast<int>(chars_.size()));
        if (added) {
            chars_.push_back(std::move(character));
            readingsByChar.emplace_back();
        }
        std::string canonicalReading = nfcText(reading);
        readings.insert(canonicalReading);
        readingsByChar[index->second].push_back(std::move(canonicalReading));
    }
    labels_.assign(readings.begin(), readings.end());
    std::map<std::string_view, int> labelIndex;
    for (std::size_t i = 0; i < labels_.size(); ++i) labelIndex.emplace(labels_[i], static_cast<int>(i));
    for (std::size_t c = 0; c < chars_.size(); ++c) {
        auto& candidates = candidatesByChar_[chars_[c]];
        for (const auto& reading : readingsByChar[c]) {
            const int label = labelIndex.at(reading);
            if (std::find(candidates.begin(), candidates.end(), label) == candidates.end()) candidates.push_back(label);
        }
    }
}

MandarinPolyphoneCatalog MandarinPolyphoneCatalog::load(const std::filesystem::path& file) {
    const auto text = platform::readTextFile(file);
    if (!platform::unicode::isValidUtf8(text))
        throw platform::FileError("read", file, std::make_error_code(std::errc::illegal_byte_sequence));
    return MandarinPolyphoneCatalog(text);
}

const std::vector<int>* MandarinPolyphoneCatalog::candidates(std::string_view character) const {
    auto found = candidatesByChar_.find(nfcText(character));
    return found == candidatesByChar_.end() ? nullptr : &found->second;
}

std::optional<std::string> MandarinPolyphoneCatalog::bopomofo(std::int64_t label) const {
    if (label < 0 || label >= static_cast<std::int64_t>(labels_.size())) return std::nullopt;
    return labels_[static_cast<std::size_t>(label)];
}

std::optional<std::string> MandarinPolyphoneCatalog::bopomofoDigitForm(std::int64_t label) const {
    auto reading = bopomofo(label);
    if (!reading) return std::nullopt;
    return toneDigitForm(*reading);
}

std::string MandarinPolyphoneCatalog::toneDigitForm(std::string_view reading) {
    if (reading.empty()) return std::string(reading);
    const auto characters = platform::unicode::graphemes(reading);
    const std::string_view last = characters.back();
    const std::string_view stem = reading.substr(0, reading.size() - last.size());
    if (last == "\u02CA") return std::string(stem) + "2";
    if (last == "\u02C7") return std::string(stem) + "3";
    if (last == "\u02CB") return std::string(stem) + "4";
    if (last == "\u02D9") return std::string(stem) + "5";
    return std::string(reading) + "1";
}

}  // namespace kestrune::tts
