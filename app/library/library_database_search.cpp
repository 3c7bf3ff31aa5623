// Full-text search over the visible phrases, with highlighted snippets.
#include <sqlite3.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "app/library/database_error.hpp"
#include "app/library/full_text_tokenizer.hpp"
#include "app/library/library_database.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace quorvane::library {

namespace {

// The query split as FTS5's "ascii" tokenizer splits it: runs of ASCII letters,
// ASCII digits and non-ASCII characters (every byte of a non-ASCII UTF-8
// sequence is >= 0x80), ASCII letters lower-cased.
std::vector<std::string> fullTextBarewords(std::string_view query) {
    std::vector<std::string> barewords;
    std::string token;
    for (const char c : query) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte >= '0' && byte <= '9')) {
            token += c;
        } else if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
            token += static_cast<char>(byte | 0x20);
        } else if (!token.empty()) {
            barewords.push_back(std::move(token));
            token.clear();
        }
    }
    if (!token.empty()) barewords.push_back(std::move(token));
    return barewords;
}

// Each bareword becomes a prefix; FTS5 joins them with AND.
std::string fullTextQuery(std::string_view query) {
    std::string pattern;
    for (const auto& bareword : fullTextBarewords(query)) {
        if (!pattern.empty()) pattern += ' ';
        pattern += bareword;
        pattern += '*';
    }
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

std::string LibraryDatabase::snippet(std::string_view whole, const std::vector<std::string>& terms, int lead) {
    // A phrase is a few sentences; a stored one of megabytes (a damaged library or
    // transcript) is shown by its beginning, cut at a character, so that neither the
    // marking nor the row that lays it out grows with it.
    constexpr std::size_t shownBytes = 4096;
    std::string_view text = whole;
    text = text.substr(0, platform::unicode::wholeCharactersWithin(text, shownBytes));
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
    if (text.size() < whole.size()) result += "\u2026";
    return result;
}

namespace {

// One indexed transcript as the search sees it: its recording, its place among
// the recording's transcripts (0 = newest createdAt; equal dates share one) and
// the span of its segment ids.
struct IndexedTranscript {
    std::string id;
    std::string recordingID;
    std::int64_t generation = 0;
    std::int64_t firstSegment = 0;
    std::int64_t lastSegment = 0;
    std::vector<std::int64_t> matches;  // matching segment ids, ascending
};

struct Candidate {
    double startSec;
    std::int64_t id;
    std::size_t transcript;
    bool operator<(const Candidate& other) const {
        return startSec != other.startSec ? startSec < other.startSec : id < other.id;
    }
};

// Finds, for each matching segment id, its transcript without reading the
// segment row: a transcript's segments are written together, so their ids form
// a span that no other transcript's span overlaps. Ids inside overlapping spans
// (or in none) are looked up one by one.
class SegmentOwners {
public:
    SegmentOwners(std::vector<IndexedTranscript>& transcripts, Database& db) : transcripts_(transcripts), db_(db) {
        for (std::size_t i = 0; i < transcripts.size(); ++i) {
            if (transcripts[i].firstSegment <= transcripts[i].lastSegment) spans_.push_back(i);
        }
        std::sort(spans_.begin(), spans_.end(), [&](std::size_t a, std::size_t b) {
            return transcripts[a].firstSegment < transcripts[b].firstSegment;
        });
        // A span that overlaps its neighbour is not trusted.
        overlapping_.assign(spans_.size(), false);
        std::int64_t reach = std::numeric_limits<std::int64_t>::min();
        std::size_t reachOwner = 0;
        for (std::size_t k = 0; k < spans_.size(); ++k) {
            const auto& span = transcripts[spans_[k]];
            if (k > 0 && span.firstSegment <= reach) {
                overlapping_[k] = true;
                overlapping_[reachOwner] = true;
            }
            if (span.lastSegment > reach) {
                reach = span.lastSegment;
                reachOwner = k;
            }
        }
        for (std::size_t i = 0; i < transcripts.size(); ++i) byID_.emplace(transcripts[i].id, i);
    }

    // The transcript of segment `id`, if it has one in the index. Ids asked in
    // ascending order, as the full-text index gives them, mostly fall in the
    // span of the id before.
    std::optional<std::size_t> owner(std::int64_t id) {
        if (last_ < spans_.size() && inSpan(last_, id)) return spans_[last_];
        const auto after = std::upper_bound(spans_.begin(), spans_.end(), id, [&](std::int64_t value, std::size_t i) {
            return value < transcripts_[i].firstSegment;
        });
        if (after != spans_.begin()) {
            const auto k = static_cast<std::size_t>(after - spans_.begin()) - 1;
            if (inSpan(k, id)) {
                last_ = k;
                return spans_[k];
            }
        }
        if (!lookup_) lookup_.emplace(db_.prepare("SELECT transcriptId FROM segment WHERE id = ?"));
        lookup_->bindAll(id);
        if (!lookup_->step()) return std::nullopt;
        const auto found = byID_.find(lookup_->row().get<std::string>("transcriptId"));
        if (found == byID_.end()) return std::nullopt;
        return found->second;
    }

private:
    bool inSpan(std::size_t k, std::int64_t id) const {
        const auto& span = transcripts_[spans_[k]];
        return !overlapping_[k] && span.firstSegment <= id && id <= span.lastSegment;
    }

    std::vector<IndexedTranscript>& transcripts_;
    Database& db_;
    std::vector<std::size_t> spans_;  // transcripts with segments, by first id
    std::vector<bool> overlapping_;
    std::unordered_map<std::string, std::size_t> byID_;
    std::optional<SqlStatement> lookup_;
    std::size_t last_ = std::numeric_limits<std::size_t>::max();  // the span of the last id found
};

// Below this many matches per indexed transcript, reading each match is
// cheaper than walking the transcripts.
constexpr double fewMatchesPerTranscript = 8;

struct Kept {
    std::int64_t id;
    double startSec;
    std::string transcriptID;
};
using Found = std::unordered_map<std::string, std::pair<int, std::vector<Kept>>>;

// Many matches: counted per transcript from the ids alone; only the first
// phrases of each recording are read.
Found countFromTheIndex(Database& db, std::vector<std::int64_t> matching, std::size_t wanted) {
    std::vector<IndexedTranscript> transcripts;
    db.forEachRow(
        R"sql(
SELECT t.id, t.recordingId,
       dense_rank() OVER (PARTITION BY t.recordingId ORDER BY t.createdAt DESC) AS generation,
       (SELECT min(id) FROM segment WHERE transcriptId = t.id) AS firstSegment,
       (SELECT max(id) FROM segment WHERE transcriptId = t.id) AS lastSegment
FROM transcript t
)sql",
        [&](const SqlRow& row) {
            const auto first = row.get<std::optional<std::int64_t>>("firstSegment");
            const auto last = row.get<std::optional<std::int64_t>>("lastSegment");
            transcripts.push_back({row.get<std::string>("id"), row.get<std::string>("recordingId"),
                                   row.get<std::int64_t>("generation"), first.value_or(1), last.value_or(0), {}});
        });

    SegmentOwners owners(transcripts, db);
    for (const auto id : matching) {
        if (const auto owner = owners.owner(id)) transcripts[*owner].matches.push_back(id);
    }

    // The recording's transcripts that matched.
    std::unordered_map<std::string, std::vector<std::size_t>> byRecording;
    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        if (transcripts[i].matches.empty()) continue;
        auto& matches = transcripts[i].matches;
        if (!std::is_sorted(matches.begin(), matches.end())) std::sort(matches.begin(), matches.end());
        byRecording[transcripts[i].recordingID].push_back(i);
    }

    auto startOf = db.prepare("SELECT startSec FROM segment WHERE id = ?");
    auto inOrder = db.prepare("SELECT id, startSec FROM segment WHERE transcriptId = ? ORDER BY startSec, id");

    // The first `needed` matches of one transcript in (startSec, id) order: by
    // reading each match when that is cheaper, else by walking the transcript's
    // phrases in that order until enough matched.
    auto firstMatches = [&](std::size_t index, std::size_t needed, std::vector<Candidate>& into) {
        const auto& transcript = transcripts[index];
        const auto matches = transcript.matches.size();
        const auto span = static_cast<double>(transcript.lastSegment - transcript.firstSegment + 1);
        const double walk = static_cast<double>(needed) * span / static_cast<double>(matches);
        if (static_cast<double>(matches) <= walk) {
            for (const auto id : transcript.matches) {
                startOf.bindAll(id);
                if (startOf.step()) into.push_back({startOf.row().get<double>("startSec"), id, index});
            }
            return;
        }
        inOrder.bindAll(transcript.id);
        std::size_t taken = 0;
        while (taken < needed && inOrder.step()) {
            const auto row = inOrder.row();
            const auto id = row.get<std::int64_t>("id");
            if (std::binary_search(transcript.matches.begin(), transcript.matches.end(), id)) {
                into.push_back({row.get<double>("startSec"), id, index});
                ++taken;
            }
        }
    };

    Found found;
    for (auto& [recording, indexes] : byRecording) {
        std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
            return transcripts[a].generation < transcripts[b].generation;
        });
        auto& [count, kept] = found[recording];
        count = 0;
        for (const auto index : indexes) count += static_cast<int>(transcripts[index].matches.size());
        for (std::size_t g = 0; g < indexes.size() && kept.size() < wanted;) {
            // Transcripts with the same createdAt interleave by start.
            std::vector<Candidate> group;
            const auto generation = transcripts[indexes[g]].generation;
            const auto needed = wanted - kept.size();
            for (; g < indexes.size() && transcripts[indexes[g]].generation == generation; ++g) {
                firstMatches(indexes[g], needed, group);
            }
            std::sort(group.begin(), group.end());
            if (group.size() > needed) group.resize(needed);
            for (const auto& candidate : group)
                kept.push_back({candidate.id, candidate.startSec, transcripts[candidate.transcript].id});
        }
    }
    return found;
}

// Numbers every match of each recording in one query: cheapest when there are few.
void numberEveryMatch(Database& db, const std::string& pattern, const std::vector<std::string>& terms,
                      int hitsPerRecording, std::unordered_map<platform::Uuid, LibraryDatabase::Match>& result) {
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
            LibraryDatabase::Hit hit{row.get<std::int64_t>("id"), *recording, *transcript,
                                     row.get<double>("startSec"),
                                     LibraryDatabase::snippet(row.get<std::string>("text"), terms, 40)};
            auto [match, added] = result.try_emplace(*recording);
            if (added) match->second.count = row.get<int>("count");
            match->second.hits.push_back(std::move(hit));
        },
        pattern, hitsPerRecording);
}

// A query whose prefixes are longer than the full-text table keeps an index of
// (one and two letters), answered from that index: the phrases that have a
// word starting with each bareword's first two letters, each checked against
// the query with the table's own tokenizer. A longer prefix would make FTS5
// merge the lists of every word it starts, for the whole index, at each
// statement; the two-letter list is read within the rowids asked.
class IndexedPrefixCheck {
public:
    // Nothing when a bareword has no token (FTS5 then answers as it does).
    static std::optional<IndexedPrefixCheck> of(std::string_view query, Database& db) {
        IndexedPrefixCheck check{FullTextTokenizer::of(db)};
        for (const auto& bareword : fullTextBarewords(query)) {
            auto tokens = check.tokenizer_.tokens(bareword, true);
            if (tokens.empty()) return std::nullopt;
            const auto& first = tokens.front();
            std::size_t end = 0;
            for (int characters = 0; characters < 2 && end < first.size(); ++characters) {
                platform::unicode::decodeNext(first, end);
            }
            if (!check.candidates_.empty()) check.candidates_ += ' ';
            check.candidates_ += '"' + first.substr(0, end) + "\"*";
            check.phrases_.push_back(std::move(tokens));
        }
        return check;
    }

    // The pattern whose matches hold every match of the query.
    const std::string& candidates() const { return candidates_; }

    // Whether the text has each bareword's tokens in a row, the last as a prefix.
    bool matches(std::string_view text) const {
        const auto words = tokenizer_.tokens(text);
        return std::all_of(phrases_.begin(), phrases_.end(), [&](const std::vector<std::string>& phrase) {
            if (phrase.size() > words.size()) return false;
            for (std::size_t at = 0; at + phrase.size() <= words.size(); ++at) {
                std::size_t k = 0;
                while (k + 1 < phrase.size() && words[at + k] == phrase[k]) ++k;
                if (k + 1 == phrase.size() && words[at + k].starts_with(phrase[k])) return true;
            }
            return false;
        });
    }

private:
    explicit IndexedPrefixCheck(FullTextTokenizer tokenizer) : tokenizer_(std::move(tokenizer)) {}

    FullTextTokenizer tokenizer_;
    std::string candidates_;
    std::vector<std::vector<std::string>> phrases_;
};

// Makes SQLite give up the running statement once `cancelled` holds, for as
// long as it lives.
class CancelWatch {
public:
    CancelWatch(Database& db, const std::function<bool()>& cancelled) : handle_(db.handle()), cancelled_(cancelled) {
        if (cancelled_) sqlite3_progress_handler(handle_, 1000, &CancelWatch::ask, this);
    }
    ~CancelWatch() {
        if (cancelled_) sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

    bool cancelled() const { return cancelled_ && cancelled_(); }

private:
    static int ask(void* self) { return static_cast<const CancelWatch*>(self)->cancelled() ? 1 : 0; }

    sqlite3* handle_;
    const std::function<bool()>& cancelled_;
};

using SearchResult = std::unordered_map<platform::Uuid, LibraryDatabase::Match>;

// Runs a search's read into the result. A pattern FTS5 refuses (a token its
// own tokenizer drops) finds nothing; so does a search cancelled meanwhile,
// also when SQLite gave up its statement for it.
template <class Body>
SearchResult emptyWhenRefusedOrCancelled(const std::function<bool()>& cancelled, Body&& body) {
    SearchResult result;
    try {
        body(result);
    } catch (const DatabaseError& error) {
        if (error.message().rfind("fts5:", 0) == 0) return {};
        if (cancelled && cancelled()) return {};
        throw;
    }
    if (cancelled && cancelled()) return {};
    return result;
}

}  // namespace

bool LibraryDatabase::hasOnlyIndexedPrefixes(std::string_view query) {
    const auto pattern = fullTextQuery(query);
    if (pattern.empty()) return false;
    std::size_t characters = 0;
    for (const char c : pattern) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '*') {
            if (characters > 2) return false;
            characters = 0;
        } else if (c != ' ' && (byte & 0xC0) != 0x80) {
            ++characters;  // the first byte of a character
        }
    }
    return true;
}

// Recording by recording, each transcript's matches come from the full-text
// index within the transcript's span of segment ids; an id of the span that
// belongs to another transcript is left out. Prefixes longer than the indexed
// ones are found through the indexed ones and checked phrase by phrase.
std::unordered_map<platform::Uuid, LibraryDatabase::Match> LibraryDatabase::searchFirst(
    std::string_view query, int hitsPerRecording, const std::vector<platform::Uuid>& order, std::size_t wanted,
    const std::function<bool()>& cancelled) const {
    const auto pattern = fullTextQuery(query);
    if (pattern.empty() || hitsPerRecording <= 0 || wanted == 0) return {};
    const auto terms = searchTerms(query);
    return emptyWhenRefusedOrCancelled(cancelled, [&](SearchResult& result) {
        queue.read([&](Database& db) {
            const CancelWatch watch(db, cancelled);
            auto transcriptsOf = db.prepare(R"sql(
SELECT t.id, dense_rank() OVER (ORDER BY t.createdAt DESC) AS generation,
       (SELECT min(id) FROM segment WHERE transcriptId = t.id) AS firstSegment,
       (SELECT max(id) FROM segment WHERE transcriptId = t.id) AS lastSegment
FROM transcript t WHERE t.recordingId = ?
)sql");
            const auto check =
                hasOnlyIndexedPrefixes(query) ? std::nullopt : IndexedPrefixCheck::of(query, db);
            const auto& asked = check ? check->candidates() : pattern;
            auto inSpan = db.prepare("SELECT rowid FROM segment_fts WHERE segment_fts MATCH ? AND rowid BETWEEN ? AND ?");
            auto phrase = db.prepare(check ? "SELECT transcriptId, startSec, text FROM segment WHERE id = ?"
                                           : "SELECT transcriptId, startSec FROM segment WHERE id = ?");
            auto textOf = db.prepare("SELECT text FROM segment WHERE id = ?");
            struct Found {
                std::int64_t generation;
                double startSec;
                std::int64_t id;
                std::string transcriptID;
                bool operator<(const Found& other) const {
                    if (generation != other.generation) return generation < other.generation;
                    return startSec != other.startSec ? startSec < other.startSec : id < other.id;
                }
            };
            std::size_t looked = 0;
            for (const auto& recording : order) {
                if (result.size() >= wanted || looked >= wanted + spare || watch.cancelled()) return;
                ++looked;
                std::vector<IndexedTranscript> transcripts;
                transcriptsOf.bindAll(recording.toString());
                while (transcriptsOf.step()) {
                    const auto row = transcriptsOf.row();
                    const auto first = row.get<std::optional<std::int64_t>>("firstSegment");
                    const auto last = row.get<std::optional<std::int64_t>>("lastSegment");
                    if (!first || !last) continue;
                    transcripts.push_back(
                        {row.get<std::string>("id"), {}, row.get<std::int64_t>("generation"), *first, *last, {}});
                }
                std::vector<Found> found;
                for (const auto& transcript : transcripts) {
                    std::vector<std::int64_t> ids;
                    inSpan.bindAll(asked, transcript.firstSegment, transcript.lastSegment);
                    while (inSpan.step()) ids.push_back(inSpan.row().get<std::int64_t>("rowid"));
                    for (const auto id : ids) {
                        phrase.bindAll(id);
                        if (!phrase.step() || phrase.row().get<std::string>("transcriptId") != transcript.id) continue;
                        if (check && !check->matches(phrase.row().get<std::string>("text"))) continue;
                        found.push_back({transcript.generation, phrase.row().get<double>("startSec"), id, transcript.id});
                    }
                }
                if (found.empty()) continue;
                const auto kept = std::min(found.size(), static_cast<std::size_t>(hitsPerRecording));
                std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end());
                Match match;
                match.count = static_cast<int>(found.size());
                for (std::size_t i = 0; i < kept; ++i) {
                    const auto transcript = platform::Uuid::parse(found[i].transcriptID);
                    textOf.bindAll(found[i].id);
                    if (!transcript || !textOf.step()) continue;
                    match.hits.push_back({found[i].id, recording, *transcript, found[i].startSec,
                                          snippet(textOf.row().get<std::string>("text"), terms, 40)});
                }
                result.emplace(recording, std::move(match));
            }
        });
    });
}

std::unordered_map<platform::Uuid, LibraryDatabase::Match> LibraryDatabase::searchNumberingEveryMatch(
    std::string_view query, int hitsPerRecording) const {
    const auto pattern = fullTextQuery(query);
    if (pattern.empty()) return {};
    const auto terms = searchTerms(query);
    return emptyWhenRefusedOrCancelled({}, [&](SearchResult& result) {
        queue.read([&](Database& db) { numberEveryMatch(db, pattern, terms, hitsPerRecording, result); });
    });
}

// Hits are the first `hitsPerRecording` matching phrases of each recording in
// the order (transcript createdAt descending, startSec, id), and the count is
// every match. With many matches, they are counted from the full-text index
// alone and only the phrases that can be kept are read, so a common word costs
// about as much as the index lookup itself; with few, every match is read.
std::unordered_map<platform::Uuid, LibraryDatabase::Match> LibraryDatabase::search(
    std::string_view query, int hitsPerRecording, const std::function<bool()>& cancelled) const {
    const auto pattern = fullTextQuery(query);
    if (pattern.empty() || hitsPerRecording <= 0) return {};
    const auto terms = searchTerms(query);
    const auto wanted = static_cast<std::size_t>(hitsPerRecording);
    return emptyWhenRefusedOrCancelled(cancelled, [&](SearchResult& result) {
        queue.read([&](Database& db) {
            const CancelWatch watch(db, cancelled);
            if (watch.cancelled()) return;
            std::vector<std::int64_t> matching;
            db.forEachRow(
                "SELECT rowid FROM segment_fts WHERE segment_fts MATCH ?",
                [&](const SqlRow& row) { matching.push_back(row.get<std::int64_t>("rowid")); }, pattern);
            if (matching.empty() || watch.cancelled()) return;

            auto transcriptCount = db.prepare("SELECT count(*) AS n FROM transcript");
            transcriptCount.step();
            if (static_cast<double>(matching.size()) <=
                fewMatchesPerTranscript * static_cast<double>(transcriptCount.row().get<std::int64_t>("n"))) {
                numberEveryMatch(db, pattern, terms, hitsPerRecording, result);
                return;
            }
            // Per recording: every match counted, the kept ones in order.
            const auto found = countFromTheIndex(db, std::move(matching), wanted);

            auto textOf = db.prepare("SELECT text FROM segment WHERE id = ?");
            for (const auto& [recordingText, counted] : found) {
                if (watch.cancelled()) return;
                const auto recording = platform::Uuid::parse(recordingText);
                if (!recording) continue;
                Match match;
                match.count = counted.first;
                for (const auto& kept : counted.second) {
                    const auto transcript = platform::Uuid::parse(kept.transcriptID);
                    if (!transcript) continue;
                    textOf.bindAll(kept.id);
                    if (!textOf.step()) continue;
                    match.hits.push_back({kept.id, *recording, *transcript, kept.startSec,
                                          snippet(textOf.row().get<std::string>("text"), terms, 40)});
                }
                if (!match.hits.empty()) result.emplace(*recording, std::move(match));
            }
        });
    });
}

}  // namespace quorvane::library
