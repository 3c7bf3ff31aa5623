// Voice profiles, their embeddings and person tags.
#include <chrono>

#include "app/library/embedding_blob.hpp"
#include "app/library/library_database.hpp"
#include "app/library/library_date.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::library {

namespace {

std::string nowText() { return formatLibraryDate(std::chrono::system_clock::now()); }

void deleteProfilesWithoutVoices(Database& db) {
    db.execute(
        "DELETE FROM voice_profile WHERE NOT EXISTS "
        "(SELECT 1 FROM voice_embedding WHERE voice_embedding.profileId = voice_profile.id)");
}

}  // namespace

std::vector<VoiceProfile> LibraryDatabase::voiceProfiles() const {
    return queue.read([](Database& db) {
        std::map<std::string, std::vector<std::vector<float>>> embeddings;
        db.forEachRow("SELECT profileId, vector FROM voice_embedding ORDER BY id", [&](const SqlRow& row) {
            embeddings[row.get<std::string>("profileId")].push_back(decodeEmbedding(row.get<Blob>("vector")));
        });
        std::vector<VoiceProfile> profiles;
        db.forEachRow("SELECT id, name FROM voice_profile ORDER BY name COLLATE NOCASE", [&](const SqlRow& row) {
            const auto idText = row.get<std::string>("id");
            const auto id = platform::Uuid::parse(idText);
            if (!id) return;
            auto found = embeddings.find(idText);
            profiles.push_back({*id, row.get<std::string>("name"),
                                found == embeddings.end() ? std::vector<std::vector<float>>{} : found->second});
        });
        return profiles;
    });
}

std::map<platform::Uuid, std::set<std::int64_t>> LibraryDatabase::voices(const platform::Uuid& profile) const {
    return queue.read([&](Database& db) {
        std::map<platform::Uuid, std::set<std::int64_t>> result;
        db.forEachRow(
            "SELECT transcriptId, participant FROM voice_embedding WHERE profileId = ?",
            [&](const SqlRow& row) {
                if (const auto transcript = platform::Uuid::parse(row.get<std::string>("transcriptId"))) {
                    result[*transcript].insert(row.get<std::int64_t>("participant"));
                }
            },
            profile.toString());
        return result;
    });
}

void LibraryDatabase::remember(const std::string& name, const std::vector<float>& embedding, double speechSec,
                               const std::string& transcriptID, std::int64_t participant, Database& db) {
    std::string profileID;
    db.forEachRow(
        "SELECT id FROM voice_profile WHERE name = ?", [&](const SqlRow& row) { profileID = row.get<std::string>("id"); },
        name);
    if (profileID.empty()) {
        profileID = platform::Uuid::random().toString();
        db.execute("INSERT INTO voice_profile (id, name, createdAt) VALUES (?, ?, ?)", profileID, name, nowText());
    }
    db.execute(
        "INSERT INTO voice_embedding (profileId, vector, speechSec, transcriptId, participant, createdAt) "
        "VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (transcriptId, participant) DO UPDATE SET "
        "profileId = excluded.profileId, vector = excluded.vector, speechSec = excluded.speechSec",
        profileID, encodeEmbedding(embedding), speechSec, transcriptID, participant, nowText());
    // The participant's former person goes when this was its last voice.
    deleteProfilesWithoutVoices(db);
}

void LibraryDatabase::rememberVoice(const std::string& name, const std::vector<float>& embedding, double speechSec,
                                    const platform::Uuid& transcriptID, std::int64_t participant) const {
    queue.write([&](Database& db) { remember(name, embedding, speechSec, transcriptID.toString(), participant, db); });
}

void LibraryDatabase::forgetVoice(const platform::Uuid& transcriptID, std::int64_t participant) const {
    queue.write([&](Database& db) {
        db.execute("DELETE FROM voice_embedding WHERE transcriptId = ? AND participant = ?", transcriptID.toString(),
                   participant);
        deleteProfilesWithoutVoices(db);
    });
}

std::vector<LibraryDatabase::StaleName> LibraryDatabase::staleNames() const {
    return queue.read([](Database& db) {
        std::vector<StaleName> result;
        db.forEachRow(R"sql(
SELECT t.recordingId, pt.transcriptId, pt.number, pt.name AS stored, p.name AS current
FROM participant pt
JOIN voice_embedding e ON e.transcriptId = pt.transcriptId AND e.participant = pt.number
JOIN voice_profile p ON p.id = e.profileId
JOIN transcript t ON t.id = pt.transcriptId
WHERE pt.name IS NOT NULL AND pt.name != p.name COLLATE BINARY
ORDER BY pt.transcriptId, pt.number
)sql",
                      [&](const SqlRow& row) {
                          const auto recording = platform::Uuid::parse(row.get<std::string>("recordingId"));
                          const auto transcript = platform::Uuid::parse(row.get<std::string>("transcriptId"));
                          auto current = row.get<std::string>("current");
                          // Voices are stored under the trimmed name.
                          if (!recording || !transcript ||
                              platform::unicode::trimmingWhiteSpace(row.get<std::string>("stored")) == current)
                              return;
                          result.push_back({*recording, *transcript, row.get<std::int64_t>("number"), std::move(current)});
                      });
        return result;
    });
}

void LibraryDatabase::renameVoiceProfile(const platform::Uuid& profile, const std::string& name) const {
    const auto id = profile.toString();
    queue.write([&](Database& db) {
        bool exists = false;
        db.forEachRow("SELECT 1 AS found FROM voice_profile WHERE id = ?", [&](const SqlRow&) { exists = true; }, id);
        if (!exists) return;
        std::string targetID;
        db.forEachRow(
            "SELECT id FROM voice_profile WHERE name = ? AND id != ?",
            [&](const SqlRow& row) { targetID = row.get<std::string>("id"); }, name, id);
        if (targetID.empty()) {
            db.execute("UPDATE voice_profile SET name = ? WHERE id = ?", name, id);
            return;
        }
        // Merge into the person who already has that name; they keep their name as stored.
        auto joined = tags(targetID, db);
        for (auto& tag : tags(id, db)) joined.push_back(std::move(tag));
        db.execute("UPDATE voice_profile SET tags = ? WHERE id = ?", encodeTags(joined), targetID);
        db.execute("UPDATE voice_embedding SET profileId = ? WHERE profileId = ?", targetID, id);
        db.execute("DELETE FROM voice_profile WHERE id = ?", id);
    });
}

void LibraryDatabase::deleteVoiceProfile(const platform::Uuid& profile) const {
    queue.write([&](Database& db) { db.execute("DELETE FROM voice_profile WHERE id = ?", profile.toString()); });
}

void LibraryDatabase::setTags(const std::vector<std::string>& tagList, const platform::Uuid& profile) const {
    queue.write([&](Database& db) {
        db.execute("UPDATE voice_profile SET tags = ? WHERE id = ?", encodeTags(tagList), profile.toString());
    });
}

std::vector<std::string> LibraryDatabase::normalizeTags(const std::vector<std::string>& tagList) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const auto& tag : tagList) {
        std::string trimmed(platform::unicode::trimmingWhiteSpace(tag));
        if (trimmed.empty()) continue;
        if (seen.insert(platform::unicode::lowercased(trimmed)).second) kept.push_back(std::move(trimmed));
    }
    return kept;
}

std::string LibraryDatabase::encodeTags(const std::vector<std::string>& tagList) {
    try {
        return json(normalizeTags(tagList));
    } catch (const std::exception&) {
        return "[]";
    }
}

std::vector<std::string> LibraryDatabase::decodeTags(const std::optional<std::string>& text) {
    if (!text) return {};
    try {
        std::vector<std::string> decoded;
        const auto value = platform::parseJson(*text);
        for (const auto& item : value.asArray()) decoded.push_back(item.asString());
        return decoded;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> LibraryDatabase::tags(const std::string& profileID, Database& db) {
    std::optional<std::string> text;
    db.forEachRow(
        "SELECT tags FROM voice_profile WHERE id = ?",
        [&](const SqlRow& row) { text = row.get<std::optional<std::string>>("tags"); }, profileID);
    return decodeTags(text);
}

}  // namespace quorvane::library
