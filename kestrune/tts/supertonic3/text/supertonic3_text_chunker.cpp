#include "kestrune/tts/supertonic3/text/supertonic3_text_chunker.hpp"

#include <array>

#include "kestrune/tts/supertonic3/text/supertonic3_text_rules.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts::Supertonic3TextChunker {

namespace {

using platform::unicode::graphemeCount;
using platform::unicode::Regex;

constexpr std::array<std::string_view, 21> abbreviations = {
    "Dr.", "Mr.", "Mrs.", "Ms.", "Prof.", "Sr.", "Jr.", "St.", "Ave.", "Rd.", "Blvd.",
    "Dept.", "Inc.", "Ltd.", "Co.", "Corp.", "etc.", "vs.", "i.e.", "e.g.", "Ph.D."};

using supertonic3_text::whiteSpaceClass;

const Regex& paragraphBreak() {
    static const Regex r(std::string("\\n") + whiteSpaceClass + "*\\n");
    return r;
}

const Regex& sentenceEnd() {
    static const Regex r(std::string("([.!?])") + whiteSpaceClass + "+");
    return r;
}

std::string trim(std::string_view text) {
    return std::string(platform::unicode::trimmingCharacters(text, supertonic3_text::isTrimmed));
}

int64_t length(std::string_view text) { return int64_t(graphemeCount(text)); }

std::vector<std::string> splitParagraphs(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (const auto& m : paragraphBreak().matches(text)) {
        out.emplace_back(text.substr(start, m.range().lower - start));
        start = m.range().upper;
    }
    if (start == 0) return {std::string(text)};
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

bool endsWithAbbreviation(std::string_view s) {
    for (auto a : abbreviations) {
        if (s.size() >= a.size() && s.substr(s.size() - a.size()) == a) return true;
    }
    return false;
}

std::vector<std::string> splitSentences(std::string_view text) {
    auto ends = sentenceEnd().matches(text);
    if (ends.empty()) return {std::string(text)};
    std::vector<std::string> out;
    size_t start = 0;
    for (const auto& m : ends) {
        auto mark = text.substr(m.groups[1]->lower, m.groups[1]->upper - m.groups[1]->lower);
        std::string candidate(platform::unicode::trimmingSpacesAndTabs(text.substr(start, m.range().lower - start)));
        candidate += mark;
        if (endsWithAbbreviation(candidate)) continue;
        out.emplace_back(text.substr(start, m.range().upper - start));
        start = m.range().upper;
    }
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

// Appends the current chunk, trimmed, when something is left of it.
void flush(std::string& current, std::vector<std::string>& chunks) {
    std::string t = trim(current);
    if (!t.empty()) chunks.push_back(std::move(t));
    current.clear();
}

using NextLevel = void (*)(const std::string&, int64_t, std::vector<std::string>&);

// The packing shared by the three levels: pieces join with `joiner` while the
// result fits. A piece too long on its own ends the current chunk and goes to
// the next level; at the word level it becomes a chunk of its own.
void pack(const std::vector<std::string>& pieces, std::string_view joiner, int64_t maxLen, std::vector<std::string>& chunks,
          NextLevel next) {
    std::string current;
    int64_t joinerLength = length(joiner);
    for (const auto& raw : pieces) {
        std::string piece = trim(raw);
        if (piece.empty()) continue;
        int64_t n = length(piece);
        if (n > maxLen && next) {
            flush(current, chunks);
            next(piece, maxLen, chunks);
        } else if (!current.empty() && length(current) + joinerLength + n > maxLen) {
            chunks.push_back(current);
            current = piece;
        } else if (current.empty()) {
            current = piece;
        } else {
            current += joiner;
            current += piece;
        }
    }
    flush(current, chunks);
}

void packWords(const std::string& text, int64_t maxLen, std::vector<std::string>& chunks) {
    std::vector<std::string> words;
    std::string word;
    for (size_t position = 0; position < text.size();) {
        size_t start = position;
        char32_t c = platform::unicode::decodeNext(text, position);
        if (platform::unicode::isWhiteSpace(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.append(text, start, position - start);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    pack(words, " ", maxLen, chunks, nullptr);
}

void packCommas(const std::string& sentence, int64_t maxLen, std::vector<std::string>& chunks) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = sentence.find(',', start)) != std::string::npos; start = comma + 1) {
        parts.push_back(sentence.substr(start, comma - start));
    }
    parts.push_back(sentence.substr(start));
    pack(parts, ", ", maxLen, chunks, packWords);
}

void packSentences(std::string_view paragraph, int64_t maxLen, std::vector<std::string>& chunks) {
    pack(splitSentences(paragraph), " ", maxLen, chunks, packCommas);
}

}  // namespace

std::vector<std::string> chunk(std::string_view text, int64_t maxLen) {
    std::vector<std::string> chunks;
    std::string whole = trim(text);
    if (whole.empty()) return chunks;
    for (const auto& raw : splitParagraphs(whole)) {
        std::string paragraph = trim(raw);
        if (paragraph.empty()) continue;
        if (length(paragraph) <= maxLen) {
            chunks.push_back(std::move(paragraph));
        } else {
            packSentences(paragraph, maxLen, chunks);
        }
    }
    return chunks;
}

}  // namespace kestrune::tts::Supertonic3TextChunker
