// Full-text search over the visible phrases, with highlighted snippets.
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "app/library/database_error.hpp"
#include "app/library/library_database.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace quorvane::library {

namespace {

// The query split as FTS5's "ascii" tokenizer splits it: runs of ASCII letters,
// ASCII digits and non-ASCII characters (every byte of a non-ASCII UTF-8
// sequence is >= 0x80), ASCII letters lower-cased. Each token becomes a prefix.
std::string fullTextPattern(std::string_view query) {
    std::string pattern;
    std::string token;
    auto flush = [&] {
        if (token.empty()) return;
        if (!pattern.empty()) pattern += ' ';
        pattern += token;
        pattern += '*';
        token.clear();
    };
    for (const char c : query) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte >= '0' && byte <= '9')) {
            token += c;
        } else if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
            token += static_cast<char>(byte | 0x20);
        } else {
            flush();
        }
    }
    flush();
    return pattern;
}

// Case- and diacritic-insensitive form used to compare words with terms.
std::string folded(std::string_view text) {
    return platform::unicode::lowercased(platform::unicode::foldDiacritics(text));
}

bool isLetterOrNumber(std::string_view character) {
    std::size_t position = 0;
    using platform::unicode::GeneralCategory;
    switch (platform::unicode::generalCategory(platform::unicode::decodeNext(character, position))) {
    case GeneralCategory::Lu:
    case GeneralCategory::Ll:
    case GeneralCategory::Lt:
    case GeneralCategory::Lm:
    case GeneralCategory::Lo:
    case GeneralCategory::Nd:
    case GeneralCategory::Nl:
    case GeneralCategory::No:
        return true;
    default:
        return false;
    }
}

struct ByteRange {
    std::size_t begin;
    std::size_t end;
};

// Words by the Unicode word-boundary rules (UAX #29), as byte ranges; spaces
// and punctuation between words are not words.
std::vector<ByteRange> words(std::string_view text) {
    std::vector<ByteRange> result;
    // Creating a word iterator loads rule data; one per thread is reused.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    if (!iterator) return result;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator->setText(utext, status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        return result;
    }
    int32_t begin = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; begin = end, end = iterator->next()) {
        if (iterator->getRuleStatus() != UBRK_WORD_NONE) {
            result.push_back({static_cast<std::size_t>(begin), static_cast<std::size_t>(end)});
        }
    }
    utext_close(utext);
    return result;
}

}  // namespace

std::vector<std::string> LibraryDatabase::searchTerms(std::string_view query) {
    std::vector<std::string> terms;
    std::string piece;
    for (const auto character : platform::unicode::graphemes(query)) {
        if (isLetterOrNumber(character)) {
            piece += character;
        } else if (!piece.empty()) {
            terms.push_back(folded(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) terms.push_back(folded(piece));
    return terms;
}

std::string LibraryDatabase::snippet(std::string_view text, const std::vector<std::string>& terms, int lead) {
    std::vector<ByteRange> marked;
    for (const auto& word : words(text)) {
        const auto form = folded(text.substr(word.begin, word.end - word.begin));
        const bool matches = std::any_of(terms.begin(), terms.end(), [&](const std::string& term) {
            return !term.empty() && form.compare(0, term.size(), term) == 0;
        });
        if (matches) marked.push_back(word);
    }

    std::size_t start = 0;
    if (!marked.empty() && lead >= 0) {
        // Counted in user-perceived characters.
        const auto boundaries = platform::unicode::graphemeBoundaries(text);
        const std::size_t firstWord = marked.front().begin;
        const auto index = static_cast<std::size_t>(
            std::lower_bound(boundaries.begin(), boundaries.end(), firstWord) - boundaries.begin());
        if (index > static_cast<std::size_t>(lead)) {
            const std::size_t back = boundaries[index - static_cast<std::size_t>(lead)];
            const std::size_t space = text.find(' ', back);
            const std::size_t candidate = space == std::string_view::npos ? firstWord : space + 1;
            start = std::min(candidate, firstWord);
        }
    }

    std::string result = start > 0 ? "\u2026" : "";
    std::size_t cursor = start;
    for (const auto& word : marked) {
        result.append(text.substr(cursor, word.begin - cursor));
        result += '\x01';
        result.append(text.substr(word.begin, word.end - word.begin));
        result += '\x02';
        cursor = word.end;
    }
    result.append(text.substr(cursor));
    return result;
}

std::unordered_map<platform::Uuid, LibraryDatabase::Match> LibraryDatabase::search(std::string_view query,
                                                                                   int hitsPerRecording) const {
    std::unordered_map<platform::Uuid, Match> result;
    const auto pattern = fullTextPattern(query);
    if (pattern.empty()) return result;
    const auto terms = searchTerms(query);
    try {
        queue.read([&](Database& db) {
            db.forEachRow(
                R"sql(
SELECT id, recordingId, transcriptId, startSec, text, number, count FROM (
  SELECT s.id, t.recordingId, s.transcriptId, s.startSec, s.text,
         row_number() OVER (PARTITION BY t.recordingId ORDER BY t.createdAt DESC, s.startSec ASC, s.id) AS number,
         count(*) OVER (PARTITION BY t.recordingId) AS count
  FROM segment_fts
  JOIN segment s ON s.id = segment_fts.rowid
  JOIN transcript t ON t.id = s.transcriptId
  WHERE segment_fts MATCH ?
)
WHERE number <= ?
ORDER BY recordingId, number
)sql",
                [&](const SqlRow& row) {
                    const auto recording = platform::Uuid::parse(row.get<std::string>("recordingId"));
                    const auto transcript = platform::Uuid::parse(row.get<std::string>("transcriptId"));
                    if (!recording || !transcript) return;
                    Hit hit{row.get<std::int64_t>("id"), *recording, *transcript, row.get<double>("startSec"),
                            snippet(row.get<std::string>("text"), terms, 40)};
                    auto [match, added] = result.try_emplace(*recording);
                    if (added) match->second.count = row.get<int>("count");
                    match->second.hits.push_back(std::move(hit));
                },
                pattern, hitsPerRecording);
        });
    } catch (const DatabaseError& error) {
        // A pattern FTS5 refuses (a token its own tokenizer drops) finds nothing.
        if (error.message().rfind("fts5:", 0) == 0) return {};
        throw;
    }
    return result;
}

}  // namespace quorvane::library
