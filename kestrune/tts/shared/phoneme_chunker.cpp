#include "kestrune/tts/shared/phoneme_chunker.hpp"

#include <cassert>

#include "kestrune/tts/shared/unicode_scalars.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts {
namespace {

std::vector<std::string_view> unitsOf(std::string_view text, bool scalars) {
    return scalars ? unicodeScalars(text) : platform::unicode::graphemes(text);
}

// A cluster is whitespace when its first scalar is (a space with a combining mark still
// separates words).
bool isWhitespaceUnit(std::string_view unit) {
    std::size_t position = 0;
    return platform::unicode::isWhiteSpace(platform::unicode::decodeNext(unit, position));
}

void appendChunk(std::vector<std::string>& chunks, const std::vector<std::string_view>& units, std::size_t from,
                 std::size_t to) {
    if (from >= to) return;
    // Units are consecutive views into one text.
    const char* begin = units[from].data();
    const char* end = units[to - 1].data() + units[to - 1].size();
    const std::string_view trimmed = platform::unicode::trimmingWhiteSpace(std::string_view(begin, end - begin));
    if (!trimmed.empty()) chunks.emplace_back(trimmed);
}

}  // namespace

const std::set<std::string>& PhonemeChunker::defaultBoundaryPunctuation() {
    static const std::set<std::string> marks = {",", ".", ";", ":", "!", "?", "\u2026", "\u2014"};
    return marks;
}

std::vector<std::string> PhonemeChunker::chunk(std::string_view text, int maxLength,
                                               const std::set<std::string>& boundaryPunctuation,
                                               bool countsUnicodeScalars) {
    assert(maxLength >= 1 && "a chunk length below 1 is a caller bug");
    if (maxLength < 1) maxLength = 1;  // never loop without progress in a release build
    const auto limitLength = static_cast<std::size_t>(maxLength);
    const std::vector<std::string_view> units = unitsOf(text, countsUnicodeScalars);
    std::vector<std::string> chunks;
    if (units.empty()) return chunks;
    if (units.size() <= limitLength) {
        appendChunk(chunks, units, 0, units.size());
        return chunks;
    }
    auto skipWhitespace = [&](std::size_t index) {
        while (index < units.size() && isWhitespaceUnit(units[index])) ++index;
        return index;
    };
    std::size_t start = skipWhitespace(0);
    while (units.size() - start > limitLength) {
        const std::size_t limit = start + limitLength;
        std::size_t cut = limit;
        for (std::size_t i = limit - 1; i > start; --i) {
            if (isWhitespaceUnit(units[i]) || boundaryPunctuation.contains(std::string(units[i]))) {
                cut = i + 1;
                break;
            }
        }
        appendChunk(chunks, units, start, cut);
        start = skipWhitespace(cut);
    }
    appendChunk(chunks, units, start, units.size());
    return chunks;
}

}  // namespace kestrune::tts
