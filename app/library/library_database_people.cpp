// People queries: statistics derived from the stored voices of indexed calls.
#include "app/library/library_database.hpp"
#include "app/library/library_date.hpp"

namespace quorvane::library {

namespace {

// One row per person and indexed recording: the voice with the most speech
// seconds when the person was named more than once in that recording.
constexpr const char* appearanceTable = R"sql(
WITH appearance AS (
  SELECT profileId, recordingId, transcriptId, participant, speechSec FROM (
    SELECT e.profileId, t.recordingId, e.transcriptId, e.participant, e.speechSec,
           row_number() OVER (PARTITION BY e.profileId, t.recordingId ORDER BY e.speechSec DESC, e.id) AS rank
    FROM voice_embedding e
    JOIN transcript t ON t.id = e.transcriptId
    JOIN recording r ON r.id = t.recordingId
  ) WHERE rank = 1
)
)sql";

std::string withAppearances(const char* query) { return std::string(appearanceTable) + query; }

}  // namespace

std::string LibraryDatabase::PendingSuggestion::id() const {
    return transcriptID.toString() + "-" + std::to_string(participant);
}

std::vector<LibraryDatabase::Person> LibraryDatabase::people() const {
    return queue.read([](Database& db) {
        std::vector<Person> result;
        db.forEachRow(withAppearances(R"sql(
SELECT p.id, p.name, p.tags, count(a.recordingId) AS calls, coalesce(sum(a.speechSec), 0.0) AS talkSec,
       max(r.startedAt) AS lastCall
FROM voice_profile p
LEFT JOIN appearance a ON a.profileId = p.id
LEFT JOIN recording r ON r.id = a.recordingId
GROUP BY p.id
ORDER BY p.name COLLATE NOCASE
)sql"),
                      [&](const SqlRow& row) {
                          const auto id = platform::Uuid::parse(row.get<std::string>("id"));
                          if (!id) return;
                          std::optional<platform::Date> lastCall;
                          if (const auto text = row.get<std::optional<std::string>>("lastCall")) {
                              lastCall = parseLibraryDate(*text);
                          }
                          result.push_back({*id, row.get<std::string>("name"),
                                            decodeTags(row.get<std::optional<std::string>>("tags")),
                                            row.get<int>("calls"), row.get<double>("talkSec"), lastCall});
                      });
        return result;
    });
}

std::vector<LibraryDatabase::Appearance> LibraryDatabase::appearances(const platform::Uuid& profile) const {
    return queue.read([&](Database& db) {
        std::vector<Appearance> result;
        db.forEachRow(
            withAppearances(R"sql(
SELECT a.recordingId, a.transcriptId, a.participant, r.title, r.startedAt, r.durationSec, a.speechSec,
       pt.firstSec
FROM appearance a
JOIN recording r ON r.id = a.recordingId
LEFT JOIN participant pt ON pt.transcriptId = a.transcriptId AND pt.number = a.participant
WHERE a.profileId = ?
ORDER BY r.startedAt DESC
)sql"),
            [&](const SqlRow& row) {
                const auto recording = platform::Uuid::parse(row.get<std::string>("recordingId"));
                const auto transcript = platform::Uuid::parse(row.get<std::string>("transcriptId"));
                const auto startedAt = parseLibraryDate(row.get<std::string>("startedAt"));
                if (!recording || !transcript || !startedAt) return;
                result.push_back({*recording, *transcript, row.get<std::int64_t>("participant"), row.get<std::string>("title"),
                                  *startedAt, row.get<std::optional<double>>("durationSec"),
                                  row.get<double>("speechSec"), row.get<std::optional<double>>("firstSec")});
            },
            profile.toString());
        return result;
    });
}

std::vector<LibraryDatabase::Companion> LibraryDatabase::companions(const platform::Uuid& profile, int limit) const {
    return queue.read([&](Database& db) {
        std::vector<Companion> result;
        // SQLite reads a negative LIMIT as no limit.
        db.forEachRow(
            withAppearances(R"sql(
SELECT other.profileId AS id, p.name, count(*) AS calls
FROM appearance me
JOIN appearance other ON other.recordingId = me.recordingId AND other.profileId != me.profileId
JOIN voice_profile p ON p.id = other.profileId
WHERE me.profileId = ?
GROUP BY other.profileId
ORDER BY calls DESC, p.name COLLATE NOCASE
LIMIT ?
)sql"),
            [&](const SqlRow& row) {
                const auto id = platform::Uuid::parse(row.get<std::string>("id"));
                if (!id) return;
                result.push_back({*id, row.get<std::string>("name"), row.get<int>("calls")});
            },
            profile.toString(), limit);
        return result;
    });
}

std::vector<LibraryDatabase::PendingSuggestion> LibraryDatabase::pendingSuggestions() const {
    return queue.read([](Database& db) {
        std::vector<PendingSuggestion> result;
        db.forEachRow(R"sql(
SELECT t.recordingId, pt.transcriptId, pt.number, pt.suggestion, pt.similarity, pt.firstSec, r.title, r.startedAt
FROM participant pt
JOIN transcript t ON t.id = pt.transcriptId
JOIN recording r ON r.id = t.recordingId
WHERE pt.suggestion IS NOT NULL
ORDER BY r.startedAt DESC, t.createdAt DESC, pt.number ASC
)sql",
                      [&](const SqlRow& row) {
                          const auto recording = platform::Uuid::parse(row.get<std::string>("recordingId"));
                          const auto transcript = platform::Uuid::parse(row.get<std::string>("transcriptId"));
                          const auto startedAt = parseLibraryDate(row.get<std::string>("startedAt"));
                          if (!recording || !transcript || !startedAt) return;
                          result.push_back({*recording, *transcript, row.get<std::int64_t>("number"),
                                            row.get<std::string>("suggestion"), row.get<double>("similarity"),
                                            row.get<std::optional<double>>("firstSec"),
                                            row.get<std::string>("title"), *startedAt});
                      });
        return result;
    });
}

}  // namespace quorvane::library
